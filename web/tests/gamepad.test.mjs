// A gamepad on the page: the browser's standard-mapping pad (stood in for
// by a navigator.getGamepads the test controls) moves the menu's focus with
// its d-pad, presses with A, turns the help's pages and steers a run with
// its left stick.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { firstFrame, start, status, waitStatus, watch } from './harness.mjs';

let env;
before(async () => { env = await start(); });
after(async () => { await env.stop(); });

const A = 0, UP = 12, DOWN = 13, LEFT = 14, RIGHT = 15;

test('a gamepad moves the menu focus, presses Play, turns the help and steers the run', async () => {
  const context = await env.browser.newContext({ viewport: { width: 640, height: 360 } });
  await context.addInitScript(() => {
    const pad = window.twPad = {
      id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 0,
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    };
    navigator.getGamepads = () => [pad, null, null, null];
  });
  const page = await context.newPage();
  const errors = watch(page);
  await page.goto(`${env.origin}/?seed=7&nosw`);
  await firstFrame(page);
  await page.mouse.click(320, 180);  // the sound's tap; the pad does the rest

  // Held for a few frames, then let go: one press.
  const press = async (button) => {
    await page.evaluate((b) => { twPad.buttons[b] = { pressed: true, touched: true, value: 1 }; }, button);
    await page.waitForTimeout(250);
    await page.evaluate((b) => { twPad.buttons[b] = { pressed: false, touched: false, value: 0 }; }, button);
    await page.waitForTimeout(250);
    return status(page);
  };
  const seen = new Set([(await status(page)).focus]);
  for (const b of [RIGHT, DOWN, LEFT, UP]) seen.add((await press(b)).focus);
  seen.delete('');
  assert.ok(seen.size >= 3, `the d-pad moves the focus between controls: ${[...seen]}`);

  // Back to Play, pressed with A.
  let s = await status(page);
  for (let i = 0; i < 20 && s.focus !== 'Play'; i++) s = await press([UP, RIGHT, UP, LEFT, DOWN][i % 5]);
  assert.equal(s.focus, 'Play', 'the d-pad reaches Play');
  await press(A);
  await waitStatus(page, (t) => t.scene === 1, 30000, 'A on Play opens the level');

  // A first launch's help waits for a press; then the run starts.
  const deadline = Date.now() + 150000;
  while (!(s = await status(page)).run && Date.now() < deadline) {
    if (s.help) await press(A);
    else await page.waitForTimeout(250);
  }
  assert.ok(s.run, `the run starts: still ${JSON.stringify(s)}`);

  // The left stick, pushed left and then right, turns the snake each way.
  const angle = ([x, z]) => Math.atan2(x, z);
  const held = async (x) => {
    await page.evaluate((v) => { twPad.axes[0] = v; }, x);
    await page.waitForTimeout(700);
    const h = (await status(page)).heading;
    await page.evaluate(() => { twPad.axes[0] = 0; });
    return h;
  };
  const left = await held(-1), right = await held(1);
  let turn = Math.abs(angle(left) - angle(right));
  if (turn > Math.PI) turn = 2 * Math.PI - turn;
  assert.ok(turn * 180 / Math.PI > 60, `the stick steers: ${left} then ${right}`);
  await context.close();
  assert.deepEqual(errors, []);
});
