/*
 * Runs the frame callback repeatedly, blocking natively and handing it to Emscripten in the
 * browser.
 */
#include "engine/platform/MainLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng::platform {

#ifdef __EMSCRIPTEN__
namespace {
// Global because the page still calls the frame after RunMainLoop returns, and the captureless
// lambda cannot carry it.
std::function<bool()> g_frame;
}

void RunMainLoop(std::function<bool()> frame) {
    g_frame = std::move(frame);
    emscripten_set_main_loop([] {
        if (!g_frame()) emscripten_cancel_main_loop();
    }, 0, false);
}
#else
void RunMainLoop(std::function<bool()> frame) {
    while (frame()) {
    }
}
#endif

}  // namespace eng::platform
