// The run's clock must read over every ground: in a rendered frame of a
// level, its digits against the plate behind them hold a contrast ratio of
// at least 4.5:1 (the usual bar for text), white and red alike, with the
// frame behind the plate filled by each ground palette's top colour in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "app/GameStart.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Screen.h"
#include "engine/render/UIRect.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/ScreenCapture.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/DataFolder.h"
#include "game/snake/Timer.h"
#include "game/world/content/ContentData.h"
#include "tests/support/TempDir.h"

// Mesa's driver modules hold memory LeakSanitizer cannot name (see the
// renderer's tests); leaks of our own code are caught everywhere else.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const uint8_t* p) {
    return 0.2126 * Linear(p[0] / 255.0) + 0.7152 * Linear(p[1] / 255.0) + 0.0722 * Linear(p[2] / 255.0);
}

// The plate is what most of its rectangle shows; the digits are its
// brightest pixels (their solid middles, not the anti-aliased edges).
double ContrastInside(const std::vector<uint8_t>& px, int width, eng::Rect r) {
    std::vector<double> l;
    for (int y = int(r.y) + 2; y < int(r.y + r.height) - 2; ++y)
        for (int x = int(r.x) + 2; x < int(r.x + r.width) - 2; ++x)
            l.push_back(Luminance(&px[(size_t(y) * size_t(width) + size_t(x)) * 4]));
    if (l.size() < 100) return 0;
    std::sort(l.begin(), l.end());
    const double plate = l[l.size() / 2];
    const double text = l[l.size() - 1 - l.size() / 50];
    return (std::max(plate, text) + 0.05) / (std::min(plate, text) + 0.05);
}

const eng::Node* Plate(eng::SceneGraph& g) {
    for (eng::Node* r : g.Roots())
        if (r->name == "Canvas")
            if (eng::Node* n = r->FindChild("Clock Plate")) return n;
    return nullptr;
}

TEST(HudContrast, TheClockReadsOnItsPlateOverEveryGroundPalette) {
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("TW_REQUIRE_DISPLAY")) FAIL() << "no DISPLAY; scripts/test runs the tests under xvfb-run";
        GTEST_SKIP() << "no DISPLAY to draw on; run under xvfb-run (scripts/test does)";
    }
    tw_test::TempDir dir;
    eng::platform::WindowSettings s;
    s.width = 360;
    s.height = 640;
    s.visible = false;
    s.swapInterval = 0;
    std::string error;
    std::unique_ptr<eng::platform::Window> window = eng::platform::Window::Open(s, error);
    ASSERT_TRUE(window) << error;
    eng::gl::GLRenderer renderer;
    ASSERT_TRUE(renderer.Init());
    const eng::Vec2 size = window->FramebufferSize();
    eng::Screen::SetSize(size);
    eng::DataFolder::Set(dir.Path());
    std::ofstream(dir.Path() / "prefs.json") << R"({"tutorialSkipped": 1})";

    eng::Runtime rt;
    tarrowin::app::StoredPreferences preferences;
    eng::Random::Seed(3);
    tarrowin::app::StartScenes(rt.Scene(), 1);
    for (int i = 0; i < 60 * 14; ++i) rt.Tick(1.0f / 60.0f);  // past the loading pass and the countdown
    tarrowin::Timer* timer = tarrowin::Timer::Instance.Get();
    ASSERT_TRUE(timer);
    timer->timeLeft = 1000;  // the run goes on while the frames are taken
    const eng::Node* plate = Plate(rt.Scene());
    ASSERT_TRUE(plate);
    const eng::Canvas* canvas = eng::ui::RootCanvasOf(plate);
    const float k = canvas->ScaleFor(size);
    const eng::Rect r = eng::ui::RectOf(plate, canvas->SizeFor(size));
    const eng::Rect px{r.x * k, r.y * k, r.width * k, r.height * k};

    // Nothing of the world in front of the sky, which takes each ground's colour.
    eng::Camera* camera = eng::Camera::Main();
    ASSERT_TRUE(camera);
    camera->farClip = camera->nearClip * 1.01f;
    const tarrowin::content::Palettes palettes = tarrowin::content::LoadPalettes();
    ASSERT_FALSE(palettes.grounds.empty());
    for (const auto& ground : palettes.grounds) {
        for (float left : {40.0f, 4.0f}) {  // white, then red
            SCOPED_TRACE(ground.name + (left < 6 ? " red" : " white"));
            camera->backgroundColor = ground.top;
            timer->timeLeft = left;
            rt.Tick(1.0f / 60.0f);
            renderer.Render(size);
            const auto frame = eng::gl::ReadFramebuffer(int(size.x), int(size.y));
            const double contrast = ContrastInside(frame, int(size.x), px);
            EXPECT_GE(contrast, 4.5);
            std::printf("%s, %s: %.2f:1\n", ground.name.c_str(), left < 6 ? "red" : "white", contrast);
            if (contrast < 4.5) eng::gl::WritePNG(dir.Path() / (ground.name + ".png"), int(size.x), int(size.y), frame);
        }
    }
}

}  // namespace
