// The page on a desktop browser (landscape, mouse and keys): a run to game
// over whose share falls back to a PNG download and whose best time and
// balance survive a reload, a second visit with the network cut that shows
// the run's best on the leaderboards, links opened in a new tab, a lost
// WebGL context, links that carry options, and the menu under "Tap to
// play" opening a level.
import { strict as assert } from 'node:assert';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';

import { decodePng } from '../tools/icons.mjs';

import { buttonAt, canvasColours, firstFrame, pref, savesSynced, start, status, waitStatus, watch } from './harness.mjs';

let env;
before(async () => { env = await start(); });
after(async () => { await env.stop(); });

test('a run to game over; the share fallback gives a PNG; the best time, the balance and the leaderboard survive a reload; offline next time', async () => {
  // Software WebGL on a shared machine can take half a minute over the
  // cover and the countdown: the waits are long, the run itself is short.
  const context = await env.browser.newContext({ viewport: { width: 480, height: 270 }, acceptDownloads: true });
  const page = await context.newPage();
  const errors = watch(page);
  // Nobody steers, and on "Impossible" the enemies soon end the run.
  await page.goto(`${env.origin}/?level=7&seed=7`);
  await firstFrame(page);
  await page.mouse.click(240, 135);
  await waitStatus(page, (s) => s.scene === 7 && s.run, 150000, 'the run starts');
  const picture = await canvasColours(page);
  assert.ok(picture.colours > 40 && picture.commonest < 0.8, `frames of the level are drawn: ${JSON.stringify(picture)}`);
  // Escape pauses the run and plays on again (unless an enemy was quicker).
  await page.keyboard.press('Escape');
  const paused = await waitStatus(page, (s) => s.paused || s.over, 20000, 'Escape pauses');
  if (paused.paused) {
    await page.keyboard.press('Escape');
    await waitStatus(page, (s) => !s.paused, 20000, 'Escape plays on');
  }
  await waitStatus(page, (s) => s.over, 150000, 'game over');

  // "Share" on the game-over screen: this browser has no Web Share for
  // files, so the picture of the frame downloads and the message is copied.
  await page.waitForFunction(() => UTF8ToString(Module.ccall('tw_find_button', 'number', ['string'], ['Share'])) !== '',
                             null, { timeout: 30000 });
  const [sx, sy] = await buttonAt(page, 'Share');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 90000 }), page.mouse.click(sx, sy)]);
  assert.match(download.suggestedFilename(), /\.png$/);
  const png = await readFile(await download.path());
  assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'a PNG');
  const shot = decodePng(png);
  assert.deepEqual([shot.width, shot.height], [480, 270], 'the frame as drawn');

  const best = await pref(page, 'level7', 1);
  const balance = await pref(page, 'SnakeCurrency', 0);
  assert.ok(Number(best) > 0, `a best time is stored: "${best}"`);
  assert.equal((await status(page)).signedIn, true, 'the local games service signed in');
  await savesSynced(page);
  // The run's best went to the games service, whose boards sit in the saves.
  const boards = await page.evaluate(() => new Promise((ok, fail) => {
    const open = indexedDB.open('/save');
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/save/games-service/boards.json');
      get.onsuccess = () => ok(get.result ? new TextDecoder().decode(get.result.contents) : '');
    };
  }));
  assert.match(boards, /tarrowin\.board\.impossible/, 'the boards are in browser storage');

  await page.reload();
  await firstFrame(page);
  assert.equal(await pref(page, 'level7', 1), best);
  assert.equal(await pref(page, 'SnakeCurrency', 0), balance || '');

  // The worker has this version's files: the next visit needs no network.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.reload();
  await firstFrame(page);
  assert.equal(await pref(page, 'level7', 1), best, 'the saves are there offline too');
  assert.ok((await canvasColours(page)).colours > 40);

  // The menu (still offline): its Leaderboards screen has the run's best.
  await page.goto(`${env.origin}/?seed=7`);
  await firstFrame(page);
  await page.mouse.click(240, 135);
  await waitStatus(page, (s) => s.signedIn, 20000, 'signed in again');
  const [bx, by] = await buttonAt(page, 'Leaderboards');
  await page.mouse.click(bx, by);
  await page.waitForFunction(() => UTF8ToString(Module._tw_service_screen()) !== '[]', null, { timeout: 20000 });
  const rows = JSON.parse(await page.evaluate(() => UTF8ToString(Module._tw_service_screen())));
  assert.deepEqual(rows[0], ['Board', 'Best', 'Rank', 'Date']);
  const impossible = rows.find((r) => r[0] === 'Impossible');
  assert.ok(impossible && impossible[1] !== '-' && impossible[2] === '1 of 1', `the best on the board: ${JSON.stringify(rows)}`);
  await context.close();
  assert.deepEqual(errors.filter((e) => !/ERR_INTERNET_DISCONNECTED/.test(e)), []);
});

test('links open in a new tab that cannot reach the game; anything but http and https is refused', async () => {
  const context = await env.browser.newContext({ viewport: { width: 480, height: 360 } });
  const page = await context.newPage();
  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
  await page.goto(`${env.origin}/?nosw`);
  await firstFrame(page);
  const open = (url) => page.evaluate((u) => Module.ccall('tw_open_link', 'number', ['string'], [u]), url);
  const link = `${env.origin}/manifest.webmanifest?from=game`;
  const [tab, opened] = await Promise.all([context.waitForEvent('page'), open(link)]);
  assert.equal(opened, 1);
  await tab.waitForLoadState();
  assert.equal(tab.url(), link);
  assert.equal(await tab.evaluate(() => window.opener), null, 'noopener');
  await tab.close();
  for (const refused of ['javascript:alert(1)', 'file:///etc/passwd', 'http://', 'https://host/a b'])
    assert.equal(await open(refused), 0, refused);
  await page.waitForTimeout(300);
  assert.equal(context.pages().length, 1, 'no tab for a refused link');
  assert.ok(warnings.some((w) => /Refused to open "javascript:alert\(1\)"/.test(w)), `a warning: ${warnings}`);
  await context.close();
});

