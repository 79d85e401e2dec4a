// Prints the web build's figures: the download (gzip-compressed), the time
// from opening the page to the first drawn menu frame in headless chromium
// (first visit, then a cached one), the time from the menu's Play to the
// run taking the steering, and the frame CPU time of a run in the
// browser beside the desktop build's on the same machine.
// Usage: node web/tools/measure.mjs [native tarrowin]   (after scripts/web --build-only)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { chromium } from 'playwright-core';

import { serve } from './serve.mjs';

const repo = new URL('../..', import.meta.url).pathname;
const site = process.env.TW_WEB_SITE || join(repo, 'build-web');
const native = process.argv[2] || join(repo, 'build/release/app/tarrowin');
const kb = (n) => (n / 1024).toFixed(0) + ' KiB';

// Download: what a first visit fetches.
let total = 0;
const rows = [];
for (const name of ['tarrowin.wasm', 'tarrowin.data', 'tarrowin.js', 'index.html', 'page.js', 'sw.js', 'manifest.webmanifest']) {
  const bytes = readFileSync(join(site, name));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += gz;
  rows.push(`  ${name.padEnd(22)} ${kb(bytes.length).padStart(9)}  gzip ${kb(gz).padStart(8)}`);
}
console.log('Download (goal: at most 1 MiB gzip-compressed):');
console.log(rows.join('\n'));
console.log(`  total gzip-compressed  ${kb(total)} (${(total / 1048576).toFixed(2)} MiB)`);

const server = await serve(site, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: process.env.TW_CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// First menu frame, measured from the navigation's start.
const first = [], cached = [];
for (let i = 0; i < 5; i++) {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  const page = await context.newPage();
  for (const into of [first, cached]) {
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.twTimings && window.twTimings.firstFrame, null, { timeout: 60000 });
    into.push(await page.evaluate(() => window.twTimings.firstFrame));
    if (into === first) await page.evaluate(() => navigator.serviceWorker.ready);
  }
  await context.close();
}
console.log('Page open to the first drawn menu frame (localhost, headless chromium, SwiftShader WebGL2; median of 5):');
console.log(`  first visit ${median(first).toFixed(0)} ms (goal 1500) [${first.map((t) => t.toFixed(0)).join(', ')}]`);
console.log(`  cached      ${median(cached).toFixed(0)} ms (goal 500) [${cached.map((t) => t.toFixed(0)).join(', ')}]`);

// First control: from a tap on the menu's Play to the run taking the
// player's steering (the loading pass, the reload, the help a first launch
// shows, each page turned as soon as it is up, and the count). The loading
// pass and the count run on real time: their frames only have to be quick
// enough for the clock to keep up.
const control = [];
for (const [w, h] of [[360, 640], [960, 540]]) {
  const context = await browser.newContext({ viewport: { width: w, height: h } });
  const page = await context.newPage();
  const state = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._tw_status())));
  await page.goto(`${origin}/?seed=7&nosw`);
  await page.waitForFunction(() => window.twTimings && window.twTimings.firstFrame, null, { timeout: 60000 });
  await page.click('#tap');
  const play = await page.evaluate(() => JSON.parse(UTF8ToString(Module.ccall('tw_find_button', 'number', ['string'], ['Play']))));
  const t0 = Date.now();
  await page.mouse.click(play[0], play[1]);
  let s = await state();
  const frames0 = s.frames;
  while (!s.run && Date.now() - t0 < 120000) {
    if (s.help) await page.keyboard.press('Enter');
    await page.waitForTimeout(50);
    s = await state();
  }
  control.push({ size: `${w} x ${h}`, ms: Date.now() - t0, fps: (s.frames - frames0) / ((Date.now() - t0) / 1000) });
  await context.close();
}
console.log('Menu\'s Play to first control (the rules\' loading pass and count take 8 s + 5.6 s of real time):');
for (const c of control) console.log(`  ${c.size}: ${(c.ms / 1000).toFixed(1)} s, ${c.fps.toFixed(0)} frames per second on the way`);

