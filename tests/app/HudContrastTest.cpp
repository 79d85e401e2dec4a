// The run's clock and the countdown must read over every ground: in a
// rendered frame of a level, their digits against the plate behind them
// hold a contrast ratio of at least 4.5:1 (the usual bar for text), the
// clock white and red alike, with the frame behind the plate filled by each
// ground palette's top colour in turn, as every level's look tints it. A
// pickup's popup, which has no plate, holds it against its own outline
// through most of its fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameStart.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UIDrawList.h"
#include "engine/render/Screen.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/ScreenCapture.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/DataFolder.h"
#include "game/snake/PlayerController.h"
#include "game/snake/PopupText.h"
#include "game/snake/Timer.h"
#include "game/world/content/ContentData.h"
#include "tests/support/DrawnFrames.h"

namespace {

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const uint8_t* p) {
    return 0.2126 * Linear(p[0] / 255.0) + 0.7152 * Linear(p[1] / 255.0) + 0.0722 * Linear(p[2] / 255.0);
}

// A text without a plate: its outline's darkest pixels against its fill's
// brightest, what lets the glyphs be told apart from whatever is behind.
double ContrastOfGlyphs(const std::vector<uint8_t>& px, int width, eng::Rect r) {
    std::vector<double> l;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x)
            l.push_back(Luminance(&px[(size_t(y) * size_t(width) + size_t(x)) * 4]));
    if (l.size() < 100) return 0;
    std::sort(l.begin(), l.end());
    const double dark = l[l.size() / 50], light = l[l.size() - 1 - l.size() / 50];
    return (light + 0.05) / (dark + 0.05);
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

const eng::Node* Find(eng::SceneGraph& g, const char* path) {
    for (eng::Node* r : g.Roots())
        if (r->name == "Canvas")
            if (eng::Node* n = r->FindChild(path)) return n;
    return nullptr;
}

// Every ground's top colour in every level's look.
std::vector<std::pair<std::string, eng::Color>> GroundTops() {
    const tarrowin::content::Palettes palettes = tarrowin::content::LoadPalettes();
    std::vector<std::pair<std::string, eng::Color>> tops;
    for (const auto& look : palettes.looks)
        for (const auto& ground : palettes.grounds)
            tops.push_back({look.name + " " + ground.name, tarrowin::content::Tinted(ground, look).top});
    return tops;
}

class HudContrast : public ::testing::Test, protected tw_test::DrawnFrames {
protected:
    void SetUp() override {
        Open(360, 640);
        if (IsSkipped() || HasFatalFailure()) return;
        rt = std::make_unique<eng::Runtime>();
        preferences = std::make_unique<tarrowin::app::StoredPreferences>();
        eng::Random::Seed(3);
        tarrowin::app::StartScenes(rt->Scene(), 1);
    }
    void TearDown() override {
        preferences.reset();
        rt.reset();
    }

    // The node's rectangle in framebuffer pixels.
    eng::Rect PixelsOf(const eng::Node* n) const {
        const eng::Canvas* canvas = eng::ui::RootCanvasOf(n);
        const float k = canvas->ScaleFor(size);
        const eng::Rect r = eng::ui::RectOf(n, canvas->SizeFor(size));
        return {r.x * k, r.y * k, r.width * k, r.height * k};
    }
    // Nothing of the world in front of the sky, which takes the ground's colour.
    double ContrastOver(const eng::Color& ground, eng::Rect px, const std::string& name) {
        eng::Camera* camera = eng::Camera::Main();
        if (!camera) return 0;
        camera->farClip = camera->nearClip * 1.01f;
        camera->backgroundColor = ground;
        renderer.Render(size);
        const auto frame = eng::gl::ReadFramebuffer(int(size.x), int(size.y));
        const double contrast = ContrastInside(frame, int(size.x), px);
        if (contrast < 4.5) eng::gl::WritePNG(dir.Path() / (name + ".png"), int(size.x), int(size.y), frame);
        return contrast;
    }

    std::unique_ptr<eng::Runtime> rt;
    std::unique_ptr<tarrowin::app::StoredPreferences> preferences;
};

TEST_F(HudContrast, TheClockReadsOnItsPlateOverEveryGroundPalette) {
    for (int i = 0; i < 60 * 14; ++i) rt->Tick(1.0f / 60.0f);  // past the loading pass and the countdown
    tarrowin::Timer* timer = tarrowin::Timer::Instance.Get();
    ASSERT_TRUE(timer);
    const eng::Node* plate = Find(rt->Scene(), "Clock Plate");
    ASSERT_TRUE(plate);
    const eng::Rect px = PixelsOf(plate);
    double worst = 100;
    for (const auto& [name, top] : GroundTops()) {
        for (float left : {40.0f, 4.0f}) {  // white, then red
            SCOPED_TRACE(name + (left < 6 ? " red" : " white"));
            timer->timeLeft = left;
            rt->Tick(1.0f / 60.0f);
            const double contrast = ContrastOver(top, px, name);
            EXPECT_GE(contrast, 4.5);
            worst = std::min(worst, contrast);
        }
    }
    std::printf("the clock's lowest contrast over %zu grounds: %.2f:1\n", GroundTops().size(), worst);
}

