#include "engine/services/web/WebLinks.h"

#include <emscripten.h>

#include "engine/core/Log.h"

namespace eng::services {
namespace {

// A browser blocking pop-ups (the tap's activation spent) answers with
// nothing; with noopener a tab that did open also answers with nothing, so
// only a thrown error counts as a failure.
EM_JS(int, tw_open_tab, (const char* urlText), {
    var url = UTF8ToString(urlText);
    try {
        window.open(url, '_blank', 'noopener,noreferrer');
        Module.twLastLink = url;
        return 1;
    } catch (e) {
        console.warn('Tarrowin: could not open ' + url + ': ' + e);
        return 0;
    }
});

}  // namespace

bool WebLinks::Launch(const std::string& url) {
    if (tw_open_tab(url.c_str())) return true;
    Log::Warning("Could not open the link in a new tab.");
    return false;
}

}  // namespace eng::services
