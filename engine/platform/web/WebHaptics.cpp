#include "engine/platform/web/WebHaptics.h"

#include <emscripten.h>

namespace {
// Some browsers throw when the page has not been touched yet; a lost pulse is
// nothing to report.
EM_JS(void, tw_web_vibrate, (int ms), {
    try {
        if (navigator.vibrate) navigator.vibrate(ms);
    } catch (e) {
    }
});
}  // namespace

namespace eng::platform::web {

void WebHaptics::Vibrate(int milliseconds) {
    if (milliseconds > 0) tw_web_vibrate(milliseconds);
}

}  // namespace eng::platform::web
