// The page on a phone: a portrait screen with touch (Playwright's Pixel 5
// profile). The canvas fills the screen in device pixels and follows a turn
// to landscape, a thumb on the on-screen stick steers the snake, hiding the
// page pauses the run, and no gesture scrolls or zooms the page.
import { strict as assert } from 'node:assert';
import { after, before, test } from 'node:test';

import { devices } from 'playwright-core';

import { buttonAt, canvasColours, firstFrame, start, status, waitStatus, watch } from './harness.mjs';

let env;
before(async () => { env = await start(); });
after(async () => { await env.stop(); });

function angle([x, z]) { return Math.atan2(x, z); }
function turned(a, b) {
  let d = Math.abs(angle(a) - angle(b));
  if (d > Math.PI) d = 2 * Math.PI - d;
  return (d * 180) / Math.PI;
}

test('touch play in portrait: sharp full-screen canvas, steering by finger, pause when hidden, no scroll or zoom', async () => {
  // The phone's own pixel ratio (2.75) costs SwiftShader four times the
  // pixels of 1.5, which still shows the canvas drawn in device pixels.
  const context = await env.browser.newContext({ ...devices['Pixel 5'], deviceScaleFactor: 1.5 });
  const page = await context.newPage();
  const errors = watch(page);
  const touch = await context.newCDPSession(page);
  const finger = (type, points) => touch.send('Input.dispatchTouchEvent', { type, touchPoints: points });

  await page.goto(`${env.origin}/?level=1&seed=8&nosw`);
  await firstFrame(page);
  const view = await page.evaluate(() => ({ w: innerWidth, h: innerHeight, ratio: devicePixelRatio }));
  assert.ok(view.h > view.w, 'portrait');
  await page.touchscreen.tap(view.w / 2, view.h / 2);
  assert.equal(await page.locator('#tap').isVisible(), false);

  // A first launch shows the level's help before the clock starts; a tap
  // turns each page, as a new player's thumb would.
  const deadline = Date.now() + 150000;
  let s = await status(page);
  while (!(s.scene === 1 && s.run) && Date.now() < deadline) {
    await page.touchscreen.tap(view.w / 2, view.h / 3);
    await page.waitForTimeout(1000);
    s = await status(page);
  }
  assert.ok(s.scene === 1 && s.run, `the run starts: still ${JSON.stringify(s)}`);
  assert.deepEqual([s.width, s.height], [Math.round(view.w * view.ratio), Math.round(view.h * view.ratio)],
                   'the framebuffer is the screen in device pixels');

  // The on-screen stick (the steering a new player has): a thumb pushing
  // it left, then right, turns the snake each way.
  const [sx, sy] = await buttonAt(page, '@joystick');
  const pushed = async (dx) => {
    await finger('touchStart', [{ x: sx, y: sy, id: 1 }]);
    await finger('touchMove', [{ x: sx + dx / 2, y: sy, id: 1 }]);
    await finger('touchMove', [{ x: sx + dx, y: sy, id: 1 }]);
    await page.waitForTimeout(500);
    const h = (await status(page)).heading;
    await finger('touchEnd', []);
    return h;
  };
  const left = await pushed(-60);
  const right = await pushed(60);
  assert.ok(turned(left, right) > 90, `the snake turns with the thumb: ${left} then ${right}`);

  // A swipe and a pinch move nothing but the game.
  await finger('touchStart', [{ x: 100, y: 600, id: 1 }]);
  await finger('touchMove', [{ x: 100, y: 150, id: 1 }]);
  await finger('touchEnd', []);
  await finger('touchStart', [{ x: 150, y: 400, id: 1 }, { x: 250, y: 400, id: 2 }]);
  await finger('touchMove', [{ x: 40, y: 400, id: 1 }, { x: 360, y: 400, id: 2 }]);
  await finger('touchEnd', []);
  await page.mouse.wheel(0, 800);
  const viewport = await page.evaluate(() => ({
    scroll: [scrollX, scrollY, document.scrollingElement.scrollTop],
    scale: visualViewport.scale,
    touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
    selection: getComputedStyle(document.body).userSelect,
  }));
  assert.deepEqual(viewport, { scroll: [0, 0, 0], scale: 1, touchAction: 'none', selection: 'none' });

  // Hidden (another app in front): a run in progress pauses; a tap plays on.
  const before = await status(page);
  if (before.run) {
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      Object.defineProperty(document, 'hidden', { value: false, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    assert.equal((await status(page)).paused, true, 'paused while hidden');
    // The pause screen's Resume, tapped as a thumb would.
    const [rx, ry] = await buttonAt(page, 'Resume');
    await page.touchscreen.tap(rx, ry);
    await waitStatus(page, (t) => !t.paused, 30000, 'a tap on Resume plays on');
  }
  const picture = await canvasColours(page);
  assert.ok(picture.colours > 40 && picture.commonest < 0.8, `the level is drawn: ${JSON.stringify(picture)}`);

  // Turned to landscape: the canvas follows.
  await page.setViewportSize({ width: view.h, height: view.w });
  await waitStatus(page, (t) => t.width === Math.round(view.h * view.ratio) && t.height === Math.round(view.w * view.ratio),
                   30000, 'the canvas follows the turn');
  await context.close();
  assert.deepEqual(errors, []);
});

test('the carousel follows a finger: a swipe left shows the next level, a swipe right the one before', async () => {
  const context = await env.browser.newContext({ ...devices['Pixel 5'], deviceScaleFactor: 1 });
  const page = await context.newPage();
  const errors = watch(page);
  const touch = await context.newCDPSession(page);
  const finger = (type, points) => touch.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await page.goto(`${env.origin}/?seed=8&nosw`);
  await firstFrame(page);
  const view = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
  await page.touchscreen.tap(view.w / 2, view.h / 2);
  assert.equal((await status(page)).carousel, 0);

  const swipe = async (from, to) => {
    const y = view.h * 0.4;
    await finger('touchStart', [{ x: from, y, id: 1 }]);
    for (let i = 1; i <= 4; i++) {
      await finger('touchMove', [{ x: from + ((to - from) * i) / 4, y, id: 1 }]);
      await page.waitForTimeout(30);
    }
    await finger('touchEnd', []);
    await page.waitForTimeout(400);
    return (await status(page)).carousel;
  };
  assert.equal(await swipe(view.w * 0.8, view.w * 0.2), 1, 'a swipe left: the next level');
  assert.equal(await swipe(view.w * 0.8, view.w * 0.2), 2);
  assert.equal(await swipe(view.w * 0.2, view.w * 0.8), 1, 'a swipe right: the one before');
  // A short drag is no swipe.
  assert.equal(await swipe(view.w * 0.5, view.w * 0.47), 1);
  assert.equal((await status(page)).scene, 0, 'still on the menu');
  await context.close();
  assert.deepEqual(errors, []);
});
