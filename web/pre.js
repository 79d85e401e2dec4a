// Runs inside tarrowin.js before the game starts. In a browser the saves
// folder is IndexedDB-backed (IDBFS) and loaded before main; in node (the
// headless loop's reports) nothing is mounted and nothing persists.
(function () {
  var browser = typeof window === 'object' && typeof indexedDB === 'object';
  Module.preRun = Module.preRun || [];
  if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
  Module.preRun.push(function () {
    if (!browser) return;
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    addRunDependency('tw-saves');
    FS.syncfs(true, function (err) {
      // Unreadable storage (private mode, a full disk) leaves an empty
      // folder: the game starts fresh rather than not at all.
      if (err) console.warn('Tarrowin: could not load the saves from browser storage: ' + err);
      Module.twSavesMounted = true;
      removeRunDependency('tw-saves');
    });
  });

  var syncing = false, again = false;
  Module.twSyncSaves = function (done) {
    if (!Module.twSavesMounted) { if (done) done(); return; }
    if (done) (Module.twSyncWaiters = Module.twSyncWaiters || []).push(done);
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('Tarrowin: could not keep the saves in browser storage: ' + err);
      if (again) { again = false; Module.twSyncSaves(); return; }
      var waiters = Module.twSyncWaiters || [];
      Module.twSyncWaiters = [];
      waiters.forEach(function (w) { w(); });
      Module.twSavesSynced = (Module.twSavesSynced || 0) + 1;
    });
  };
})();
