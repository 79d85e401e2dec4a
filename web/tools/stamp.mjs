// Lays out the site after the module is linked: copies the page's own files
// beside tarrowin.js/.wasm/.data and stamps the page and the service worker
// with every versioned file's size and content hash, so the page fetches
// and the worker caches exactly this build.
// Usage: node stamp.mjs <web source folder> <site folder>
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [src, site] = process.argv.slice(2);
if (!src || !site) {
  console.error('usage: stamp.mjs <web source folder> <site folder>');
  process.exit(2);
}

const versioned = ['tarrowin.js', 'tarrowin.wasm', 'tarrowin.data', 'page.js', 'icons/icon-192.png', 'icons/icon-512.png'];
copyFileSync(join(src, 'page.js'), join(site, 'page.js'));
copyFileSync(join(src, 'manifest.webmanifest'), join(site, 'manifest.webmanifest'));

const files = {};
const all = createHash('sha256');
for (const name of versioned) {
  const path = join(site, name);
  if (!existsSync(path)) {
    console.warn(`stamp: ${path} is missing; the site goes without it`);
    continue;
  }
  const bytes = readFileSync(path);
  const hash = createHash('sha256').update(bytes).digest('hex').slice(0, 16);
  files[name] = { size: statSync(path).size, hash };
  all.update(name).update(hash);
}
// The page, the worker and the manifest count too, though they go out
// unversioned: an edit of them alone is a new version the worker installs.
for (const name of ['index.html', 'sw.js', 'manifest.webmanifest']) all.update(name).update(readFileSync(join(src, name)));
const build = { version: all.digest('hex').slice(0, 16), files };
const marker = /\/\*TW_BUILD\*\/.*?\/\*TW_BUILD\*\//s;
for (const [from, to] of [['index.html', 'index.html'], ['sw.js', 'sw.js']]) {
  const text = readFileSync(join(src, from), 'utf8');
  if (!marker.test(text)) throw new Error(`${from} has no TW_BUILD marker`);
  let out = text.replace(marker, `/*TW_BUILD*/${JSON.stringify(build)}/*TW_BUILD*/`);
  if (from === 'index.html' && files['page.js']) out = out.replace('src="page.js"', `src="page.js?v=${files['page.js'].hash}"`);
  writeFileSync(join(site, to), out);
}
console.log(`stamp: site version ${build.version} in ${site}`);
