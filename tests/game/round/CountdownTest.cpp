/*
 * Builds a small level scene in code and steps it in fixed frames, counting frames until the
 * countdown, the loading pass or a fade reaches its next event. With a session, a level first runs
 * a loading pass with time moving, then reloads itself for the play pass. The play pass, which is
 * also what a level without a session gets, freezes time and counts down on real time before
 * letting the game run. Each build replaces the fixture's level record and raises its build
 * counter, which is how the tests notice a reload. The fade tests use a bare screen image instead
 * of a level.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIText.h"
#include "engine/time/Time.h"
#include "game/foundation/AudioController.h"
#include "game/frontend/MenuController.h"
#include "game/snake/CountdownText.h"
#include "game/snake/FadeOut.h"
#include "game/snake/GameManager.h"
#include "game/snake/LoadingBarFiller.h"
#include "game/snake/PlayerController.h"
#include "game/snake/PopupText.h"
#include "game/snake/SnakeMovement.h"
#include "game/snake/Timer.h"
#include "tests/game/round/RoundFixture.h"
#include "tests/game/world/WorldFixture.h"

namespace tarrowin::roundtest {
namespace {

// Frames of 1/64 s: sums of them are exact, so each event lands in a known frame.
constexpr float kDt = 1.0f / 64;
// Gives the first frame whose summed time is past the given moment: 1.6 s is 102.4 frames, so
// frame 103. A whole number of frames would land one too late (8 s gives 513), which is why the
// loading tests write 8 * 64 directly.
constexpr int FrameAt(float seconds) { return static_cast<int>(seconds * 64) + 1; }

// The raw pointers in the level record belong to the latest build and must not be kept across a
// reload.
struct CountdownTest : worldtest::WorldFixture {
    StoreGuard storeGuard;
    eng::Node* popupTemplate = nullptr;

    // What the level scene holds, in the order the level builder makes it.
    struct Level {
        AudioController* audio;
        Timer* timer;
        SnakeMovement* body;
        PlayerController* player;
        eng::Node* head;
        eng::Node* camera;
        // A reference that can be tested, because this screen is removed when the countdown ends.
        eng::Ref<eng::Node> host;
        eng::UIImage* cover;
        eng::Node* loading;
        eng::UIImage* bar;
        CountdownText* countdown;
        eng::Ref<eng::UIText> text;  // goes with the countdown's screen
    };
    Level level{};
    int builds = 0;
    // Read while the level is built, so a test must change it before calling BuildLevel.
    bool withMenuController = true;

    void SetUp() override {
        // A fixed seed makes the random choices in a level the same in each run.
        eng::Random::Seed(99);
        // Stored before any level exists. The curve turns 0.25 into the 0.02368 that the tests
        // expect as music volume.
        storeGuard.store.SetFloat("audioVolume", 0.25f);
        // Made once and shared by each level a test builds, reloads included.
        popupTemplate = rt.Scene().CreateTemplate("popup");
        popupTemplate->AddComponent<eng::TextMesh>();
        popupTemplate->AddComponent<PopupText>();
    }
    void TearDown() override {
        ResetRoundStatics();
        WorldFixture::TearDown();
    }

    void BuildLevel() {
        ++builds;
        eng::SceneGraph& s = rt.Scene();
        Level l{};
        s.CreateNode("audio")->AddComponentWith<AudioController>([](AudioController& a) {
            a._backgroundMusic = {Clip("track0", 30)};
            a._startingSoundEffect = Clip("start");
        });
        // Taken from Instance and not from the node just made: on a reload the earlier controller
        // stays and the new one gives way.
        l.audio = AudioController::Instance.Get();
        MakeCatalogue();
        s.CreateNode("game")->AddComponent<GameManager>();
        l.timer = s.CreateNode("clock")->AddComponent<Timer>();
        eng::Node* snake = s.CreateNode("snake");
        l.head = s.CreateNode("head", snake);
        l.body = snake->AddComponentWith<SnakeMovement>([&](SnakeMovement& m) {
            m.speed = 2;
            m.BodyParts = {l.head};
        });
        l.player = l.head->AddComponentWith<PlayerController>([&](PlayerController& p) { p.popupText = popupTemplate; });
        l.camera = s.CreateNode("camera");
        l.camera->tag = eng::Camera::kMainTag;
        l.camera->AddComponent<eng::Camera>();
        if (withMenuController) s.CreateNode("menu")->AddComponent<MenuController>();

        eng::Node* canvas = s.CreateNode("canvas");
        eng::Node* host = s.CreateNode("countdownScreen", canvas);
        l.host = host;
        eng::Node* coverNode = s.CreateNode("cover", canvas);
        // Cover and loading text both start hidden, so finding one active later shows that the
        // countdown switched it on.
        coverNode->SetActive(false);
        l.cover = coverNode->AddComponentWith<eng::UIImage>([](eng::UIImage& i) { i.color = {0, 0, 0, 1}; });
        l.loading = s.CreateNode("loading", canvas);
        l.loading->SetActive(false);
        l.loading->AddComponentWith<eng::UIText>([](eng::UIText& t) { t.color = {0.5f, 0.5f, 0.5f, 1}; });
        eng::Node* barNode = s.CreateNode("bar", l.loading);
        l.bar = barNode->AddComponentWith<eng::UIImage>([](eng::UIImage& i) { i.type = eng::ImageType::Filled; });
        barNode->AddComponent<LoadingBarFiller>();

        eng::Node* countdownNode = s.CreateNode("countdown", host);
        l.text = countdownNode->AddComponent<eng::UIText>("3");
        // Comes last because the countdown acts as soon as it is created: time is already frozen
        // or the loading pass under way when the build returns, and everything it reaches must be
        // there by then.
        l.countdown = countdownNode->AddComponentWith<CountdownText>([&](CountdownText& c) {
            c.countdownHost = host;
            c.fade = l.cover;
            c.loadingText = l.loading;
        });
        level = l;
    }

    void RegisterLevel() {
        // Order matters: the tests load by index, with the menu at 0 and the level at 1.
        rt.Scene().RegisterScene({"menu", "scenes/menu", [](eng::SceneGraph&) {}});
        rt.Scene().RegisterScene({"level1", "scenes/level1", [this](eng::SceneGraph&) { BuildLevel(); }});
    }

    // Frames until the scene is built again; the bar's fill one frame before.
    int FramesUntilReload(float* barBefore) {
        const int start = builds;
        for (int frame = 1; frame <= 2000; ++frame) {
            *barBefore = level.bar->fillAmount;
            // This tick may replace the level, so the fill is read before it; afterwards the
            // record points at the new scene's bar. The limit of 2000 frames is 31.25 s, and -1
            // means no reload came.
            rt.Tick(kDt);
            if (builds != start) return frame;
        }
        return -1;
    }

    // Frames until the countdown has let time run again.
    int FramesUntilRunning() {
        // The result counts from 1, like FrameAt, so the two can be compared directly. Giving up
        // takes 1000 frames, about 15.6 s.
        for (int frame = 1; frame <= 1000; ++frame) {
            rt.Tick(kDt);
            if (eng::Time::TimeScale() > 0) return frame;
        }
        return -1;
    }
};

TEST_F(CountdownTest, WithoutASessionTheLevelCountsDownOnRealTimeWhileEverythingStandsStill) {
    BuildLevel();
    EXPECT_EQ(eng::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(level.cover->GetNode()->ActiveSelf());
    EXPECT_FALSE(level.loading->ActiveSelf());
    EXPECT_EQ(level.audio->MusicSource()->Clip()->Name(), "track0");  // one track: always that one
    EXPECT_NEAR(level.audio->MusicSource()->Volume(), 0.02368f, 5e-6f);  // the stored setting, curved

    const eng::Vec3 headAt = level.head->Position();
    std::map<std::string, int> shownAt;
    int startSoundAt = -1, runningAt = -1;
    // 400 frames are 6.25 s, enough for a countdown that ends at 5.6 s. In each frame before that,
    // physics, the level clock and the snake's head must not move.
    for (int frame = 1; frame <= 400 && runningAt < 0; ++frame) {
        rt.Tick(kDt);
        if (level.text && !shownAt.count(level.text->text)) shownAt[level.text->text] = frame;
        if (startSoundAt < 0 && !level.audio->SoundEffectSources().empty()) startSoundAt = frame;
        if (eng::Time::TimeScale() > 0) runningAt = frame;
        else {
            ASSERT_EQ(rt.PhysicsStepsLastFrame(), 0);
            ASSERT_EQ(level.timer->timeLeft, 30.0f);
            ASSERT_EQ(level.head->Position(), headAt);
        }
    }
    EXPECT_EQ(startSoundAt, FrameAt(1.6f));
    EXPECT_EQ(level.cover->color, eng::Color(0, 0, 0, 0));
    // The cover takes 1.6 s to clear, then each text stands for one second: frames 167, 231, 295,
    // and time runs at 359. A text that was never shown reads as 0 from the map and fails here.
    EXPECT_EQ(shownAt["2"], FrameAt(2.6f));
    EXPECT_EQ(shownAt["1"], FrameAt(3.6f));
    EXPECT_EQ(shownAt["GO"], FrameAt(4.6f));
    EXPECT_EQ(runningAt, FrameAt(5.6f));
    EXPECT_FALSE(level.text) << "the countdown's screen is removed";

    rt.Tick(kDt);
    EXPECT_LT(level.timer->timeLeft, 30.0f);
}

// The stored 0.25 still arrives curved, and the store keeps the raw value, so a level does not
// depend on the menu controller for its music volume.
TEST_F(CountdownTest, ALevelWithoutAMenuControllerStillPlaysAtTheStoredVolume) {
    withMenuController = false;
    BuildLevel();
    EXPECT_NEAR(level.audio->MusicSource()->Volume(), 0.02368f, 5e-6f);
    EXPECT_EQ(storeGuard.store.GetFloat("audioVolume"), 0.25f);
}

TEST_F(CountdownTest, FirstStartLoadsForEightSecondsLaterStartsForFour) {
    RegisterLevel();
    // The session must exist before the level is built, as its presence is what leads to a loading
    // pass.
    SessionManager* session = MakeSession();
    rt.Scene().LoadSceneNow(1);

    // Loading pass.
    EXPECT_TRUE(session->levelPlayed);
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(level.loading->ActiveSelf());
    EXPECT_EQ(level.text->text, "");  // no digit over "Loading"
    EXPECT_TRUE(level.cover->GetNode()->ActiveSelf());
    EXPECT_TRUE(WorldObjects::Instance->LoadingInstance);
    EXPECT_TRUE(level.player->ignoreCollision);
    EXPECT_TRUE(level.player->ignoreMovementObstacles);
    // The level sets a speed of 2; the loading pass raises it to 80 while collisions and obstacles
    // are ignored.
    EXPECT_EQ(level.body->speed, 80.0f);
    EXPECT_EQ(level.camera->ChildCount(), static_cast<size_t>(kBlockTypeCount));
    ASSERT_EQ(level.head->ChildCount(), 1u);
    EXPECT_NE(level.head->Child(0)->GetComponent<PopupText>(), nullptr);

    float bar = 0;
    EXPECT_EQ(FramesUntilReload(&bar), 8 * 64);
    // The bar is timed for 2.5 percent more than the pass, so it ends near 0.976 and never looks
    // full. One frame adds about 0.0019, so the tolerance allows for the last frame missing from
    // the reading.
    EXPECT_NEAR(bar, 8.0f / (8 * 1.025f), 0.003f);

    // Play pass of the reloaded scene: a fresh snake at its own speed.
    EXPECT_EQ(eng::Time::TimeScale(), 0.0f);
    EXPECT_FALSE(level.loading->ActiveSelf());
    EXPECT_EQ(level.body->speed, 2.0f);
    EXPECT_FALSE(level.player->ignoreCollision);
    EXPECT_FALSE(session->levelFullyLoaded);
    EXPECT_EQ(FramesUntilRunning(), FrameAt(5.6f));
    EXPECT_TRUE(session->levelFullyLoaded);

    // A restart from the menu goes through a shorter loading pass.
    session->levelPlayed = false;
    rt.Scene().LoadScene(1);
    // The requested load happens in this frame. Without it, the count below would stop at this
    // build instead of the reload after the loading pass.
    rt.Tick(kDt);
    EXPECT_TRUE(level.loading->ActiveSelf());
    EXPECT_EQ(FramesUntilReload(&bar), 4 * 64);
    EXPECT_NEAR(bar, 4.0f / (4 * 1.025f), 0.005f);
    EXPECT_EQ(eng::Time::TimeScale(), 0.0f);
}

// The fade follows game time and the delayed scene change real time. At scale 0 the image stays
// clear, while 0.5 s is 32 frames: after 31 the old scene is still active, and the next frame
// changes it.
TEST_F(CountdownTest, AFadeStartedWhileFrozenStandsStillButTheSceneChangeHappens) {
    RegisterLevel();
    rt.Scene().LoadSceneNow(0);
    eng::Node* screen = rt.Scene().CreateNode("black");
    screen->SetActive(false);
    auto* image = screen->AddComponentWith<eng::UIImage>([](eng::UIImage& i) { i.color = {0, 0, 0, 0}; });
    FadeOut* fade = rt.Scene().CreateNode("fade")->AddComponentWith<FadeOut>([&](FadeOut& f) { f.image = image; });
    // A second fade does not take over Instance, and its node is gone once frames have run.
    rt.Scene().CreateNode("second fade")->AddComponent<FadeOut>();
    EXPECT_EQ(FadeOut::Instance.Get(), fade);

    eng::Time::SetTimeScale(0);  // the game-over screen
    fade->Fade();
    fade->StartRoutine(CountdownText::LaunchSceneWithDelaySimple(1, 0.5f));
    EXPECT_TRUE(screen->ActiveSelf());
    rt.Run(31, kDt);
    EXPECT_EQ(image->color.w, 0.0f);
    EXPECT_EQ(rt.Scene().FindNode("second fade"), nullptr);
    EXPECT_EQ(rt.Scene().ActiveSceneIndex(), 0);
    rt.Tick(kDt);
    EXPECT_EQ(rt.Scene().ActiveSceneIndex(), 1);
}

// After 38 frames, 0.594 s, the screen is not yet black; after 39, 0.609 s, it is exactly black,
// so the alpha is held at 1 and does not overshoot.
TEST_F(CountdownTest, AFadeOnRunningTimeReachesBlackInItsDuration) {
    eng::Node* screen = rt.Scene().CreateNode("black");
    auto* image = screen->AddComponentWith<eng::UIImage>([](eng::UIImage& i) { i.color = {0, 0, 0, 0}; });
    FadeOut* fade = rt.Scene().CreateNode("fade")->AddComponentWith<FadeOut>([&](FadeOut& f) { f.image = image; });
    fade->Fade();
    rt.Run(38, kDt);
    EXPECT_LT(image->color.w, 1.0f);
    rt.Tick(kDt);
    EXPECT_EQ(image->color, eng::Color(0, 0, 0, 1));
}

}  // namespace
}  // namespace tarrowin::roundtest
