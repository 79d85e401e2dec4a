/*
 * Drives a whole Runtime frame by frame and checks the order and number of the calls its
 * components get. Small components record what happens to them, in counters or in the shared
 * g_log, and the tests compare that after Tick or Run. Between them they cover start-up order,
 * fixed steps, removal, scene loads and allocation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loop/Runtime.h"
#include "tests/support/AllocCounter.h"

using namespace eng;

namespace {
// Shared by all recorders, so the fixture empties it before each test.
std::vector<std::string> g_log;

struct Recorder : ComponentOf<Recorder> {
    int fixedSteps = 0, updates = 0;
    void Awake() override { g_log.push_back("awake"); }
    void Start() override { g_log.push_back("start"); }
    void FixedUpdate() override {
        // Logged only while no Update has run, so the entry also proves that the fixed step came
        // first.
        if (updates == 0 && fixedSteps == 0) g_log.push_back("first fixed");
        ++fixedSteps;
    }
    void Update() override {
        if (updates == 0) g_log.push_back("first update");
        ++updates;
    }
};

// Counts frames on a routine that outlives scene loads.
struct Counter : ComponentOf<Counter> {
    int ticks = 0;
    Routine Count() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    void Awake() override { StartRoutine(Count()); }
};

// A new fixture, and with it a new Runtime, is built for each test, so nodes don't carry over.
struct Loop : ::testing::Test {
    Runtime rt;
    void SetUp() override { g_log.clear(); }
};
}  // namespace

TEST_F(Loop, StartRunsOnceBeforeTheFirstFrameTick) {
    auto* r = rt.Scene().CreateNode("r")->AddComponent<Recorder>();
    // Awake has run inside AddComponent, before any tick; Start waits for the first frame.
    EXPECT_EQ(g_log, std::vector<std::string>{"awake"});
    rt.Tick(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"awake", "start", "first fixed", "first update"}));
    rt.Run(10, 0.02f);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "start"), 1);
    // One Tick and the ten frames of Run.
    EXPECT_EQ(r->updates, 11);
}

TEST_F(Loop, PhysicsStepsComeFromTheAccumulatorAndStopAtTimeScaleZero) {
    auto* r = rt.Scene().CreateNode("r")->AddComponent<Recorder>();
    struct Case { float dt; int steps; };
    // A fixed step is 0.02 s, and what is left over carries into the next row: 0.045 gives two
    // steps and leaves 0.005, which the next 0.015 fills up to one more.
    const Case cases[] = {{0.01f, 0}, {0.01f, 1}, {0.02f, 1}, {0.045f, 2}, {0.015f, 1}};
    for (const Case& c : cases) {
        int before = r->fixedSteps;
        rt.Tick(c.dt);
        EXPECT_EQ(r->fixedSteps - before, c.steps) << "dt " << c.dt;
    }
    Time::SetTimeScale(0);
    int before = r->fixedSteps, updates = r->updates;
    rt.Run(100, 1.0f / 60.0f);
    EXPECT_EQ(r->fixedSteps, before);
    EXPECT_EQ(r->updates, updates + 100) << "frame ticks go on while the game is frozen";
}

TEST_F(Loop, RemovalHappensAtTheEndOfTheFrame) {
    struct Remover : ComponentOf<Remover> {
        Ref<Node> victim;
        bool seenDuringFrame = false;
        void Update() override {
            // After the frame of the removal the reference reads as null, and later updates have
            // nothing to do.
            if (!victim) return;
            SceneGraph::Current()->Remove(victim.Get());
            // Remove only takes effect at the end of the frame, so the reference must still hold
            // right after the call.
            seenDuringFrame = static_cast<bool>(victim);
        }
    };
    Node* victim = rt.Scene().CreateNode("victim");
    auto* rec = victim->AddComponent<Recorder>();
    auto* remover = rt.Scene().CreateNode("remover")->AddComponent<Remover>();
    remover->victim = victim;
    // References to a node's components go null together with the node.
    Ref<Recorder> recRef = rec;
    rt.Tick(0.02f);
    EXPECT_TRUE(remover->seenDuringFrame);
    EXPECT_FALSE(remover->victim);
    EXPECT_FALSE(recRef);
}

TEST_F(Loop, PersistentNodesKeepTheirRoutinesThroughASceneLoad) {
    rt.Scene().RegisterScene({"menu", "", [](SceneGraph& g) { g.CreateNode("menu thing")->AddComponent<Recorder>(); }});
    rt.Scene().RegisterScene({"level1", "", [](SceneGraph& g) { g.CreateNode("level thing"); }});
    rt.Scene().LoadSceneNow(0);
    Node* keeper = rt.Scene().CreateNode("keeper");
    auto* counter = keeper->AddComponent<Counter>();
    // Must come before the load; unmarked nodes, such as the menu thing, go with the old scene.
    rt.Scene().MarkPersistent(keeper);
    Ref<Node> menuThing = rt.Scene().FindNode("menu thing");
    rt.Run(5, 0.02f);
    int before = counter->ticks;
    // The load is only asked for here and happens during the frames that follow, unlike
    // LoadSceneNow above.
    rt.Scene().LoadScene(1);
    rt.Run(5, 0.02f);
    EXPECT_FALSE(menuThing);
    EXPECT_EQ(rt.Scene().ActiveSceneName(), "level1");
    ASSERT_NE(keeper->GetComponent<Counter>(), nullptr);
    // Compared as a difference, so it doesn't matter how many ticks the counter had before.
    EXPECT_EQ(counter->ticks, before + 5) << "the routine went on through the load";
}

TEST_F(Loop, RoutinesAndTweensAllocateNothingPerFrame) {
    struct Busy : ComponentOf<Busy> {
        // One endless routine that goes through three kinds of wait, so each is resumed many times
        // while allocations are counted.
        Routine Work() {
            for (;;) {
                co_await WaitSeconds(0.05f);
                co_await WaitRealtime(0.02f);
                co_await NextFrame{};
            }
        }
        void Start() override { StartRoutine(Work()); }
        void Update() override {}
    };
    for (int i = 0; i < 50; ++i) {
        Node* n = rt.Scene().CreateNode("busy");
        n->AddComponent<Busy>();
        // Endless loops keep the tweens alive throughout, so none ends or has to be created while
        // counting.
        tween::PunchScale(n, {0.1f, 0.1f, 0.1f}, 0.5f, 1, 0).SetLoops(-1);
        tween::LocalMoveY(n, 1.0f, 0.7f).SetLoops(-1, LoopType::Yoyo).SetUpdate(true);
    }
    // Half a second of warm-up, enough for one full punch and several rounds of the routine.
    rt.Run(30, 1.0f / 60.0f);
    tw_test::AllocationScope scope;
    // Five seconds, in which the 0.7 s move turns round about seven times.
    rt.Run(300, 1.0f / 60.0f);
    EXPECT_EQ(scope.Count(), 0u);
}
