#pragma once
// Saves in the browser: the persistent data folder is a folder of
// Emscripten's file system kept in the page's IndexedDB (IDBFS). The page's
// start-up script (web/pre.js) mounts it and loads it before main runs;
// from then on every file the storage module writes or deletes is copied
// back at once, and again whenever the page is hidden.
#include <filesystem>

namespace eng::platform::web {

// The folder the page mounted for the saves ("/save"), or empty when the
// module runs outside a browser (under node for the headless loop), where
// nothing persists.
std::filesystem::path SaveFolder();

// Copies every change under SaveFolder() to IndexedDB (through the storage
// module's change hook). Syncs never overlap: one asked for while another
// runs follows it.
void KeepSavesSynced();
void SyncSavesNow();

}  // namespace eng::platform::web
