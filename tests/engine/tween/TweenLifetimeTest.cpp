// How tweens end: kills with and without completing, removed targets,
// callbacks that change the pool, pooled animations paused and restarted,
// and the pool's memory.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/tween/TweenFixture.h"
#include "tests/support/AllocCounter.h"

using namespace eng;
using tw_test::Gauge;
using tw_test::TweenFixture;

namespace {
using Lifetime = TweenFixture;
}

TEST_F(Lifetime, KillWithoutCompletingLeavesTheValueAndCallsNothing) {
    struct Case {
        const char* name;
        void (*kill)(Tween&, Object* target);
    } cases[] = {
        {"through the handle", [](Tween& t, Object*) { t.Kill(); }},
        {"by target", [](Tween&, Object* target) { EXPECT_EQ(tween::Kill(target), 1); }},
        {"all", [](Tween&, Object*) { TweenManager::Current()->KillAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gauge->value = 0;
        int calls = 0;
        Tween t = GaugeTo(1, 1).SetLoops(2).OnComplete([&] { ++calls; }).OnStepComplete([&] { ++calls; });
        Scaled(0.25f);
        c.kill(t, gauge);
        EXPECT_FALSE(t.IsAlive());
        EXPECT_NEAR(gauge->value, 0.25f, 1e-6f);
        Scaled(0.25f, 8);
        EXPECT_NEAR(gauge->value, 0.25f, 1e-6f);
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(Lifetime, CompletingJumpsToTheEndAndCallsOnCompleteOnce) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float end;
        bool byTarget;
    } cases[] = {
        {"one play", 1, LoopType::Restart, 1, false},
        {"by target", 1, LoopType::Restart, 1, true},
        {"yoyo, even count", 2, LoopType::Yoyo, 0, false},
        {"yoyo, odd count", 3, LoopType::Yoyo, 1, false},
        {"incremental", 3, LoopType::Incremental, 3, false},
        {"endless", -1, LoopType::Restart, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gauge->value = 0;
        int completes = 0;
        Tween t = GaugeTo(1, 1).SetLoops(c.loops, c.type).OnComplete([&] { ++completes; });
        Scaled(0.25f);
        if (c.byTarget) EXPECT_EQ(tween::Kill(gauge, true), 1);
        else t.Kill(true);
        EXPECT_EQ(gauge->value, c.end);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(t.IsAlive());
        t.Kill(true);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(Lifetime, CompletingDuringTheDelayReadsTheStartFirst) {
    gauge->value = 4;
    GaugeTo(2, 1).SetRelative().SetDelay(10).Complete();
    EXPECT_EQ(gauge->value, 6.0f);
}

TEST_F(Lifetime, TweensOnARemovedTargetEndQuietly) {
    struct Case {
        const char* name;
        bool component;
    } cases[] = {{"node", false}, {"component", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = scene.CreateNode("doomed");
        Gauge* g = n->AddComponent<Gauge>();
        int calls = 0;
        Tween t = c.component ? tween::Float(g, &tw_test::GetGauge, &tw_test::SetGauge, 1, 1)
                              : tween::PunchScale(n, {1, 1, 1}, 1);
        t.SetLoops(3).OnStepComplete([&] { ++calls; }).OnComplete([&] { ++calls; });
        Scaled(0.5f);
        if (c.component) scene.Remove(g);
        else scene.Remove(n);
        Scaled(0.25f);
        EXPECT_TRUE(t.IsAlive()) << "removal waits for the end of the frame";
        scene.EndOfFrame();
        Scaled(1.0f, 4);
        EXPECT_FALSE(t.IsAlive());
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(manager.Stats().alive, 0);
        if (c.component) scene.RemoveNow(n);
    }
}

TEST_F(Lifetime, KillingANodeLeavesTheTweensOfItsComponents) {
    Tween onGauge = GaugeTo(1, 1);
    Tween onNode = tween::Scale(node, {2, 2, 2}, 1);
    EXPECT_EQ(manager.CountOn(node), 1);
    EXPECT_EQ(tween::Kill(node), 1);
    EXPECT_FALSE(onNode.IsAlive());
    EXPECT_TRUE(onGauge.IsAlive());
}

TEST_F(Lifetime, CallbacksMayKillMakeAndRestartTweensMidTick) {
    // A step callback that kills its own tween: no more steps, no OnComplete.
    {
        int steps = 0, completes = 0;
        Tween t;
        t = GaugeTo(1, 0.1f).SetLoops(5).OnStepComplete([&] {
            ++steps;
            t.Kill();
        }).OnComplete([&] { ++completes; });
        Scaled(1.0f);
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(completes, 0);
        EXPECT_EQ(gauge->value, 1.0f);
    }
    // OnComplete chains the next tween, which may reuse the slot just freed;
    // it waits for the next tick and starts from where the first ended.
    {
        gauge->value = 0;
        Tween second;
        GaugeTo(1, 0.5f).OnComplete([&] { second = GaugeTo(3, 1); });
        Scaled(0.5f);
        ASSERT_TRUE(second.IsAlive());
        EXPECT_EQ(gauge->value, 1.0f);
        Scaled(0.5f);
        EXPECT_NEAR(gauge->value, 2.0f, 1e-5f);
    }
    // A callback that pops: kills every tween on the node, itself included,
    // and starts a new one.
    {
        int completes = 0;
        Tween a = tween::Scale(node, {3, 3, 3}, 1);
        tween::LocalMove(node, {0, 1, 0}, 0.25f).OnComplete([&] {
            ++completes;
            tween::Kill(node);
            node->SetLocalScale({1, 1, 1});
            tween::PunchScale(node, {0.1f, 0.1f, 0.1f}, 0.5f, 1, 0);
        });
        Scaled(0.25f);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(a.IsAlive());
        EXPECT_EQ(manager.CountOn(node), 1);
        Scaled(0.25f);
        EXPECT_NEAR(node->LocalScale().x, 1.1f, 1e-4f);
        Scaled(0.25f);
        EXPECT_EQ(node->LocalScale(), Vec3(1, 1, 1));
    }
    // Restart from inside OnComplete keeps a tween that would auto-kill.
    {
        gauge->value = 0;
        int completes = 0;
        Tween t;
        t = GaugeTo(1, 0.5f).OnComplete([&] {
            if (++completes < 3) t.Restart();
        });
        for (int i = 0; i < 10; ++i) Scaled(0.25f);
        EXPECT_EQ(completes, 3);
        EXPECT_FALSE(t.IsAlive());
    }
    // Completing the tween from its own OnComplete does not call it again.
    {
        int completes = 0;
        Tween t;
        t = GaugeTo(1, 0.5f).OnComplete([&] {
            ++completes;
            t.Kill(true);
            t.Complete();
        });
        Scaled(1.0f);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(t.IsAlive());
    }
}

// What the last loop's step callback does must not swallow the ending.
TEST_F(Lifetime, TheLastStepCallbackCannotStopOnCompleteOrLeaveTheTweenBehind) {
    struct Case {
        const char* name;
        void (*act)(Tween&);
    } cases[] = {
        {"pauses it", [](Tween& t) { t.Pause(); }},
        {"kills it completing", [](Tween& t) { t.Kill(true); }},
        {"completes it", [](Tween& t) { t.Complete(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gauge->value = 0;
        int completes = 0, steps = 0;
        Tween t;
        t = GaugeTo(1, 0.5f).SetLoops(2).OnComplete([&] { ++completes; }).OnStepComplete([&] {
            if (++steps == 2) c.act(t);
        });
        Scaled(0.25f, 4);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(gauge->value, 1.0f);
        EXPECT_FALSE(t.IsAlive());
    }
}

TEST_F(Lifetime, CallbacksMayGrowThePoolWhileTheyRun) {
    TweenManager small(2);  // current while it lives
    struct Spawner {
        Node* node;
        std::vector<Tween> made;
        int steps = 0;
    } spawner{node};
    // One reference fits std::function's inline buffer, so the closure sits
    // inside the pool's memory: when the pool moves while the callback runs,
    // reading the capture afterwards must still be safe.
    Tween looping = tween::LocalMoveY(node, 1, 0.1f).SetLoops(-1).OnStepComplete([&spawner] {
        for (int i = 0; i < 8; ++i) spawner.made.push_back(tween::Scale(spawner.node, {2, 2, 2}, 10));
        ++spawner.steps;
    });
    LogCapture log;
    for (int i = 0; i < 5; ++i) small.Tick(UpdateMode::Scaled, 0.1f);
    EXPECT_EQ(spawner.steps, 5);
    EXPECT_TRUE(looping.IsAlive());
    EXPECT_EQ(small.Stats().alive, 41);
    EXPECT_GE(small.Stats().capacity, 41);
    for (const Tween& t : spawner.made) EXPECT_TRUE(t.IsAlive());
    EXPECT_TRUE(log.ContainsSubstring("Tween pool full at 2 tweens")) << "a pool too small for its game is named";
}

TEST_F(Lifetime, TickFromInsideACallbackIsIgnored) {
    LogCapture log;
    int completes = 0;
    GaugeTo(1, 0.1f).OnComplete([&] {
        ++completes;
        manager.Tick(UpdateMode::Scaled, 1);
    });
    Scaled(0.2f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

// A pooled enemy's patrol: made paused in physics steps with a start delay,
// restarted when handed out and paused when parked, many times over.
TEST_F(Lifetime, PooledPatrolPausesAndRestartsWithoutCreeping) {
    Node* body = scene.CreateNode("patrol", node);
    Tween patrol = tween::LocalMoveY(body, 1, 0.2f)
                       .SetRelative()
                       .SetEase(Ease::Linear)
                       .SetLoops(-1, LoopType::Yoyo)
                       .SetAutoKill(false)
                       .SetUpdate(UpdateMode::Physics)
                       .SetDelay(0.1f);
    patrol.Pause();
    auto physics = [&](int steps) {
        for (int i = 0; i < steps; ++i) manager.Tick(UpdateMode::Physics, 0.02f);
    };
    physics(50);
    Scaled(1.0f);
    EXPECT_EQ(body->LocalPosition().y, 0.0f);
    EXPECT_FALSE(patrol.IsPlaying());

    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        patrol.Restart(true);
        Scaled(1.0f);  // scaled frames do not move a physics tween
        physics(5);    // the 0.1 s delay
        EXPECT_NEAR(body->LocalPosition().y, 0.0f, 1e-5f);
        physics(5);  // halfway up
        EXPECT_NEAR(body->LocalPosition().y, 0.5f, 1e-4f);
        physics(3 + round % 7);  // parked somewhere along the way
        patrol.Pause();
        physics(10);
    }
    ASSERT_TRUE(patrol.IsAlive());

    // Placed anew before the restart, the node patrols from its new place.
    body->SetLocalPosition({0, 10, 0});
    patrol.Restart(false);
    physics(5);
    EXPECT_NEAR(body->LocalPosition().y, 10.5f, 1e-4f);
}

TEST_F(Lifetime, AFinishedTweenThatDoesNotAutoKillCanBeReplayed) {
    int completes = 0;
    Tween t = GaugeTo(1, 0.5f).SetAutoKill(false).OnComplete([&] { ++completes; });
    Scaled(0.25f, 3);
    EXPECT_TRUE(t.IsAlive());
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(completes, 1);
    gauge->value = 0.5f;
    t.Restart();
    Scaled(0.25f);
    EXPECT_NEAR(gauge->value, 0.75f, 1e-5f) << "the start is read again";
    t.Pause();
    Scaled(0.25f, 4);
    EXPECT_NEAR(gauge->value, 0.75f, 1e-5f);
    t.Play();
    Scaled(0.25f);
    EXPECT_EQ(gauge->value, 1.0f);
    EXPECT_EQ(completes, 2);
    t.Kill(true);
    EXPECT_EQ(completes, 2) << "this play has completed already";
    EXPECT_FALSE(t.IsAlive());
}

TEST_F(Lifetime, RunningTweensAllocateNothing) {
    std::vector<Tween> tweens;
    std::vector<Node*> nodes;
    int steps = 0;
    for (int i = 0; i < 50; ++i) {
        Node* n = scene.CreateNode("busy");
        double big[4] = {1, 2, 3, 4};  // a callback stored on the heap
        switch (i % 3) {
            case 0:
                tweens.push_back(tween::PunchScale(n, {0.1f, 0.1f, 0.1f}, 0.3f, 1, 0).SetLoops(-1).OnStepComplete(
                    [&steps, big] { steps += big[0] > 0; }));
                break;
            case 1:
                tweens.push_back(tween::LocalMoveY(n, 1, 0.25f).SetLoops(-1, LoopType::Yoyo).SetUpdate(true));
                break;
            default:
                tweens.push_back(tween::Move(n, {1, 2, 3}, 0.2f).SetLoops(-1, LoopType::Incremental)
                                     .SetUpdate(UpdateMode::Physics).SetDelay(0.1f).OnStepComplete([&steps] { ++steps; }));
        }
    }
    tw_test::AllocationScope scope;
    for (int i = 0; i < 100; ++i) Frame(1.0f / 60.0f);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_GT(steps, 50);
    for (const Tween& t : tweens) EXPECT_TRUE(t.IsPlaying());
}

TEST(TweenHandles, DeadHandlesAndAMissingManagerAreHarmless) {
    SceneGraph scene;
    Node* n = scene.CreateNode("n");
    Tween stale;
    {
        TweenManager first;
        stale = tween::Scale(n, {2, 2, 2}, 1);
        EXPECT_TRUE(stale.IsAlive());
    }
    Tween none = tween::PunchScale(n, {1, 1, 1}, 1);
    EXPECT_FALSE(none.IsAlive());
    none.SetLoops(3).SetDelay(1).OnComplete([] { FAIL(); }).Kill(true);
    EXPECT_EQ(tween::Kill(n), 0);

    TweenManager second;
    Tween fresh = tween::Scale(n, {3, 3, 3}, 1);
    EXPECT_FALSE(stale.IsAlive()) << "a handle from another manager never matches";
    stale.Kill();
    EXPECT_TRUE(fresh.IsAlive());
    EXPECT_FALSE(Tween().IsAlive());
}

// A tick walks only the tweens that run; one that a callback earlier in
// the same tick pauses, resumes or restarts is seen as it now stands.
TEST_F(Lifetime, ACallbackThatPausesOrResumesALaterTweenActsInTheSameTick) {
    Gauge* other = node->AddComponent<Gauge>();
    struct Case {
        const char* name;
        bool pausedFirst;
        void (*act)(Tween&);
        float after;  // the later tween's value after the tick
    } cases[] = {
        {"pauses it", false, [](Tween& t) { t.Pause(); }, 0.0f},
        {"resumes it", true, [](Tween& t) { t.Play(); }, 0.25f},
        {"restarts it", true, [](Tween& t) { t.Restart(); }, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gauge->value = 0;
        other->value = 0;
        Tween first, later;
        auto make = [&] {
            first = GaugeTo(1, 0.25f);
            later = tween::Float(other, &tw_test::GetGauge, &tw_test::SetGauge, 1, 1).SetEase(Ease::Linear);
        };
        make();
        if (later.Slot() < first.Slot()) {  // a tick goes in slot order: the later one must come later
            first.Kill();
            later.Kill();
            make();
        }
        ASSERT_GT(later.Slot(), first.Slot());
        first.OnComplete([&] { c.act(later); });
        if (c.pausedFirst) later.Pause();
        Scaled(0.25f);
        EXPECT_FALSE(first.IsAlive());
        EXPECT_NEAR(other->value, c.after, 1e-6f);
        later.Kill();
    }
}
