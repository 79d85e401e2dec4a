/*
 * Hands the link to SpawnDetached as the sole argument; true means the program started, not that
 * the link opened.
 */
#include "engine/services/desktop/XdgOpenLinks.h"

#include "engine/core/Log.h"
#include "engine/services/desktop/Spawn.h"

namespace eng::services {

bool XdgOpenLinks::Launch(const std::string& url) {
    std::string error;
    if (SpawnDetached(program_, url, error)) return true;
    Log::Warning("Could not open the link: ", error, ".");
    return false;
}

}  // namespace eng::services
