// Every screen at every window shape keeps its texts and controls inside
// the window and clear of each other, read from the laid-out rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loop/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIRect.h"
#include "engine/render/UISlider.h"
#include "engine/render/UIText.h"
#include "engine/scene/SceneGraph.h"
#include "engine/services/HouseAdvertising.h"
#include "engine/storage/KeyValueStore.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/PauseOverlay.h"
#include "game/scenes/Scenes.h"
#include "game/services/ServicesConfig.h"
#include "game/snake/GameManager.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

namespace {

// One thing on screen to be checked. The node is borrowed from the scene and serves to tell
// parents from children and to name the element in a failure, so it must not be used after the
// scene is reloaded.
struct Element {
    const eng::Node* node;
    eng::Rect rect;  // screen pixels
};

// Decides what takes part in the checks: enabled texts with something in them, enabled buttons and
// sliders, and two kinds of picture known by name. Plain containers are left out, since they are
// meant to lie under other things.
bool Matters(const eng::Node* n) {
    if (const auto* t = n->GetComponent<eng::UIText>(); t && t->enabled && !t->text.empty()) return true;
    if (const auto* b = n->GetComponent<eng::UIButton>(); b && b->enabled) return true;
    if (const auto* s = n->GetComponent<eng::UISlider>(); s && s->enabled) return true;
    return n->name == "Preview" || n->name == "Icon";
}

// Gathers the showing elements below and including `n`, parents before children. A node that is
// inactive or fully transparent ends the walk there, so its whole subtree is left out.
void Collect(const eng::Node* n, eng::Vec2 screen, std::vector<Element>& out) {
    if (!n->ActiveSelf() || !(eng::ScreenGroup::EffectiveOpacity(n) > 0.0f)) return;
    if (Matters(n)) {
        const eng::Canvas* c = eng::ui::RootCanvasOf(n);
        // Layout is worked out in canvas units and the checks in pixels, hence the scale on all
        // four numbers: at a scale of 0.5, a button at x 100 and 300 wide covers pixels 50 to 200.
        const float k = c->ScaleFor(screen);
        const eng::Rect r = eng::ui::RectOf(n, c->SizeFor(screen));
        out.push_back({n, {r.x * k, r.y * k, r.width * k, r.height * k}});
    }
    for (const eng::Node* child : n->Children()) Collect(child, screen, out);
}

// The walk starts at the parent, so a node is not above itself.
bool Above(const eng::Node* a, const eng::Node* b) {
    for (const eng::Node* p = b->Parent(); p; p = p->Parent())
        if (p == a) return true;
    return false;
}

std::string Path(const eng::Node* n) {
    std::string s = n->name;
    for (const eng::Node* p = n->Parent(); p; p = p->Parent()) s = p->name + "/" + s;
    return s;
}

// Everything under `root` (a screen, a dialogue) that shows, with what
// `also` shows beside it (the banner over the menu's screens).
void Check(const eng::Node* root, eng::Vec2 screen, const std::string& what, const eng::Node* also = nullptr) {
    std::vector<Element> e;
    Collect(root, screen, e);
    if (also) Collect(also, screen, e);
    // With nothing collected the loops below would pass without checking anything. A failure here
    // leaves only this helper; the test goes on to its next check.
    ASSERT_FALSE(e.empty()) << what;
    // Half a pixel of tolerance for float rounding, so edges that merely touch do not count as an
    // overlap.
    const float slack = 0.5f;
    for (const Element& a : e) {
        EXPECT_TRUE(a.rect.x >= -slack && a.rect.y >= -slack && a.rect.x + a.rect.width <= screen.x + slack &&
                    a.rect.y + a.rect.height <= screen.y + slack)
            << what << ": " << Path(a.node) << " leaves the window";
    }
    for (size_t i = 0; i < e.size(); ++i)
        for (size_t j = i + 1; j < e.size(); ++j) {
            const Element &a = e[i], &b = e[j];
            // A button's label lies on the button by design, so a node is not compared with its
            // own ancestors.
            if (Above(a.node, b.node) || Above(b.node, a.node)) continue;
            // The nearer right edge less the further left edge: spans 10 to 50 and 40 to 90 share
            // 10, while 10 to 50 and 60 to 90 give -10, a gap. The rectangles overlap only if both
            // width and height are positive beyond the slack.
            const float w = std::min(a.rect.x + a.rect.width, b.rect.x + b.rect.width) - std::max(a.rect.x, b.rect.x);
            const float h = std::min(a.rect.y + a.rect.height, b.rect.y + b.rect.height) - std::max(a.rect.y, b.rect.y);
            EXPECT_FALSE(w > slack && h > slack) << what << ": " << Path(a.node) << " overlaps " << Path(b.node);
        }
}

// Looks a path up under the canvas roots, first directly and then below "Screens", so callers can
// use the same short path in the menu and in a level. Gives null if no root has it.
const eng::Node* Find(eng::SceneGraph& g, const char* path) {
    for (eng::Node* r : g.Roots())
        if (r->name == "Canvas" || r->name == "House Banner") {
            if (eng::Node* n = r->FindChild(path)) return n;
            if (eng::Node* screens = r->FindChild("Screens"))  // the menu's, kept below the banner
                if (eng::Node* n = screens->FindChild(path)) return n;
        }
    return nullptr;
}

// The picture of the menu's turning snake and its ground: every corner of
// every mesh under the backdrop, through the camera.
void Project(const eng::Node* n, const eng::Camera& cam, eng::Vec2 screen, eng::Vec2& lo, eng::Vec2& hi) {
    if (!n->ActiveSelf()) return;
    if (const auto* m = n->GetComponent<eng::MeshRenderer>(); m && m->GetMesh()) {
        const eng::Bounds& b = m->GetMesh()->bounds;
        for (int c = 0; c < 8; ++c) {
            // Each bit of `c` picks the low or high side of one axis, so 0 to 7 visits all eight
            // corners: 5 is high x, low y, high z.
            const eng::Vec3 local(c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z);
            const eng::Vec3 p = cam.WorldToScreenPoint(n->TransformPoint(local), screen);
            lo = glm::min(lo, eng::Vec2(p.x, p.y));
            hi = glm::max(hi, eng::Vec2(p.x, p.y));
        }
    }
    for (const eng::Node* child : n->Children()) Project(child, cam, screen, lo, hi);
}

// Across a wide window the snake stands clear of every text and control of
// the carousel; on a tall one it lies under the daily run's panel, behind
// the menu's buttons only.
void CheckBackdrop(eng::SceneGraph& g, const eng::Node* carousel, eng::Vec2 screen, const std::string& what) {
    const eng::Camera* cam = eng::Camera::Main();
    const eng::Node* backdrop = nullptr;
    for (const eng::Node* r : g.Roots())
        if (r->name == "Backdrop") backdrop = r;
    ASSERT_TRUE(cam && backdrop) << what;
    // Starts inside out, so the first projected corner sets both ends. If nothing is drawn, lo.x
    // stays above hi.x and the assertion below catches it.
    eng::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    Project(backdrop, *cam, screen, lo, hi);
    ASSERT_LT(lo.x, hi.x) << what << ": the snake shows";
    // At least a fifth of the window's height: over 144 pixels wide in a window 720 high.
    EXPECT_GT(hi.x - lo.x, screen.y * 0.2f) << what << ": big enough to see";
    std::vector<Element> e;
    Collect(carousel, screen, e);
    const eng::Node* bar = carousel->FindChild("Menu Buttons");
    for (const Element& a : e) {
        // In a tall or square window only what lies under the button bar may cross the snake;
        // everything else in the carousel must still be clear of it.
        if (screen.y >= screen.x && Above(bar, a.node)) continue;
        const float w = std::min(hi.x, a.rect.x + a.rect.width) - std::max(lo.x, a.rect.x);
        const float h = std::min(hi.y, a.rect.y + a.rect.height) - std::max(lo.y, a.rect.y);
        EXPECT_FALSE(w > 0.5f && h > 0.5f) << what << ": the snake is behind " << Path(a.node);
    }
}

}  // namespace

