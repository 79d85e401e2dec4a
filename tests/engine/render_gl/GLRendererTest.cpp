// The GL ES backend drawing into a hidden window on the test display (the
// test script runs everything under a virtual X screen).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <stb/stb_image.h>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/ScreenCapture.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"
#include "tests/support/TempDir.h"

using namespace eng;

// Mesa unloads driver modules that still hold memory; LeakSanitizer can only
// name them "unknown module", so it cannot be told which leaks are Mesa's.
// Leaks of our own code are caught by every other test executable.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// The size asked for; the tests measure with the framebuffer size the window reports.
constexpr int kW = 160, kH = 120;

struct Pixel {
    int r, g, b;
};

// Opens a hidden window with a renderer and an empty scene for each test. A test builds its nodes,
// calls Draw for the pixels of one rendered frame, then checks colours through At or Count and
// draw counts through the renderer's Stats.
class GLRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            // A run that demands a display must not pass by skipping, so there a missing one fails
            // the test instead.
            if (std::getenv("TW_REQUIRE_DISPLAY")) FAIL() << "no DISPLAY; scripts/test runs the tests under xvfb-run";
            GTEST_SKIP() << "no DISPLAY to draw on; run under xvfb-run (scripts/test does)";
        }
        platform::WindowSettings s;
        s.width = kW;
        s.height = kH;
        s.visible = false;
        s.swapInterval = 0;
        std::string error;
        window = platform::Window::Open(s, error);
        // A fatal failure in SetUp ends it and keeps the test body from running, so the renderer
        // is never initialised without a window.
        ASSERT_TRUE(window) << error;
        size = window->FramebufferSize();
        ASSERT_TRUE(renderer.Init());
        // Lighting is shared by the whole process, and one test below pulls the fog close; without
        // the reset its settings would reach later tests.
        Lighting::Reset();
    }

    // The view direction is the negated position, so the camera looks straight at the world's
    // origin from 8 units back and 3 up. The background (0.2, 0.4, 0.8) is (51, 102, 204) in
    // bytes, the sky colour that the tests compare with.
    Camera* MakeCamera(Rect viewport = {0, 0, 1, 1}) {
        Node* cam = scene.CreateNode("Camera");
        cam->tag = Camera::kMainTag;
        cam->SetPositionAndRotation({0, 3, -8}, math::LookRotation(Vec3(0, -3, 8)));
        return cam->AddComponentWith<Camera>([&](Camera& c) {
            c.backgroundColor = {0.2f, 0.4f, 0.8f, 1};
            c.viewport = viewport;
        });
    }

    Node* MakeBox(const char* name, Vec3 position, Vec3 size, Color color, MaterialRef material = nullptr) {
        // Each box without a given material gets its own, so two such boxes cannot share a draw
        // call; tests that count draws depend on this.
        if (!material) material = std::make_shared<Material>("Opaque");
        Node* n = scene.CreateNode(name);
        n->SetPosition(position);
        n->AddComponent<MeshRenderer>(mesh::Box(size, color), material);
        return n;
    }

    std::vector<uint8_t> Draw() {
        renderer.Render(size);
        return gl::ReadFramebuffer(int(size.x), int(size.y));
    }
    // Row 0 is the bottom of the picture, with four bytes per pixel. In a framebuffer 160 wide,
    // (1, 2) starts at byte (2 * 160 + 1) * 4 = 1284. The caller keeps x and y inside the
    // framebuffer.
    Pixel At(const std::vector<uint8_t>& px, int x, int y) const {
        const size_t i = (size_t(y) * size_t(size.x) + size_t(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    // Pixels whose colour is within `tolerance` of `c` on each channel.
    int Count(const std::vector<uint8_t>& px, Pixel c, int tolerance = 24) const {
        // Alpha is not compared.
        int n = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            if (std::abs(px[i] - c.r) <= tolerance && std::abs(px[i + 1] - c.g) <= tolerance &&
                std::abs(px[i + 2] - c.b) <= tolerance)
                ++n;
        return n;
    }

    SceneGraph scene;
    // Members are destroyed in reverse order, so the renderer goes before the window it draws
    // into; keep it declared after the window.
    std::unique_ptr<platform::Window> window;
    gl::GLRenderer renderer;
    Vec2 size{0, 0};
};

// Leaves room for shading: the red block is about (230, 26, 26) unlit, and light may darken it
// without failing the test.
bool Reddish(Pixel p) { return p.r > 120 && p.g < 70 && p.b < 70; }

TEST_F(GLRendererTest, DrawsSkyGroundAndObjectsOnlyInsideTheCameraViewport) {
    // The middle half in both directions: in a 160 x 120 framebuffer, columns 40 to 119 and rows
    // 30 to 89.
    MakeCamera({0.25f, 0.25f, 0.5f, 0.5f});
    MakeBox("Ground", {0, -0.5f, 4}, {30, 1, 30}, {0.2f, 0.7f, 0.2f, 1});
    MakeBox("Block", {0, 0.5f, 0}, {1.5f, 1, 1.5f}, {0.9f, 0.1f, 0.1f, 1});
    const auto px = Draw();
    const int w = int(size.x), h = int(size.y);
    // Outside the viewport: the frame's black clear, untouched.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= w / 4 && x < w * 3 / 4 && y >= h / 4 && y < h * 3 / 4;
            if (inside) continue;
            const Pixel p = At(px, x, y);
            // Channels are never negative, so a sum of 0 means that all three are 0. The assert
            // stops at the first stray pixel instead of reporting thousands.
            ASSERT_EQ(p.r + p.g + p.b, 0) << "drawn outside the viewport at " << x << "," << y;
        }
    // Inside: sky at the top, lit ground below, the red block in the middle.
    const Pixel top = At(px, w / 2, h * 3 / 4 - 2);
    EXPECT_NEAR(top.b, 204, 3);
    // Compares two channels of one pixel, since lighting changes how bright the ground is but
    // should leave it greener than red.
    EXPECT_GT(At(px, w / 2, h / 4 + 2).g, At(px, w / 2, h / 4 + 2).r);
    EXPECT_TRUE(Reddish(At(px, w / 2, h / 2 - 2)));
    EXPECT_EQ(renderer.Stats().drawCalls, 2);  // one per mesh and material
}

TEST_F(GLRendererTest, OneInstancedDrawPerMeshAndMaterialWithCopiesOutOfViewCulled) {
    MakeCamera();
    auto material = std::make_shared<Material>("Shared");
    // Mesh and material are both shared between the copies; a new one per node would break the
    // single draw call.
    MeshRef cube = mesh::Cube({0.8f, 0.8f, 0.2f, 1});
    for (int i = 0; i < 50; ++i) {
        Node* n = scene.CreateNode("Copy");
        // Ten columns from x = -5 to 4 and five rows from z = 0 to 8, where the integer division i
        // / 10 picks the row.
        n->SetPosition({float(i % 10) - 5, 0, float(i / 10) * 2});
        n->AddComponent<MeshRenderer>(cube, material);
    }
    for (int i = 0; i < 5; ++i) {  // behind the camera
        Node* n = scene.CreateNode("Behind");
        // The camera stands at z = -8 and looks towards positive z, so -20 and beyond lies at its
        // back.
        n->SetPosition({0, 3, -20.0f - i});
        n->AddComponent<MeshRenderer>(cube, material);
    }
    Draw();
    EXPECT_EQ(renderer.Stats().drawCalls, 1);
    // Only copies that survive culling count as instances: 50 of the 55.
    EXPECT_EQ(renderer.Stats().instances, 50);
    EXPECT_EQ(renderer.Stats().culled, 5);
}

TEST_F(GLRendererTest, TransparentCopiesBlendFarToNearAndFogFadesIntoTheSky) {
    MakeCamera();
    auto glass = std::make_shared<Material>("Glass");
    glass->SetTransparent(true);
    // Made near first, so only sorting puts the far one underneath.
    MakeBox("Near", {0, 2, -3}, {6, 6, 0.1f}, {1, 0, 0, 0.5f}, glass);
    // Fully opaque on purpose: blended after the red pane it would replace it, and the red check
    // on the middle pixel would fail.
    MakeBox("Far", {0, 2, 0}, {6, 6, 0.1f}, {0, 0, 1, 1.0f}, glass);
    auto px = Draw();
    const Pixel mid = At(px, int(size.x) / 2, int(size.y) / 2);
    EXPECT_GT(mid.r, 60);  // the near red over the far blue, not hidden behind it
    EXPECT_GT(mid.b, 60);

    Lighting::Current().fogStart = 1;
    // The panes are roughly 5 and 8 units away from the camera, well past an end of 2.
    Lighting::Current().fogEnd = 2;  // everything is beyond the fog
    px = Draw();
    // Full fog must give exactly the background colour, so each pixel of the framebuffer has to
    // match the sky within 2.
    EXPECT_EQ(Count(px, {51, 102, 204}, 2), int(size.x * size.y));
}

TEST_F(GLRendererTest, WaterMovesOnRealTimeAsOneDrawThoughOtherTransparentThingsStandAmongIt) {
    // Nothing hands this clock to the renderer, yet its time moves the water, so it has to stay
    // alive through the Draw calls.
    FrameClock clock;
    MakeCamera();
    MakeBox("Ground", {0, -1.5f, 4}, {30, 1, 30}, {0.3f, 0.6f, 0.25f, 1});
    auto water = std::make_shared<Material>("Water");
    // A queue of its own keeps the water's 104 cells (8 rows of 13) together, apart from the panes
    // that are sorted by depth.
    water->renderQueue = kQueueSurface;
    water->SetFloat("_Waves", 0.3f);
    water->SetFloat("_WaterLevel", 0.1f);
    auto glass = std::make_shared<Material>("Glass");
    glass->SetTransparent(true);
    MeshRef cell = mesh::Box({1, 0.2f, 1}, {0.2f, 0.5f, 0.8f, 0.8f});
    MeshRef pane = mesh::Box({0.3f, 0.3f, 0.3f}, {1, 1, 1, 0.5f});
    for (int z = 0; z < 8; ++z) {
        for (int x = -6; x <= 6; ++x) {
            Node* n = scene.CreateNode("Water");
            n->SetPosition({float(x), 0, float(z)});
            n->AddComponent<MeshRenderer>(cell, water);
        }
        // Between the rows of water in depth: sorted with it, it would cut
        // the water into a run per row.
        Node* p = scene.CreateNode("Pane");
        p->SetPosition({float(z % 3) - 1, 1.2f, float(z) + 0.5f});
        p->AddComponent<MeshRenderer>(pane, glass);
    }
    clock.unscaledTime = 0;
    const auto before = Draw();
    EXPECT_EQ(renderer.Stats().drawCalls, 3);  // ground, all the water, the panes
    // Also the baseline for the comparison below: with the scene unchanged, a later difference can
    // only come from the clock.
    EXPECT_EQ(Draw(), before);                 // no time passed: the same picture

    clock.unscaledTime = 1.3f;
    // With the scaled time stopped, only unscaledTime can be what moves the surface.
    clock.timeScale = 0;  // frozen game: the water moves all the same
    const auto after = Draw();
    EXPECT_EQ(renderer.Stats().drawCalls, 3);
    int changed = 0;
    // Adds up the red and blue shifts and ignores sums up to 6, so rounding noise is not taken for
    // motion. More than a twentieth of the picture must change, 960 pixels at 160 x 120.
    for (size_t i = 0; i + 3 < before.size(); i += 4)
        if (std::abs(int(before[i]) - int(after[i])) + std::abs(int(before[i + 2]) - int(after[i + 2])) > 6) ++changed;
    EXPECT_GT(changed, int(size.x * size.y) / 20) << "the surface stood still";
}

TEST_F(GLRendererTest, TheSameSceneGivesTheSamePictureAndTheCaptureHoldsIt) {
    MakeCamera();
    MakeBox("Ground", {0, -0.5f, 4}, {30, 1, 30}, {0.3f, 0.6f, 0.25f, 1});
    MakeBox("Block", {1, 0.5f, 1}, {1, 1, 1}, {0.9f, 0.5f, 0.1f, 1});
    const auto first = Draw();
    const auto second = Draw();
    EXPECT_EQ(first, second);

    tw_test::TempDir dir;
    const std::filesystem::path file = dir.Path() / "shot.png";
    ASSERT_TRUE(renderer.Capture(file));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels fixes the step at 4 bytes per pixel whatever the file itself stores; n
    // only reports the file's own count.
    stbi_uc* png = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(png);
    ASSERT_EQ(w, int(size.x));
    ASSERT_EQ(h, int(size.y));
    // The file is top-down; the framebuffer bottom-up.
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 5) {
            // Flips the row: framebuffer row 0 is the file's last row, h - 1.
            const uint8_t* p = png + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
            const Pixel q = At(second, x, y);
            ASSERT_EQ(int(p[0]), q.r);
            ASSERT_EQ(int(p[1]), q.g);
            ASSERT_EQ(int(p[2]), q.b);
        }
    stbi_image_free(png);
}

