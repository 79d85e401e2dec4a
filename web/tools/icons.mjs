// The home-screen icons from a frame the game drew: a square cut from the
// middle of a 1024 x 1024 picture of a level (the snake, no clock or stick),
// written at 512 and, averaged down, at 192 pixels.
// Usage: node icons.mjs <frame.png> <folder>
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync, inflateSync } from 'node:zlib';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// 8-bit RGB or RGBA, not interlaced: what the game's screen capture writes.
export function decodePng(file) {
  const png = Buffer.isBuffer(file) ? file : readFileSync(file);
  if (png.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      channels = colour === 2 ? 3 : colour === 6 ? 4 : 0;
      if (depth !== 8 || !channels || interlace) throw new Error(`${file}: only 8-bit RGB(A) without interlacing`);
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels, pixels = Buffer.alloc(width * height * 4, 255);
  const prev = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    raw.copy(line, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 0xff;
    }
    line.copy(prev);
    for (let x = 0; x < width; x++)
      for (let k = 0; k < channels; k++) pixels[(y * width + x) * 4 + k] = line[x * channels + k];
  }
  return { width, height, pixels };
}

export function encodePng({ width, height, pixels }) {
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) pixels.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
                        chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

// The square of `side` at (left, top), averaged down to `size` pixels.
function cut(image, left, top, side, size) {
  const out = Buffer.alloc(size * size * 4);
  const f = side / size;
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      const sum = [0, 0, 0, 0];
      let n = 0;
      for (let sy = Math.floor(y * f); sy < Math.floor((y + 1) * f); sy++)
        for (let sx = Math.floor(x * f); sx < Math.floor((x + 1) * f); sx++) {
          const i = ((top + sy) * image.width + left + sx) * 4;
          for (let k = 0; k < 4; k++) sum[k] += image.pixels[i + k];
          n++;
        }
      for (let k = 0; k < 4; k++) out[(y * size + x) * 4 + k] = Math.round(sum[k] / n);
    }
  return { width: size, height: size, pixels: out };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [frame, folder] = process.argv.slice(2);
  if (!frame || !folder) {
    console.error('usage: icons.mjs <frame.png> <folder>');
    process.exit(2);
  }
  const image = decodePng(frame);
  const side = Math.floor(Math.min(image.width, image.height) / 2);
  const left = Math.floor((image.width - side) / 2), top = Math.floor((image.height - side) / 2);
  mkdirSync(folder, { recursive: true });
  for (const size of [512, 192]) writeFileSync(join(folder, `icon-${size}.png`), encodePng(cut(image, left, top, side, size)));
  console.log(`icons: ${folder}/icon-512.png and icon-192.png from ${frame}`);
}
