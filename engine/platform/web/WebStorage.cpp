/*
 * Links the storage module's change hook to the page's script: a changed path inside the save
 * folder starts a sync, and SaveFolder asks the page whether that folder is mounted.
 */
#include "engine/platform/web/WebStorage.h"

#include <emscripten.h>

#include <string>

#include "engine/storage/Files.h"

namespace eng::platform::web {
namespace {

EM_JS(int, tw_saves_mounted, (), { return Module.twSavesMounted ? 1 : 0; });
EM_JS(void, tw_sync_saves, (), {
    if (Module.twSyncSaves) Module.twSyncSaves();
});

constexpr const char* kFolder = "/save";

void OnChange(const std::filesystem::path& path) {
    const std::string p = path.generic_string();
    // The added slash keeps out siblings: "/save/a" matches, "/saves/a" doesn't.
    if (p.rfind(std::string(kFolder) + "/", 0) == 0) tw_sync_saves();
}

}  // namespace

std::filesystem::path SaveFolder() { return tw_saves_mounted() ? std::filesystem::path(kFolder) : std::filesystem::path(); }

void KeepSavesSynced() { files::SetChangeHook(OnChange); }

void SyncSavesNow() { tw_sync_saves(); }

}  // namespace eng::platform::web