// Takes one runtime through every window size: the menu and its screens, the quit dialogue, then a
// level's game over and pause screens. Each size starts again from the menu scene, so nothing
// opened at the last size is left standing.
TEST(Layout, EveryScreenFitsEveryWindowShape) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    store.SetInt("tutorialSkipped", 1);
    const eng::Vec2 sizes[] = {{360, 640},  {640, 360},  {1280, 720}, {720, 1280}, {2560, 1440},
                               {360, 780},  {390, 844},  {844, 390},  {1920, 1080}, {1080, 1920}};
    // The house banner shows on the menu: every screen there leaves it room.
    eng::services::HouseAdvertising ads(ServicesConfig::Get().houseBanner);
    // Installed before the runtime exists, so the banner is there from the first menu load.
    eng::services::Advertising::Install(&ads);
    {
        // The enclosing block ends the runtime before the advertising service is uninstalled and
        // before the store it used is replaced.
        eng::Runtime rt;
        RegisterScenes(rt.Scene());
        for (eng::Vec2 size : sizes) {
            const std::string at = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
            SCOPED_TRACE(at);
            // Set before the scene loads, so the screens are built and laid out for this size from
            // their first frame.
            eng::Screen::SetSize(size);
            rt.Scene().LoadSceneNow(0);
            rt.Run(3, 1.0f / 60);
            eng::SceneGraph& g = rt.Scene();
            MenuController* menu = MenuController::Current();
            ASSERT_TRUE(menu);
            const eng::Node* banner = Find(g, "Banner");
            ASSERT_TRUE(banner && banner->ActiveSelf()) << "the house banner shows on the menu";
            Check(Find(g, "Levels"), size, at + " carousel", banner);
            CheckBackdrop(g, Find(g, "Levels"), size, at + " carousel");
            // Every screen in turn, through the menu actions, after its fade.
            for (auto [action, screen] : {std::pair{"Settings", "Settings Screen"}, {"Credits", "Credits Screen"},
                                          {"Store", "Store Screen"}}) {
                // Reset by hand so each action starts from the same state, whatever the one before
                // it left set.
                menu->buttonBeingPressed = false;
                menu->InvokeAction(action);
                rt.Run(20, 1.0f / 60);
                Check(Find(g, screen), size, at + " " + screen, banner);
            }
            menu->buttonBeingPressed = false;
            menu->InvokeAction("Quit");  // asks first: the dialogue over everything
            rt.Run(2, 1.0f / 60);
            // No banner is passed here: the dialogue covers the whole menu, so lying over the
            // banner is no fault.
            Check(Find(g, "Dialogue"), size, at + " dialogue");

            rt.Scene().LoadSceneNow(1);
            rt.Run(2, 1.0f / 60);
            ASSERT_TRUE(GameManager::Instance);
            // Ends the run directly instead of waiting for the timer, which fills in and opens the
            // game over screen.
            GameManager::Instance->LoseGame(GameManager::LostGameReason::TIMEOUT);
            rt.Run(2, 1.0f / 60);
            // Why, and the run's time, best and coins, beside the score.
            for (const char* line : {"Body/Reason", "Body/Score", "Body/Details"}) {
                const eng::Node* n = Find(rt.Scene(), (std::string("Game Over/") + line).c_str());
                ASSERT_TRUE(n) << line;
                EXPECT_FALSE(n->GetComponent<eng::UIText>()->text.empty()) << line;
            }
            rt.Run(60, 1.0f / 60);  // the loss's jolt has settled
            Check(Find(rt.Scene(), "Game Over"), size, at + " game over");
            // The pause screen is checked through its own reference, from its root down, so the
            // game over screen still standing beneath it does not count as an overlap.
            PauseOverlay* pause = PauseOverlay::Ensure(rt.Scene());
            pause->Show(true);
            Check(pause->screen.Get(), size, at + " pause");
            pause->Show(false);
        }
    }
    // `ads` is a local object, so the global pointer to it must be cleared before the test
    // returns.
    eng::services::Advertising::Install(nullptr);
    eng::KeyValueStore::SetCurrent(previous);
    // The window size is shared by the whole test program, so it is put back for the tests that
    // follow.
    eng::Screen::SetSize({1080, 1920});
}
