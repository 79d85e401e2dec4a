// The page around the game: loads the module with a progress bar, passes
// the address's query as the command line, shows "Tap to play" over the
// first menu frame (its tap starts the sound, which phones keep suspended
// until a touch), keeps the saves and registers the offline service worker.
(function () {
  'use strict';
  var build = window.TW_BUILD || { version: 'dev', files: {} };
  var timings = window.twTimings = { opened: performance.now() };
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var note = document.getElementById('note');
  var tap = document.getElementById('tap');
  var canvas = document.getElementById('canvas');

  // The options a link may carry: ?level=3&seed=7&autopilot, ?daily=2026-12-25. Others (a
  // campaign tag added by whoever shared the link) are left alone.
  var withValue = { level: /^-?\d{1,3}$/, seed: /^\d{1,20}$/, daily: /^\d{4}-\d{2}-\d{2}$/ };
  var flags = { autopilot: true, profile: true };
  function argumentsFrom(search) {
    var args = [];
    new URLSearchParams(search).forEach(function (value, name) {
      if (withValue[name] && withValue[name].test(value)) args.push('--' + name, value);
      else if (flags[name] && (value === '' || value === '1' || value === 'true')) args.push('--' + name);
    });
    return args;
  }
  window.twArgumentsFrom = argumentsFrom;

  function fileUrl(name) {
    var f = build.files[name];
    return f ? name + '?v=' + f.hash : name;
  }

  function fail(message) {
    loading.style.display = 'flex';
    tap.style.display = 'none';
    fill.style.background = '#c0563c';
    note.textContent = message;
    window.twFailed = message;
  }

  // Every byte of the wasm and the data, counted for the bar.
  var total = 0, got = {};
  ['tarrowin.wasm', 'tarrowin.data'].forEach(function (n) { total += (build.files[n] && build.files[n].size) || 0; });
  function shown() {
    var sum = 0;
    for (var k in got) sum += got[k];
    var pct = total > 0 ? Math.min(100, Math.round(100 * sum / total)) : 0;
    timings.progress = pct;
    fill.style.width = pct + '%';
    loading.setAttribute('aria-valuenow', String(pct));
    note.textContent = 'Loading… ' + pct + '%';
  }
  function fetched(name) {
    return fetch(fileUrl(name)).then(function (r) {
      if (!r.ok) throw new Error(name + ': HTTP ' + r.status);
      return r;
    });
  }
  // A response's bytes, counted for the bar as they arrive.
  function counted(name, response) {
    if (!response.body || !response.body.getReader) return response.arrayBuffer();
    var reader = response.body.getReader(), parts = [], length = 0;
    got[name] = 0;
    function pump() {
      return reader.read().then(function (step) {
        if (step.done) {
          var out = new Uint8Array(length), at = 0;
          parts.forEach(function (p) { out.set(p, at); at += p.length; });
          return out.buffer;
        }
        parts.push(step.value);
        length += step.value.length;
        got[name] = length;
        shown();
        return pump();
      });
    }
    return pump();
  }
  // The wasm compiles while it streams in, which also lets the browser keep
  // the compiled code for the next visit; a copy of the stream feeds the
  // bar, and is compiled instead where streaming is refused (a server
  // without the wasm type).
  function compiled() {
    return fetched('tarrowin.wasm').then(function (r) {
      var bytes = counted('tarrowin.wasm', r.clone());
      if (!WebAssembly.compileStreaming) return bytes.then(function (b) { return WebAssembly.compile(b); });
      return WebAssembly.compileStreaming(r).catch(function (e) {
        console.warn('Tarrowin: compiling the wasm as it streams failed (' + e + '); compiling it whole');
        return bytes.then(function (b) { return WebAssembly.compile(b); });
      });
    });
  }

  function audioContexts() {
    var out = [];
    if (window.AL && AL.contexts) for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx) out.push(c.audioCtx);
    }
    return out;
  }
  window.twAudioState = function () {
    var c = audioContexts();
    return c.length ? c[0].state : 'none';
  };

  function play(event) {
    // The tap (or Enter) that starts the sound is not also a tap in the game.
    if (event) { event.preventDefault(); event.stopPropagation(); }
    audioContexts().forEach(function (c) { if (c.state !== 'running') c.resume(); });
    tap.style.display = 'none';
    canvas.focus();
    timings.played = performance.now();
  }
  tap.addEventListener('pointerdown', play);
  tap.addEventListener('keydown', function (e) { if (e.key === 'Enter' || e.key === ' ') play(e); });

  var Module = window.Module = {
    arguments: argumentsFrom(location.search),
    canvas: canvas,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    locateFile: function (name) { return fileUrl(name); },
    twFirstFrame: function () {
      timings.firstFrame = performance.now();
      loading.style.display = 'none';
      tap.style.display = 'flex';
      tap.focus();
    },
    onRuntimeInitialized: function () { timings.started = performance.now(); },
    twFailed: function (why) { fail('Tarrowin cannot start on this browser: ' + why + '.'); },
    // The menu's Quit: a window with nothing before it (an installed app, a
    // tab opened for the game) closes; otherwise back to the page before.
    // Either waits for the saves to be in IndexedDB.
    twLeave: function () {
      Module.twSyncSaves(function () {
        window.close();
        setTimeout(function () { if (!window.closed && history.length > 1) history.back(); }, 200);
      });
    },
    twContextLost: function () {
      fail('Restoring the picture…');
      setTimeout(function () { location.reload(); }, 400);
    },
    onAbort: function (what) { fail('Tarrowin stopped: ' + what); },
  };

  // Saves go with the page too (a closed tab, a phone killing the browser).
  window.addEventListener('pagehide', function () { if (Module._tw_save_now) Module._tw_save_now(); });

  // Ask the browser not to clear the saves under storage pressure.
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persisted().then(function (already) {
      if (!already) return navigator.storage.persist();
    }).then(function (granted) { timings.persistent = granted; }, function () {});
  }

  // Offline play: the worker precaches this version's files. A newer
  // version installs beside it and waits; it is applied between runs only:
  // once the player is back on the menu (saves kept first, then the page
  // reloads on the new files), or when no page of this version is open.
  function betweenRuns() {
    if (!Module._tw_status || !timings.firstFrame) return false;
    var s = JSON.parse(UTF8ToString(Module._tw_status()));
    return s.scene === 0 && !s.run;
  }
  function applyWhenBetweenRuns(reg) {
    var applying = false;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (!applying) return;
      // The player was on the menu: the new page opens there too, not on
      // the level the address may name.
      var address = new URL(location.href);
      address.searchParams.delete('level');
      location.replace(address.href);
    });
    setInterval(function () {
      if (applying || !reg.waiting || !navigator.serviceWorker.controller || !betweenRuns()) return;
      applying = true;
      timings.updating = performance.now();
      var waiting = reg.waiting;
      Module._tw_save_now();
      Module.twSyncSaves(function () { waiting.postMessage('apply'); });
    }, 1000);
    // A page left open for days still hears of a new version.
    document.addEventListener('visibilitychange', function () { if (!document.hidden) reg.update().catch(function () {}); });
  }
  if ('serviceWorker' in navigator && location.protocol !== 'file:' && !/[?&]nosw\b/.test(location.search)) {
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      window.twWorker = reg;
      applyWhenBetweenRuns(reg);
    }, function (e) { console.warn('Tarrowin: no offline play: ' + e); });
  }

  if (!window.WebAssembly) return fail('This browser cannot run Tarrowin (no WebAssembly).');
  // The game's own WebGL2 context, made now while the files download: the
  // game's request for it (engine/platform/web/WebPage.cpp, the same
  // attributes) then gets this one at once instead of waiting for a context
  // to start.
  var gl = canvas.getContext('webgl2', {
    alpha: false, depth: true, stencil: false, antialias: false, premultipliedAlpha: false,
    preserveDrawingBuffer: false, powerPreference: 'high-performance', failIfMajorPerformanceCaveat: false,
  });
  if (!gl) return fail('This browser cannot draw Tarrowin (no WebGL2).');
  function cannotLoad(e) {
    fail('Could not load the game (' + (e && e.message || e) + '). Check the connection and reload.');
  }
  // Everything at once: the module's script, its wasm and the data. The
  // script runs once the data is here (it takes the package as it starts).
  var preload = document.createElement('link');
  preload.rel = 'preload';
  preload.as = 'script';
  preload.href = fileUrl('tarrowin.js');
  document.head.appendChild(preload);
  var wasm = compiled();
  wasm.catch(cannotLoad);
  Module.instantiateWasm = function (imports, receive) {
    wasm.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) {
        timings.instantiated = performance.now();
        receive(instance, module);
      });
    }).catch(function (e) { fail('Tarrowin could not start (' + e + ').'); });
    return {};
  };
  fetched('tarrowin.data').then(function (r) { return counted('tarrowin.data', r); }).then(function (data) {
    Module.getPreloadedPackage = function () { return data; };
    timings.downloaded = performance.now();
    var s = document.createElement('script');
    s.src = fileUrl('tarrowin.js');
    s.onerror = function () { fail('Could not load the game. Check the connection and reload.'); };
    document.body.appendChild(s);
    wasm.then(function () { note.textContent = 'Starting…'; }, function () {});
  }, cannotLoad);
})();
