// One game in every build: the same seeded headless runs give the same
// reports from the wasm module under node as from the desktop executable,
// down to the state fingerprints taken every 600 ticks.
import { strict as assert } from 'node:assert';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { repo, site } from './harness.mjs';

function nativeGame() {
  if (process.env.TW_NATIVE) return process.env.TW_NATIVE;
  for (const p of ['build/release/app/tarrowin', 'build/debug/app/tarrowin'])
    if (existsSync(join(repo, p))) return join(repo, p);
  assert.fail('no desktop build to compare with: set TW_NATIVE or build a preset');
}

// A report's resident memory is the process's, not the game's (a wasm
// module under node reads none), so it is left out of the comparison.
function reports(command, args, options) {
  const out = execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 1 << 24, ...options });
  return out.split('\n').filter((l) => l.startsWith('{')).map((l) => {
    const { rssKb, ...report } = JSON.parse(l);
    return report;
  });
}

// A daily run is seeded by its date alone, and picks its own level.
const cases = [
  { level: 1, seed: 7, autopilot: true, runs: 1 },
  { daily: '2026-12-25', autopilot: true, runs: 1 },
  { level: 7, seed: 8, autopilot: false, runs: 2 }, // nobody steering; a best time, then one that is not
  { level: 5, seed: 3, autopilot: true, runs: 1 },
];

for (const c of cases) {
  const name = c.daily ? `the daily run of ${c.daily}` : `level ${c.level}, seed ${c.seed}`;
  test(`${name}${c.autopilot ? ', autopilot' : ''}: the same reports in wasm as natively`, () => {
    const world = c.daily ? ['--daily', c.daily] : ['--level', String(c.level), '--seed', String(c.seed)];
    const args = ['--headless', ...world, '--runs', String(c.runs), '--report', 'json',
                  '--state-hash'];
    if (c.autopilot) args.push('--autopilot');
    const data = mkdtempSync(join(tmpdir(), 'tw-native-'));
    try {
      const native = reports(nativeGame(), [...args, '--data-dir', data], {
        env: { ...process.env, TW_DATA_ROOT: join(repo, 'data'), ASAN_OPTIONS: 'detect_leaks=0' },
      });
      const wasm = reports(process.execPath, ['--no-experimental-fetch', join(site, 'tarrowin.js'), ...args, '--data-dir', '/tmp/tw'],
                           { cwd: site });
      assert.equal(native.length, c.runs);
      for (const r of native) assert.ok(r.stateHashes.length > 0, 'every run lasts past its first fingerprint');
      assert.deepEqual(wasm, native);
    } finally {
      rmSync(data, { recursive: true, force: true });
    }
  });
}