TEST_F(GLRendererTest, CanvasImagesCoverTheWorldAndScreenGroupsFadeThem) {
    MakeCamera();
    Node* canvas = scene.CreateNode("Canvas");
    // Equal to the requested window size, so one canvas unit covers one pixel.
    canvas->AddComponentWith<Canvas>([](Canvas& c) { c.referenceResolution = {160, 120}; });
    canvas->AddComponent<UIRect>();
    Node* left = scene.CreateNode("Left", canvas);
    left->AddComponentWith<UIRect>([](UIRect& r) {
        // With no extra size the image fills exactly the span between its anchors, here the left
        // half.
        r.SetAnchors({0, 0}, {0.5f, 1});
        r.sizeDelta = {0, 0};
    });
    left->AddComponent<UIImage>()->color = {1, 1, 0, 1};
    Node* right = scene.CreateNode("Right", canvas);
    right->AddComponentWith<UIRect>([](UIRect& r) {
        r.SetAnchors({0.5f, 0}, {1, 1});
        r.sizeDelta = {0, 0};
    });
    right->AddComponent<UIImage>()->color = {1, 1, 1, 1};
    right->AddComponent<ScreenGroup>()->opacity = 0.5f;
    const auto px = Draw();
    const Pixel l = At(px, int(size.x) / 4, int(size.y) / 2);
    // Exact values are expected because the opaque image must hide the sky and take no shading
    // from the scene's light.
    EXPECT_EQ(l.r, 255);
    EXPECT_EQ(l.g, 255);
    EXPECT_EQ(l.b, 0);
    // Half white over the sky.
    const Pixel r = At(px, int(size.x) * 3 / 4, int(size.y) - 2);
    // Half of each colour: red (51 + 255) / 2 = 153 and blue (204 + 255) / 2 = 229.
    EXPECT_NEAR(r.r, (51 + 255) / 2, 3);
    EXPECT_NEAR(r.b, (204 + 255) / 2, 3);
}

