// A new version of the site while a run is played: the worker installs it
// beside the old one and the run goes on, on the old files, to its end;
// back on the menu the page keeps the saves and reloads on the new version.
import { strict as assert } from 'node:assert';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { buttonAt, firstFrame, site, start, status, waitStatus, watch } from './harness.mjs';

let env, folder;
before(async () => {
  // A copy of the site, so the test can publish a new version of it.
  folder = mkdtempSync(join(tmpdir(), 'tw-site-'));
  cpSync(site, folder, { recursive: true });
  env = await start(folder);
});
after(async () => {
  await env.stop();
  rmSync(folder, { recursive: true, force: true });
});

function publish(from, to) {
  for (const name of ['index.html', 'sw.js']) {
    const path = join(folder, name);
    const text = readFileSync(path, 'utf8');
    assert.ok(text.includes(`"version":"${from}"`), `${name} carries version ${from}`);
    writeFileSync(path, text.replaceAll(`"version":"${from}"`, `"version":"${to}"`));
  }
}

test('a new version waits while a run is played and is applied back on the menu', async () => {
  const context = await env.browser.newContext({ viewport: { width: 480, height: 270 } });
  const page = await context.newPage();
  const errors = watch(page);
  await page.goto(`${env.origin}/?level=7&seed=7`);
  await firstFrame(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  const old = await page.evaluate(() => window.TW_BUILD.version);
  await page.mouse.click(240, 135);
  await waitStatus(page, (s) => s.scene === 7 && s.run, 150000, 'the run starts');
  await page.evaluate(() => { window.twSamePage = true; });

  const next = `${old}-next`;
  publish(old, next);
  await page.evaluate(() => window.twWorker.update());
  await page.waitForFunction(() => window.twWorker.waiting && window.twWorker.waiting.state === 'installed', null,
                             { timeout: 60000 });
  // The page looks for a chance to apply it every second: a level is none.
  await page.waitForTimeout(3500);
  const during = await page.evaluate(async () => ({
    same: window.twSamePage === true,
    version: window.TW_BUILD.version,
    served: (await (await fetch('index.html')).text()).match(/"version":"([^"]+)"/)[1],
    updating: window.twTimings.updating || 0,
  }));
  assert.deepEqual(during, { same: true, version: old, served: old, updating: 0 }, 'nothing changes mid-run');
  const s = await status(page);
  assert.equal(s.scene, 7, 'still in the level');

  // Back to the menu (from the pause screen, or game over if an enemy was
  // quicker): the page reloads on the new version.
  if (!s.over) {
    await page.keyboard.press('Escape');
    await waitStatus(page, (t) => t.paused || t.over, 20000, 'Escape pauses');
  }
  const [mx, my] = await buttonAt(page, 'Menu');
  await page.mouse.click(mx, my);
  await page.waitForFunction((v) => window.TW_BUILD && window.TW_BUILD.version === v && !window.twSamePage, next,
                             { timeout: 90000 });
  await firstFrame(page);
  assert.equal((await status(page)).scene, 0, 'the new page opens on the menu the player went to');
  assert.deepEqual(await page.evaluate(() => caches.keys()), [`tarrowin-${next}`], 'the old version is gone');
  await context.close();
  assert.deepEqual(errors, []);
});