test('the menu\'s Quit leaves the page once the saves are kept: a window opened for the game closes, a tab goes back', async () => {
  const context = await env.browser.newContext({ viewport: { width: 640, height: 360 } });
  const quit = async (page) => {
    await firstFrame(page);
    await page.mouse.click(320, 180);
    for (const label of ['Quit', 'Confirm']) {
      await page.waitForFunction((l) => UTF8ToString(Module.ccall('tw_find_button', 'number', ['string'], [l])) !== '',
                                 label, { timeout: 20000 });
      const [x, y] = await buttonAt(page, label);
      await page.mouse.click(x, y);
      if (label === 'Quit') await page.waitForTimeout(1000);  // the menu takes one press at a time
    }
  };
  const opener = await context.newPage();
  await opener.goto(`${env.origin}/manifest.webmanifest`);
  const [game] = await Promise.all([context.waitForEvent('page'),
                                    opener.evaluate((o) => { window.open(`${o}/?nosw`); }, env.origin)]);
  const closed = game.waitForEvent('close', { timeout: 60000 });  // may come as soon as Confirm is pressed
  await quit(game);
  await closed;

  // A tab the player browsed to the game in: back where they came from.
  const tab = await context.newPage();
  await tab.goto(`${env.origin}/manifest.webmanifest`);
  await tab.evaluate((o) => { location.href = `${o}/?nosw`; }, env.origin);
  await tab.waitForURL(/nosw/);
  await quit(tab);
  await tab.waitForURL(/manifest\.webmanifest$/, { timeout: 20000 });
  await context.close();
});

test('a lost WebGL context brings the picture back, never a frozen black canvas', async () => {
  const context = await env.browser.newContext({ viewport: { width: 480, height: 360 } });
  const page = await context.newPage();
  await page.goto(`${env.origin}/?nosw`);
  await firstFrame(page);
  const loaded = await page.evaluate(() => window.twTimings.opened + performance.timeOrigin);
  await page.evaluate(() => document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context').loseContext());
  await page.waitForFunction((t) => window.twTimings.opened + performance.timeOrigin > t && window.twTimings.firstFrame,
                             loaded, { timeout: 60000 });
  assert.ok((await canvasColours(page)).colours > 40);
  await context.close();
});

test('a link carries options: the level it names opens at once; unknown, malformed or refused ones are dropped', async () => {
  const context = await env.browser.newContext({ viewport: { width: 640, height: 480 } });
  const page = await context.newPage();
  await page.goto(`${env.origin}/?level=3&seed=7&autopilot&utm_source=chat`);
  await firstFrame(page);
  assert.equal((await status(page)).scene, 3);
  const cases = [
    ['?level=3&seed=7&autopilot', ['--level', '3', '--seed', '7', '--autopilot']],
    ['?autopilot=1&profile', ['--autopilot', '--profile']],
    ['?daily=2026-12-25', ['--daily', '2026-12-25']],
    ['?daily=2026-12-25;x&daily=today', []],
    ['?level=3;rm&seed=-1&data-dir=/etc&autopilot=no', []],
    ['?screenshot=x.png&level=99999', []],
  ];
  for (const [query, args] of cases)
    assert.deepEqual(await page.evaluate((q) => window.twArgumentsFrom(q), query), args, query);

  // A level this build lacks opens the menu rather than a page that never starts.
  await page.goto(`${env.origin}/?level=99&nosw`);
  await firstFrame(page);
  assert.equal((await status(page)).scene, 0);
  await context.close();
});

test('the menu under Tap to play, whose tap starts the sound; a level picked there opens', async () => {
  // Last: the level's loading pass draws the whole world behind its cover,
  // which keeps software WebGL busy for a long while after.
  const context = await env.browser.newContext({ viewport: { width: 640, height: 360 } });
  const page = await context.newPage();
  const errors = watch(page);
  await page.goto(`${env.origin}/?seed=7&nosw`);
  await firstFrame(page);
  assert.equal(await page.evaluate(() => window.twTimings.progress), 100, 'the loading bar filled');
  assert.equal(await page.locator('#loading').isVisible(), false);
  // (Headless chromium lets sound start without a gesture, so only the
  // "after" can be seen here.)
  assert.equal(await page.locator('#tap').isVisible(), true);
  assert.ok((await canvasColours(page)).colours > 40, 'the menu is drawn behind the overlay');
  await page.mouse.click(320, 180);
  assert.equal(await page.locator('#tap').isVisible(), false);
  await page.waitForFunction(() => window.twAudioState() === 'running', null, { timeout: 5000 });
  const menu = await status(page);
  assert.equal(menu.scene, 0);
  assert.deepEqual([menu.width, menu.height], [640, 360]);

  // The carousel's level, started with its "Play" button.
  const [x, y] = await buttonAt(page, 'Play');
  await page.mouse.click(x, y);
  const opened = await waitStatus(page, (s) => s.scene > 0, 30000, 'the level opens from the menu');
  await waitStatus(page, (s) => s.frames > opened.frames + 2, 30000, 'the level is drawn');
  await context.close();
  assert.deepEqual(errors, []);
});
