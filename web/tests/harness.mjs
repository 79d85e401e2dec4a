// What the browser tests share: the site served on a free localhost port,
// Debian's chromium headless with WebGL2 (SwiftShader), and small readers
// of the game's state through the module's test hooks.
import { strict as assert } from 'node:assert';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { decodePng } from '../tools/icons.mjs';
import { serve } from '../tools/serve.mjs';

export const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const site = process.env.TW_WEB_SITE || join(repo, 'build-web');

// Serves `folder` (the site by default).
export async function start(folder = site) {
  assert.ok(existsSync(join(folder, 'tarrowin.wasm')), `no web build in ${folder}: run scripts/web --build-only`);
  const server = await serve(folder, 0);
  const browser = await chromium.launch({
    executablePath: process.env.TW_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    browser,
    async stop() {
      await browser.close();
      await new Promise((ok) => server.close(ok));
    },
  };
}

// Collects the page's errors so a test can show them when it fails.
export function watch(page) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  return errors;
}

export async function firstFrame(page, timeout = 60000) {
  await page.waitForFunction(() => window.twTimings && (window.twTimings.firstFrame || window.twFailed), null, { timeout });
  const failed = await page.evaluate(() => window.twFailed || '');
  assert.equal(failed, '', 'the page reported a failure');
}

export async function status(page) {
  return page.evaluate(() => JSON.parse(UTF8ToString(Module._tw_status())));
}

export async function waitStatus(page, test, timeout, what) {
  const start = Date.now();
  for (;;) {
    const s = await status(page);
    if (test(s)) return s;
    if (Date.now() - start > timeout) assert.fail(`${what}: still ${JSON.stringify(s)} after ${timeout} ms`);
    await page.waitForTimeout(200);
  }
}

// kind: 0 int, 1 float, 2 text. "" when the game's store lacks the key.
export async function pref(page, key, kind) {
  return page.evaluate(([k, t]) => UTF8ToString(Module.ccall('tw_pref', 'number', ['string', 'number'], [k, t])), [key, kind]);
}

// Where the button with this label takes a tap, in CSS pixels.
export async function buttonAt(page, label) {
  const at = await page.evaluate((l) => UTF8ToString(Module.ccall('tw_find_button', 'number', ['string'], [l])), label);
  assert.notEqual(at, '', `no button "${label}" on the screen`);
  return JSON.parse(at);
}

// Resolves once every save written so far is in IndexedDB.
export async function savesSynced(page) {
  await page.evaluate(() => new Promise((ok) => { Module._tw_save_now(); Module.twSyncSaves(ok); }));
}

// A picture of what the canvas shows: how many colours, and the share of
// the commonest one. A blank or frozen-black canvas has one colour.
export async function canvasColours(page) {
  const png = await page.locator('#canvas').screenshot();
  const { width, height, pixels } = decodePng(png);
  const counts = new Map();
  for (let i = 0; i < width * height * 4; i += 4) {
    const key = ((pixels[i] >> 3) << 10) | ((pixels[i + 1] >> 3) << 5) | (pixels[i + 2] >> 3);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return { colours: counts.size, commonest: Math.max(...counts.values()) / (width * height) };
}