TEST_F(GLRendererTest, WorldTextFacesTheCameraInItsColour) {
    MakeCamera();
    Node* popup = scene.CreateNode("Popup");
    popup->SetPosition({0, 2, 0});
    popup->SetRotation(math::TurnY(180));  // turned away: it must still read
    popup->AddComponentWith<TextMesh>([](TextMesh& t) {
        t.text = "+5s";
        t.color = {1, 0.9f, 0, 1};
        t.characterSize = 2.5f;
    });
    const auto px = Draw();
    // The wide tolerance takes in glyph edges partly blended with the sky, while the sky itself is
    // much too blue to match.
    const int yellow = Count(px, {255, 230, 0}, 40);
    EXPECT_GT(yellow, 100);
    popup->GetComponent<TextMesh>()->color.w = 0;  // faded out
    // The same text at alpha 0 leaves no yellow at all, which also shows that the pixels counted
    // above came from it.
    EXPECT_EQ(Count(Draw(), {255, 230, 0}, 40), 0);
}

TEST_F(GLRendererTest, TrailsDrawARibbonThroughTheirPointsFadingToTheOldest) {
    MakeCamera();
    auto* trail = scene.CreateNode("Trail")->AddComponent<TrailRenderer>();
    trail->startColor = {1, 0, 0, 1};
    trail->endColor = {1, 0, 0, 0};
    trail->startWidth = trail->endWidth = 1.0f;
    // Points are added from left to right, so the newest, with the start colour, is on the right
    // and the oldest, fading to clear, on the left.
    for (int i = 0; i < 8; ++i) trail->AddPosition({-3.5f + float(i), 1.5f, 0});
    const auto px = Draw();
    const int w = int(size.x), h = int(size.y);
    int newest = 0, oldest = 0;  // strongly red pixels in the right and the left third
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel p = At(px, x, y);
            // Red at alpha a over the sky gives about 51 + 204a, so a red of 200 needs an alpha
            // near 0.73. The faded left part of the ribbon stays below that.
            if (p.r < 200 || p.g > 60 || p.b > 90) continue;
            if (x > w * 2 / 3) ++newest;
            if (x < w / 3) ++oldest;
        }
    EXPECT_GT(newest, 50);
    EXPECT_EQ(oldest, 0);
    EXPECT_GE(renderer.Stats().drawCalls, 1);
}