TEST_F(HudContrast, TheCountdownReadsOnItsPlateOverEveryGroundPalette) {
    // Into the count, once the cover over the world has faded and a digit shows.
    const eng::Node* plate = nullptr;
    const eng::UIText* count = nullptr;
    for (int i = 0; i < 60 * 14 && !count; ++i) {
        rt->Tick(1.0f / 60.0f);
        plate = Find(rt->Scene(), "Countdown/Count Plate");
        const eng::Node* text = Find(rt->Scene(), "Countdown/Count");
        const eng::Node* cover = Find(rt->Scene(), "Cover");
        const auto* t = text ? text->GetComponent<eng::UIText>() : nullptr;
        const auto* c = cover ? cover->GetComponent<eng::UIImage>() : nullptr;
        const auto* p = plate ? plate->GetComponent<eng::UIImage>() : nullptr;
        if (t && c && p && p->enabled && c->color.w < 0.02f && t->color.w > 0.9f && t->text == "2") count = t;
    }
    ASSERT_TRUE(count) << "the count should show \"2\" on its plate over the uncovered world";
    const eng::Rect px = PixelsOf(plate);
    double worst = 100;
    for (const auto& [name, top] : GroundTops()) {
        SCOPED_TRACE(name);
        const double contrast = ContrastOver(top, px, "count " + name);
        EXPECT_GE(contrast, 4.5);
        worst = std::min(worst, contrast);
    }
    std::printf("the countdown's lowest contrast over %zu grounds: %.2f:1\n", GroundTops().size(), worst);
}

TEST_F(HudContrast, APickupsPopupReadsOverEveryGroundUntilItsLastMoments) {
    for (int i = 0; i < 60 * 14; ++i) rt->Tick(1.0f / 60.0f);
    auto* player = rt->Scene().FindObjectOfType<tarrowin::PlayerController>();
    ASSERT_TRUE(player);
    eng::Node* popup = player->SpawnPopup(nullptr);
    ASSERT_TRUE(popup);
    popup->GetComponent<tarrowin::PopupText>()->Init("+5s");
    rt->Tick(1.0f / 60.0f);
    auto* text = popup->GetComponent<eng::TextMesh>();
    ASSERT_TRUE(text);
    // Only the sky behind it, in the ground's colour: the world is hidden.
    std::vector<eng::MeshRenderer*> meshes;
    rt->Scene().FindObjectsOfType(meshes);
    for (auto* m : meshes) m->enabled = false;
    std::vector<eng::TrailRenderer*> trails;
    rt->Scene().FindObjectsOfType(trails);
    for (auto* t : trails) t->enabled = false;
    // Where its glyphs land, as the renderer faces them to the camera.
    eng::Camera* camera = eng::Camera::Main();
    ASSERT_TRUE(camera);
    std::vector<eng::GlyphQuad> glyphs;
    eng::BuildTextMeshQuads(*text, glyphs);
    ASSERT_FALSE(glyphs.empty());
    const eng::Mat4& m = popup->LocalToWorld();
    const eng::Vec3 origin(m[3]);
    const eng::Vec3 right = camera->GetNode()->Right() * glm::length(eng::Vec3(m[0]));
    const eng::Vec3 up = camera->GetNode()->Up() * glm::length(eng::Vec3(m[1]));
    eng::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const eng::GlyphQuad& g : glyphs)
        for (eng::Vec2 c : {g.position.Min(), g.position.Max()}) {
            const eng::Vec3 p = camera->WorldToScreenPoint(origin + right * c.x + up * c.y, size);
            lo = glm::min(lo, eng::Vec2(p.x, p.y));
            hi = glm::max(hi, eng::Vec2(p.x, p.y));
        }
    lo = glm::max(lo - 3.0f, eng::Vec2(0, 0));
    hi = glm::min(hi + 3.0f, size - 1.0f);
    ASSERT_GT(hi.x - lo.x, 10.0f) << "the popup shows on the screen";
    const eng::Rect box{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    const eng::Color colour = text->color;
    // The fade runs the text's alpha from 1 to 0: until three quarters of
    // its life it holds the text bar, and it still reads near its end.
    double worst = 100;
    for (const auto& [alpha, least] : {std::pair{1.0f, 4.5}, {0.5f, 4.5}, {0.25f, 4.5}, {0.15f, 3.0}}) {
        text->color = {colour.x, colour.y, colour.z, alpha};
        for (const auto& [name, top] : GroundTops()) {
            SCOPED_TRACE(name + " at alpha " + std::to_string(alpha));
            camera->backgroundColor = top;
            renderer.Render(size);
            const auto frame = eng::gl::ReadFramebuffer(int(size.x), int(size.y));
            const double contrast = ContrastOfGlyphs(frame, int(size.x), box);
            EXPECT_GE(contrast, least);
            if (contrast < least) eng::gl::WritePNG(dir.Path() / ("popup " + name + ".png"), int(size.x), int(size.y), frame);
            if (alpha == 0.25f) worst = std::min(worst, contrast);
        }
    }
    std::printf("the popup's lowest contrast three quarters through its fade: %.2f:1\n", worst);
}

}  // namespace
