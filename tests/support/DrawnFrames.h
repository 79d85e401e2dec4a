#pragma once
// For tests that draw the game with the real renderer: a hidden window of
// a given size on the test display with the renderer ready on it, the
// screen's size set, and a data folder whose player has read the help.
// Without a display the test is skipped (failed under scripts/test, which
// asks for one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/storage/DataFolder.h"
#include "tests/support/TempDir.h"

// Mesa's driver modules hold memory LeakSanitizer cannot name (see the
// renderer's tests); leaks of our own code are caught everywhere else.
// Include this header in one source file of a test program only.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace tw_test {

class DrawnFrames {
public:
    // Call from SetUp, then ASSERT_NO_FATAL_FAILURE / check IsSkipped().
    void Open(int width, int height) {
        if (!std::getenv("DISPLAY")) {
            if (std::getenv("TW_REQUIRE_DISPLAY")) FAIL() << "no DISPLAY; scripts/test runs the tests under xvfb-run";
            GTEST_SKIP() << "no DISPLAY to draw on; run under xvfb-run (scripts/test does)";
        }
        eng::platform::WindowSettings s;
        s.width = width;
        s.height = height;
        s.visible = false;
        s.swapInterval = 0;
        std::string error;
        window = eng::platform::Window::Open(s, error);
        ASSERT_TRUE(window) << error;
        ASSERT_TRUE(renderer.Init());
        size = window->FramebufferSize();
        eng::Screen::SetSize(size);
        eng::DataFolder::Set(dir.Path());
        std::ofstream(dir.Path() / "prefs.json") << R"({"tutorialSkipped": 1})";
    }

    TempDir dir;
    std::unique_ptr<eng::platform::Window> window;
    eng::gl::GLRenderer renderer;
    eng::Vec2 size{0, 0};
};

}  // namespace tw_test