TEST_F(GLRendererTest, PreviewMaterialBlendsItsTwoPicturesAndGreysThem) {
    MakeCamera();
    Node* canvas = scene.CreateNode("Canvas");
    canvas->AddComponentWith<Canvas>([](Canvas& c) { c.referenceResolution = {160, 120}; });
    canvas->AddComponent<UIRect>();
    Node* preview = scene.CreateNode("Preview", canvas);
    preview->AddComponentWith<UIRect>([](UIRect& r) {
        r.SetAnchors({0, 0}, {1, 1});
        r.sizeDelta = {0, 0};
    });
    auto material = std::make_shared<Material>("Preview");
    // Solid pictures make the sampled point unimportant: the middle pixel shows the pure colour of
    // whichever picture is blended in.
    material->SetTexture("_CurrentTexture", Texture::Solid("current", 4, 4, {1, 0, 0, 1}));
    material->SetTexture("_TransitionTexture", Texture::Solid("next", 4, 4, {0, 0, 1, 1}));
    preview->AddComponent<UIImage>()->material = material;
    const int w = int(size.x), h = int(size.y);

    // 0 shows the current picture alone and 1 the transition picture alone.
    material->SetFloat("_TransitionSlider", 0);
    Pixel p = At(Draw(), w / 2, h / 2);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.b, 0);
    material->SetFloat("_TransitionSlider", 1);
    p = At(Draw(), w / 2, h / 2);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.b, 255);
    // The transition is still at 1, so it is the blue picture that turns grey here.
    material->SetFloat("_GrayScaleSlider", 0);  // the colour not yet brought in
    p = At(Draw(), w / 2, h / 2);
    EXPECT_NEAR(p.r, p.b, 2);
    EXPECT_NEAR(p.g, p.b, 2);
    // Blue's usual luminance weight is 0.114, and 0.114 * 255 is about 29.
    EXPECT_NEAR(p.b, 29, 3);  // the luminance of pure blue
}

}  // namespace