// Frame CPU during a run: the autopilot on level 1, at a small and a
// larger canvas, in the browser and in the desktop window.
const sizes = [[320, 180], [960, 540]];
const inPage = [];
for (const [w, h] of sizes) {
  const context = await browser.newContext({ viewport: { width: w, height: h } });
  const page = await context.newPage();
  await page.goto(`${origin}/?level=1&seed=7&autopilot&profile&nosw`);
  await page.waitForFunction(() => window.twTimings && window.twTimings.firstFrame, null, { timeout: 60000 });
  await page.click('#tap');
  // A first launch's help waits for a key: turned at once.
  const t0 = Date.now();
  for (let s; !(s = await page.evaluate(() => JSON.parse(UTF8ToString(Module._tw_status())))).run;) {
    if (Date.now() - t0 > 90000) throw new Error(`no run after 90 s: ${JSON.stringify(s)}`);
    if (s.help) await page.keyboard.press('Enter');
    await page.waitForTimeout(100);
  }
  const f0 = await page.evaluate(() => JSON.parse(UTF8ToString(Module._tw_status())).frames);
  await page.waitForTimeout(8000);
  const f1 = await page.evaluate(() => JSON.parse(UTF8ToString(Module._tw_status())).frames);
  inPage.push({ ...(await page.evaluate(() => JSON.parse(UTF8ToString(Module._tw_profile())))), fps: (f1 - f0) / 8 });
  await context.close();
}
await browser.close();
server.close();
console.log('Frame CPU time during a run (level 1, autopilot; medians, ms; update + render submission / update alone):');
sizes.forEach(([w, h], i) => {
  const web = inPage[i];
  let line = `  ${w} x ${h}: browser ${web.frameMedianMs.toFixed(2)} / ${web.updateMedianMs.toFixed(2)} at ${web.fps.toFixed(0)} fps`;
  if (existsSync(native)) {
    const args = ['--windowed', `${w}x${h}`, '--level', '1', '--seed', '7', '--autopilot', '--profile', '--frames', '600', '--quiet',
                  '--data-dir', mkdtempSync(join(tmpdir(), 'tw-measure-'))];
    const cmd = process.env.DISPLAY ? [native, ...args] : ['xvfb-run', '-a', '-s', '-screen 0 1280x1024x24', native, ...args];
    const out = execFileSync(cmd[0], cmd.slice(1), { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'],
                                                     env: { ...process.env, TW_DATA_ROOT: join(repo, 'data') } });
    const fps = /([\d.]+) frames per second/.exec(out);
    const m = /render submission median ([\d.]+) ms, p99 ([\d.]+) ms; update alone median ([\d.]+), p99 ([\d.]+)/.exec(out);
    if (m) line += `; native ${Number(m[1]).toFixed(2)} / ${Number(m[3]).toFixed(2)} at ${fps ? Number(fps[1]).toFixed(0) : '?'} fps` +
                   `; browser / native ${(web.frameMedianMs / Number(m[1])).toFixed(2)}x (goal: within 1.5x)`;
  }
  console.log(line);
});
console.log('  (SwiftShader draws in software in the GPU process; a slow picture means few frames, each');
console.log('   catching up more physics steps, so the in-page figures overstate the game\'s own cost.)');

// The game's own CPU, without any drawing: the same seeded headless frames
// in wasm under node and natively. Median of 5 runs each. (The machine may
// be shared: the figures are medians, and ratios are of runs taken in turn.)
const headless = ['--headless', '--level', '1', '--frames', '3000', '--seed', '7'];
const wall = (cmd, args, cwd) => {
  const out = execFileSync(cmd, args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'],
                                        env: { ...process.env, TW_DATA_ROOT: join(repo, 'data') } });
  return Number(/([\d.]+) ms of wall time/.exec(out)[1]);
};
// A first launch: these frames sit on the level's help page (nobody reads it).
const wasmRuns = [], nativeRuns = [];
for (let i = 0; i < 5; i++) {
  wasmRuns.push(wall(process.execPath, ['--no-experimental-fetch', 'tarrowin.js', ...headless, '--data-dir', '/tmp/tw'], site));
  if (existsSync(native)) nativeRuns.push(wall(native, [...headless, '--data-dir', mkdtempSync(join(tmpdir(), 'tw-measure-'))]));
}
console.log('Update CPU without drawing (3000 headless frames of level 1 on a first launch, the help page up; median of 5):');
console.log(`  wasm under node ${(median(wasmRuns) / 3000).toFixed(3)} ms per frame [${wasmRuns.join(', ')} ms]`);
if (nativeRuns.length)
  console.log(`  native          ${(median(nativeRuns) / 3000).toFixed(3)} ms per frame [${nativeRuns.join(', ')} ms]; ` +
              `wasm / native = ${(median(wasmRuns) / median(nativeRuns)).toFixed(2)}x`);

// A whole run played: the autopilot on level 1 to its end (the help read
// at once), timed as a process, less a process that only starts the level.
const elapsed = (cmd, args, cwd) => {
  const t0 = performance.now();
  execFileSync(cmd, args, { cwd, stdio: 'ignore', env: { ...process.env, TW_DATA_ROOT: join(repo, 'data') } });
  return performance.now() - t0;
};
const played = ['--headless', '--level', '1', '--seed', '7', '--autopilot', '--runs', '1', '--quiet'];
const started = ['--headless', '--level', '1', '--seed', '7', '--frames', '1', '--quiet'];
const runOf = (cmd, pre, cwd, data) => elapsed(cmd, [...pre, ...played, '--data-dir', data()], cwd) -
                                        elapsed(cmd, [...pre, ...started, '--data-dir', data()], cwd);
const wasmPlay = [], nativePlay = [];
for (let i = 0; i < 5; i++) {
  wasmPlay.push(runOf(process.execPath, ['--no-experimental-fetch', 'tarrowin.js'], site, () => '/tmp/tw'));
  if (existsSync(native)) nativePlay.push(runOf(native, [], undefined, () => mkdtempSync(join(tmpdir(), 'tw-measure-'))));
}
const ms = (v) => v.map((t) => t.toFixed(0)).join(', ');
console.log('A whole run without drawing (level 1, autopilot, to its end; process time less start-up; median of 5):');
console.log(`  wasm under node ${median(wasmPlay).toFixed(0)} ms [${ms(wasmPlay)}]`);
if (nativePlay.length)
  console.log(`  native          ${median(nativePlay).toFixed(0)} ms [${ms(nativePlay)}]; wasm / native = ` +
              `${(median(wasmPlay) / median(nativePlay)).toFixed(2)}x`);
