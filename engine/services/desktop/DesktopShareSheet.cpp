/*
 * Runs the local share first and adds the desktop steps only if it succeeds; a viewer that fails
 * to start is logged, and the share still counts as done.
 */
#include "engine/services/desktop/DesktopShareSheet.h"

#include "engine/core/Log.h"
#include "engine/services/desktop/Spawn.h"

namespace eng::services {

bool DesktopShareSheet::Share(const eng::ShareRequest& request) {
    if (!local_.Share(request)) return false;
    if (clipboard_ && !request.text.empty()) clipboard_(request.text);
    if (!viewer_.empty() && !local_.LastPicture().empty()) {
        std::string error;
        if (!SpawnDetached(viewer_, local_.LastPicture().string(), error))
            Log::Warning("Could not show the shared picture: ", error, ".");
    }
    return true;
}

}  // namespace eng::services
