// How a level plays on any screen and at any frame rate: the stick's four
// directions are the screen's, the view is framed for every aspect, the
// same steering covers the same ground at 30 to 144 frames a second, a start
// with no input is not lost in its first seconds, the first run's help is
// read before the clock runs, and every level has its cloud field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/input/Key.h"
#include "engine/loop/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Screen.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/foundation/StoredRecords.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scenes.h"
#include "game/snake/CameraFraming.h"
#include "game/snake/GameManager.h"
#include "game/snake/PlayerController.h"
#include "game/snake/SnakeMovement.h"
#include "game/snake/Timer.h"
#include "game/snake/TutorialScript.h"
#include "game/world/CloudManager.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

namespace {

struct LevelFeel : ::testing::Test {
    tw_test::TempDir dir;
    eng::KeyValueStore store{dir.Path() / "prefs.json"};
    eng::KeyValueStore* previous = nullptr;
    void SetUp() override { previous = eng::KeyValueStore::SetCurrent(&store); }
    void TearDown() override {
        eng::KeyValueStore::SetCurrent(previous);
        eng::Screen::SetSize({1080, 1920});
        TutorialScript::pagesSkipped = 0;
    }
    static bool Playing() {
        SessionManager* s = SessionManager::Instance.Get();
        return s && s->levelPlayed && GameManager::Instance && eng::Time::TimeScale() > 0;
    }
    static bool PlayPassFrozen() {
        SessionManager* s = SessionManager::Instance.Get();
        return s && s->levelPlayed && GameManager::Instance && eng::Time::TimeScale() == 0;
    }
    // From the menu into level `index`'s play pass, frozen before its countdown.
    static void ToPlayPass(eng::Runtime& rt, int index, float dt = 0.1f) {
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        SessionManager::Instance->levelPlayed = false;
        SessionManager::Instance->lastLevelPlayed = index;
        rt.Scene().LoadScene(index + 1);
        for (int i = 0; i < 400 && !PlayPassFrozen(); ++i) rt.Tick(dt);
        ASSERT_TRUE(PlayPassFrozen()) << "the play pass never came";
    }
    // Level `index`'s play pass built straight after seeding, as a loading
    // pass would leave it, frozen before its countdown.
    static void StartedPlayPass(eng::Runtime& rt, int index, int seed) {
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        SessionManager::Instance->levelPlayed = true;
        SessionManager::Instance->levelFullyLoaded = true;
        SessionManager::Instance->lastLevelPlayed = index;
        eng::Random::Seed(static_cast<uint64_t>(seed));
        ASSERT_TRUE(rt.Scene().LoadSceneNow(index + 1));
    }
    static eng::Node* Head() { return MapGenerator::Instance ? MapGenerator::Instance->_player.Get() : nullptr; }
};

TEST_F(LevelFeel, EveryLevelSceneHasACloudManager) {
    eng::Runtime rt;
    RegisterScenes(rt.Scene());
    for (int i = 0; i < kLevelCount; ++i) {
        ASSERT_TRUE(rt.Scene().LoadSceneNow(i + 1));
        // Before its first frame, when a field may still turn out empty.
        EXPECT_NE(rt.Scene().FindObjectOfType<CloudManager>(true), nullptr) << "level " << i + 1;
    }
}

// Every level's camera, turned for both orientations: up, right, down and
// left on the stick go up, right, down and left on the screen.
TEST_F(LevelFeel, TheSticksDirectionsAreTheScreensInEveryLevelAndOrientation) {
    store.SetInt("tutorialSkipped", 1);
    const eng::Vec2 screens[] = {{1280, 720}, {720, 1280}};
    struct Stick { float h, v; eng::Vec2 screen; };
    const Stick sticks[] = {{0, 1, {0, 1}}, {1, 0, {1, 0}}, {0, -1, {0, -1}}, {-1, 0, {-1, 0}}};
    for (int level = 0; level < kLevelCount; ++level)
        for (eng::Vec2 size : screens) {
            SCOPED_TRACE(testing::Message() << "level " << level + 1 << " at " << size.x << "x" << size.y);
            eng::Runtime rt;
            eng::Screen::SetSize(size);
            RegisterScenes(rt.Scene());
            ASSERT_TRUE(rt.Scene().LoadSceneNow(level + 1));
            rt.Tick(1.0f / 60);
            const eng::Camera* cam = eng::Camera::Main();
            ASSERT_NE(cam, nullptr);
            const eng::Vec3 head = Head()->Position();
            const eng::Vec3 at = cam->WorldToScreenPoint(head, size);
            for (const Stick& s : sticks) {
                // The heading the steering step makes of this push.
                const eng::Vec3 heading = s.v * eng::Vec3(1, 0, 1) + s.h * eng::Vec3(1, 0, -1);
                const eng::Vec3 to = cam->WorldToScreenPoint(head + glm::normalize(heading), size);
                const eng::Vec2 onScreen = glm::normalize(eng::Vec2(to.x - at.x, to.y - at.y));
                const float degrees = std::acos(std::clamp(glm::dot(onScreen, s.screen), -1.0f, 1.0f)) * eng::kRadToDeg;
                EXPECT_LT(degrees, 3.0f) << "stick " << s.h << "," << s.v;
            }
        }
}

// The view is never narrower than the level's design (a landscape screen's
// height), the snake never smaller against the screen's shorter side and
// the width of a wide screen is held to 1.6 times that; Bird's Eye, whose
// high camera would see past the standing chunks, is narrowed but stays
// the widest, and the fog closes in beyond the head but before any chunk
// that may still be building.
TEST_F(LevelFeel, EveryAspectSeesEnoughWorldAndTheSnakeStaysInSight) {
    const float aspects[] = {9.0f / 21, 9.0f / 16, 3.0f / 4, 1, 4.0f / 3, 16.0f / 9, 21.0f / 9};
    std::vector<LevelData> levels;
    for (int i = 0; i < kLevelCount; ++i) levels.push_back(LoadLevelData(i));
    for (float a : aspects) {
        SCOPED_TRACE(a);
        float widest = 0, birdsEye = 0;
        for (const LevelData& l : levels) {
            const Framing f = CameraFraming::Frame(l.cameraOffset, a);
            const float d = glm::length(f.offset);
            const float tv = std::tan(f.fieldOfView * 0.5f * eng::kDegToRad);
            const float high = 2 * d * tv, wide = high * a;  // cells across, at the head
            const float design = 2 * glm::length(l.cameraOffset) * std::tan(25 * eng::kDegToRad);
            // Only a view that would see past the standing chunks before the
            // fog closes is narrowed: Bird's Eye's high camera, still the widest.
            if (l.name != "Bird's Eye") {
                EXPECT_GE(wide, design - 1e-3f) << l.name << ": the width never falls below the design";
            }
            EXPECT_LE(std::min(wide, high), design + 1e-3f) << l.name << ": the snake never shrinks";
            if (a >= 1) {
                EXPECT_LE(wide, 1.6f * design + 1e-3f) << l.name << ": nor on the widest screens";
            }
            EXPECT_LE(f.fieldOfView, CameraFraming::kMaxFieldOfView + 1e-3f);
            EXPECT_GT(f.fogStart, 0.5f * d) << l.name;
            EXPECT_GT(f.fogEnd, d) << l.name << ": the head is never in the fog's thick";
            widest = std::max(widest, wide);
            if (l.name == "Bird's Eye") birdsEye = wide;
        }
        EXPECT_EQ(birdsEye, widest);
    }
}

// Level 1, the same seed and the same steering at 30, 60, 120 and 144 frames
// a second: the head covers the same ground each second and takes the same
// pickups at the same times.
TEST_F(LevelFeel, TheSameRunAtAnyFrameRate) {
    store.SetInt("tutorialSkipped", 1);
    struct Result {
        float distance = 0;
        std::vector<float> pickups;
    };
    const int seed = 21;
    auto run = [&](int fps) {
        Result r;
        eng::Runtime rt;
        eng::Screen::SetSize({1280, 720});
        // Straight into a play pass built from the same draws, and no cloud
        // field, whose wraps draw from the random source every frame.
        StartedPlayPass(rt, 0, seed);
        if (CloudManager* clouds = rt.Scene().FindObjectOfType<CloudManager>(true)) rt.Scene().Remove(clouds->GetNode());
        const float dt = 1.0f / static_cast<float>(fps);
        rt.Tick(dt);
        eng::Time::SetTimeScale(1);  // "GO"
        SnakeMovement* body = Head()->GetComponentInParent<SnakeMovement>();
        // Pickups on the straight run-up, so every run meets the same ones
        // whatever the world drew around them.
        const eng::Vec3 ahead = glm::normalize(Head()->Forward() * eng::Vec3(1, 0, 1));
        std::vector<eng::Ref<eng::Node>> laid;
        for (float d : {2.5f, 5.0f, 7.5f})
            laid.push_back(WorldObjects::Instance->Instantiate(BlockType::Pickup, Head()->Position() + ahead * d, nullptr));
        // Each waits at the head's height, wherever the ground takes it.
        auto level = [&] {
            for (eng::Ref<eng::Node>& n : laid)
                if (eng::Node* p = n.Get(); p && glm::dot(p->Position() - Head()->Position(), ahead) > 0)
                    p->SetPosition({p->Position().x, Head()->Position().y, p->Position().z});
        };
        auto global = [&] { return Head()->Position() + MapGenerator::Instance->GetRealOffset(); };
        eng::Vec3 last = global();
        size_t pieces = body->BodyParts.size();
        const long frames = 15L * fps;
        for (long f = 0; f < frames && GameManager::Instance->gameRunning; ++f) {
            // Straight on for the run-up, then whole seconds of steering: the
            // same frames at every rate.
            const long second = f / fps;
            rt.Input().SetAxisSource(eng::Axis::Horizontal, eng::AxisSource::Script,
                                     second < 5 ? 0.0f : second % 4 == 1 ? 1.0f : second % 4 == 3 ? -1.0f : 0.0f);
            if (second < 5) level();
            rt.Tick(dt);
            const eng::Vec3 g = global();
            r.distance += glm::length(eng::Vec2(g.x - last.x, g.z - last.z));
            last = g;
            if (body->BodyParts.size() > pieces) {
                pieces = body->BodyParts.size();
                r.pickups.push_back(eng::Time::GameTime());
            }
        }
        return r;
    };
    const Result at60 = run(60);
    ASSERT_GT(at60.distance, 10.0f);
    ASSERT_GE(at60.pickups.size(), 3u) << "the run-up's pickups are taken";
    for (int fps : {30, 120, 144}) {
        SCOPED_TRACE(fps);
        const Result r = run(fps);
        EXPECT_NEAR(r.distance, at60.distance, 0.02f * at60.distance);
        ASSERT_EQ(r.pickups.size(), at60.pickups.size());
        for (size_t i = 0; i < r.pickups.size(); ++i) EXPECT_NEAR(r.pickups[i], at60.pickups[i], 0.02f * at60.pickups[i]);
    }
}

// With no input, no level's start is lost in its first 3 seconds.
TEST_F(LevelFeel, NoStartWithoutInputEndsWithinThreeSeconds) {
    store.SetInt("tutorialSkipped", 1);
    constexpr int kSeeds = 25;
    for (int level = 0; level < kLevelCount; ++level)
        for (int seed = 1; seed <= kSeeds; ++seed) {
            eng::Runtime rt;
            StartedPlayPass(rt, level, seed);
            rt.Tick(1.0f / 30);
            eng::Time::SetTimeScale(1);  // "GO": nothing has moved while the count ran
            for (int f = 0; f < 90; ++f) rt.Tick(1.0f / 30);
            ASSERT_TRUE(GameManager::Instance);
            EXPECT_TRUE(GameManager::Instance->gameRunning) << "level " << level + 1 << ", seed " << seed;
        }
}

// A first launch: the help is up through the loading pass and the reload,
// the clock stands still and nothing counts until the last page is read;
// a key turns each page.
TEST_F(LevelFeel, TheFirstRunsHelpIsReadBeforeTheClockRuns) {
    store.DeleteAll();
    eng::Runtime rt;
    eng::Random::Seed(4);
    eng::Screen::SetSize({720, 1280});
    ToPlayPass(rt, 0);
    ASSERT_TRUE(TutorialScript::Showing()) << "the help came up";
    for (int i = 0; i < 300; ++i) rt.Tick(1.0f / 30);
    EXPECT_EQ(eng::Time::TimeScale(), 0.0f) << "ten seconds on, the clock has not started";
    EXPECT_EQ(Timer::Instance->TotalTime(), 0.0f);
    const int pages = static_cast<int>(LoadLevelData(0).tutorial.size());
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(TutorialScript::Showing()) << "page " << p + 1;
        rt.Input().PressKey(eng::Key::Space);
        rt.Tick(1.0f / 30);
        rt.Input().ReleaseKey(eng::Key::Space);
        rt.Tick(1.0f / 30);
    }
    EXPECT_FALSE(TutorialScript::Showing());
    EXPECT_TRUE(StoredRecords::TutorialSkipped());
    for (int i = 0; i < 30 * 8 && !Playing(); ++i) rt.Tick(1.0f / 30);
    EXPECT_TRUE(Playing()) << "the countdown ran once the help was read";
}

}  // namespace
