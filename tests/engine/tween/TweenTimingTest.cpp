// Timing of single tweens: eases, delays, loops, update modes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/Animations.h"
#include "tests/engine/tween/TweenFixture.h"

using namespace eng;
using tw_test::Gauge;
using tw_test::TweenFixture;

namespace {
using Tweens = TweenFixture;
}

// Walks the enum by casting 0 up to Count, so an ease added before Count is covered without
// touching this test. The ends are compared with EXPECT_EQ, not a tolerance, because other tests
// here expect a finished tween to sit exactly on its end value. Times outside 0 to 1 are held to
// the nearer end, so -0.5 gives 0 and 1.5 gives 1, even for eases that overshoot in between.
TEST(Ease, EveryEaseStartsAtZeroAndEndsExactlyAtOne) {
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << i;
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << i;
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << i;
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f) << i;
    }
}

// The expected values follow from the curves' formulas: OutQuart at 0.5 is 1 - 0.5^4 = 0.9375, and
// OutExpo at 0.5 is 1 - 2^-5 = 0.96875. InOutQuad is sampled on both sides of the middle, since
// each half has its own formula. The OutBounce rows take the first touch of 1 at 1/2.75 and the
// bottom of the following dip at 1.5/2.75.
TEST(Ease, KnownMidpoints) {
    struct Case {
        Ease ease;
        float t, value;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},      {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},  {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutQuart, 0.5f, 0.9375f}, {Ease::OutExpo, 0.5f, 0.96875f},  {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::OutBounce, 1 / 2.75f, 1.0f}, {Ease::OutBounce, 1.5f / 2.75f, 0.75f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
    // The two Back eases are checked for the side they stray to, not for an amount, so the size of
    // the overshoot may be tuned without breaking this.
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f) << "InBack pulls back before it goes";
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f) << "OutBack overshoots";
}

TEST_F(Tweens, ToTweensEaseOutQuadByDefaultAndRelativeAddsToTheStart) {
    // The handle is dropped at once and the tween still runs, as the manager holds it. No ease is
    // set, so halfway reads 1 - 0.5^2 = 0.75, where linear time would give 0.5.
    tween::Float(gauge, &tw_test::GetGauge, &tw_test::SetGauge, 1.0f, 1.0f);
    Scaled(0.5f);
    EXPECT_NEAR(gauge->value, 0.75f, 1e-6f);
    Scaled(0.5f);
    EXPECT_EQ(gauge->value, 1.0f);

    // The first tween has ended by now, so nothing overwrites this 2. The relative end is 2 + 3 =
    // 5, and half of the way there is 3.5.
    gauge->value = 2;
    GaugeTo(3, 1).SetRelative();
    Scaled(0.5f);
    EXPECT_NEAR(gauge->value, 3.5f, 1e-5f);
    Scaled(0.5f);
    EXPECT_EQ(gauge->value, 5.0f);
}

TEST_F(Tweens, StartValueIsReadWhenTheDelayEnds) {
    Tween t = GaugeTo(1, 1).SetDelay(0.5f);
    Scaled(0.25f);
    EXPECT_EQ(gauge->value, 0.0f) << "nothing moves during the delay";
    EXPECT_TRUE(t.IsPlaying());
    // Elapsed leaves the delay out: 0.25 s have been ticked, yet it still reads 0.
    EXPECT_EQ(t.Elapsed(), 0.0f);
    gauge->value = 5;  // set by someone else while the tween waits
    Scaled(0.5f);      // 0.25 s finish the delay, 0.25 s go into the tween
    EXPECT_NEAR(t.Elapsed(), 0.25f, 1e-6f);
    EXPECT_NEAR(gauge->value, 4.0f, 1e-5f) << "from 5 toward 1, a quarter of the way";
    // 0.25 s were already spent in the tween, so 0.75 s more reach its length of 1 s exactly.
    Scaled(0.75f);
    EXPECT_EQ(gauge->value, 1.0f);
    EXPECT_FALSE(t.IsAlive());
}

// The gauge goes 0 -> 1 in 1 s on linear time, looped.
TEST_F(Tweens, LoopsRepeatReverseAndClimbAndCarryLeftoverTime) {
    // Each row ticks `steps` times by `dt` and states what is left. Four steps of 0.3 s make 1.2
    // s, so one loop is done and 0.2 carries into the second. One step of 2.5 s crosses two ends
    // and must call back for both. 45 steps of 0.25 s make 11.25 s: eleven yoyo loops are done,
    // the twelfth runs backwards, and the value is 1 - 0.25 = 0.75. Incremental at 1.5 s has its
    // second loop climbing from 1, hence 1.5.
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        float dt;
        int steps;
        float value;
        int stepCalls, completeCalls;
        bool alive;
    } cases[] = {
        {"restart, second loop", LoopType::Restart, 3, 0.25f, 5, 0.25f, 1, 0, true},
        {"restart, leftover carried", LoopType::Restart, 3, 0.3f, 4, 0.2f, 1, 0, true},
        {"restart, done", LoopType::Restart, 3, 0.5f, 7, 1.0f, 3, 1, false},
        {"one step over two loop ends", LoopType::Restart, 5, 2.5f, 1, 0.5f, 2, 0, true},
        {"one step past the end", LoopType::Restart, 2, 5.0f, 1, 1.0f, 2, 1, false},
        {"yoyo, on the way back", LoopType::Yoyo, 2, 0.25f, 5, 0.75f, 1, 0, true},
        {"yoyo, even count ends at start", LoopType::Yoyo, 2, 0.25f, 9, 0.0f, 2, 1, false},
        {"yoyo, odd count ends at end", LoopType::Yoyo, 3, 0.5f, 7, 1.0f, 3, 1, false},
        {"yoyo without end", LoopType::Yoyo, -1, 0.25f, 45, 0.75f, 11, 0, true},
        {"incremental, second loop", LoopType::Incremental, 3, 0.25f, 6, 1.5f, 1, 0, true},
        {"incremental, done", LoopType::Incremental, 3, 0.5f, 8, 3.0f, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gauge->value = 0;
        int steps = 0, completes = 0;
        Tween t = GaugeTo(1, 1)
                      .SetLoops(c.loops, c.type)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { ++completes; });
        Scaled(c.dt, c.steps);
        EXPECT_NEAR(gauge->value, c.value, 1e-4f);
        EXPECT_EQ(steps, c.stepCalls);
        EXPECT_EQ(completes, c.completeCalls);
        EXPECT_EQ(t.IsAlive(), c.alive);
        // The loop count is asked of live tweens alone, where it must equal the number of step
        // callbacks made so far.
        if (c.alive) {
            EXPECT_EQ(t.CompletedLoops(), c.stepCalls);
        }
        // Rows that leave the tween alive would otherwise go on writing the gauge during the next
        // row, and call back into `steps` and `completes` after they have gone out of scope. For
        // finished rows this does nothing.
        t.Kill();
    }
}

TEST_F(Tweens, ZeroLengthTweensFinishOnTheirFirstStep) {
    int completes = 0;
    GaugeTo(3, 0).OnComplete([&] { ++completes; });
    Scaled(0.1f);
    EXPECT_EQ(gauge->value, 3.0f);
    EXPECT_EQ(completes, 1);

    int steps = 0;
    // With no length, no amount of time is used up by a loop, so the carry-over of leftover time
    // cannot end the step by itself. The rule is one loop per tick: three ticks, three step
    // callbacks.
    Tween endless = GaugeTo(4, 0).SetLoops(-1).OnStepComplete([&] { ++steps; });
    Scaled(0.1f, 3);  // must not spin forever inside one step
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(endless.IsAlive());
}

TEST_F(Tweens, ScaledTweensStandStillAtTimeScaleZeroRealTimeAndPhysicsTweensDoNot) {
    Gauge* scaled = node->AddComponent<Gauge>();
    Gauge* real = node->AddComponent<Gauge>();
    Gauge* physics = node->AddComponent<Gauge>();
    // A length of 0.1 s lets the ten frozen frames below, 0.5 s of real time, run well past the
    // end of the real-time tween, which also shows that OnComplete is not repeated.
    auto to1 = [](Gauge* g) { return tween::Float(g, &tw_test::GetGauge, &tw_test::SetGauge, 1, 0.1f).SetEase(Ease::Linear); };
    to1(scaled);
    int realDone = 0;
    to1(real).SetUpdate(true).OnComplete([&] { ++realDone; });
    to1(physics).SetUpdate(UpdateMode::Physics);

    clock.timeScale = 0;
    for (int i = 0; i < 10; ++i) Frame(0.05f);
    EXPECT_EQ(scaled->value, 0.0f);
    EXPECT_EQ(physics->value, 0.0f) << "no physics steps while the game is frozen";
    EXPECT_EQ(real->value, 1.0f);
    EXPECT_EQ(realDone, 1);

    clock.timeScale = 1;
    Frame(0.05f);  // two physics steps of 0.02 s are due, 0.01 s stays in the accumulator
    // The scaled tween gets the whole frame, 0.05 of 0.1 s, while the physics tween gets its two
    // fixed steps, 0.04 of 0.1 s.
    EXPECT_NEAR(scaled->value, 0.5f, 1e-5f);
    EXPECT_NEAR(physics->value, 0.4f, 1e-5f);
}

// The level countdown: the number's alpha fades 1 -> 0 in 1 s, four times,
// after 1.6 s, on real time while the game is frozen.
TEST_F(Tweens, CountdownFadeStepsAtEachSecondAfterItsDelay) {
    clock.timeScale = 0;
    gauge->value = 1;
    std::vector<float> stepTimes, valuesAtStep;
    float completedAt = -1;
    int left = 4;
    GaugeTo(0, 1)
        .SetUpdate(true)
        .SetLoops(4, LoopType::Restart)
        .SetDelay(1.6f)
        .OnStepComplete([&] {
            // Frame advances the clock before it ticks the tweens, so this is the time at the end
            // of the frame in which the loop ended, up to one frame later than the exact moment.
            stepTimes.push_back(clock.unscaledTime);
            // The end value is written before the step callback runs, so 0 is seen here even
            // though leftover time then starts the next repetition within the same tick.
            valuesAtStep.push_back(gauge->value);
            --left;
        })
        .OnComplete([&] { completedAt = clock.unscaledTime; });

    const float dt = 1.0f / 60.0f;
    float lastSeen = 1;
    bool restartedFromOne = true;
    while (clock.unscaledTime < 6.5f) {
        size_t before = stepTimes.size();
        Frame(dt);
        // After the last step `left` is 0 and the gauge stays faded out, so that frame is skipped.
        // In the others at most one frame of leftover time has been played, which leaves the alpha
        // near 1 - 1/60 = 0.983.
        if (stepTimes.size() > before && left > 0)
            restartedFromOne &= gauge->value > 0.95f;  // a new repetition began from the start alpha
        // The small margin keeps rounding in the summed frame times from putting the first fading
        // frame under this check.
        if (clock.unscaledTime < 1.6f - 1e-3f) {
            EXPECT_EQ(gauge->value, 1.0f);
        }
        lastSeen = gauge->value;
    }
    const float expected[] = {2.6f, 3.6f, 4.6f, 5.6f};
    ASSERT_EQ(stepTimes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GE(stepTimes[i], expected[i] - 1e-3f) << i;
        // The allowance is the same one frame for all four steps, so lateness that added up from
        // loop to loop would outgrow it.
        EXPECT_LE(stepTimes[i], expected[i] + dt + 1e-3f) << i << ": the steps drift";
        EXPECT_EQ(valuesAtStep[i], 0.0f) << "each repetition ends faded out";
    }
    EXPECT_TRUE(restartedFromOne);
    // Exact equality holds because the last step callback and OnComplete run in the same tick and
    // read the same clock.
    EXPECT_EQ(completedAt, stepTimes.back());
    EXPECT_EQ(left, 0);
    EXPECT_EQ(lastSeen, 0.0f);
}

// Yoyo colour pulse without end, as on the loading text.
TEST_F(Tweens, EndlessYoyoOnFourLanesKeepsPulsing) {
    struct Tint : ComponentOf<Tint> {
        Vec4 color{0, 0, 0, 1};
    };
    Tint* tint = node->AddComponent<Tint>();
    // The accessor pair carries the whole colour as one TweenValue; the integer argument is not
    // needed for a single field.
    TweenAccess access{[](Object* o, intptr_t) { return TweenValue(static_cast<Tint*>(o)->color); },
                       [](Object* o, intptr_t, const TweenValue& v) { static_cast<Tint*>(o)->color = v.V4(); }};
    Tween t = manager.To(tint, access, TweenValue(Vec4(1, 1, 1, 1)), 1, 4).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear);
    Scaled(0.1f, 5);
    EXPECT_NEAR(tint->color.x, 0.5f, 1e-4f);
    Scaled(0.1f, 10);
    EXPECT_NEAR(tint->color.y, 0.5f, 1e-4f) << "on the way back";
    // Alpha starts and ends at 1, so it has to hold still while the other three lanes move.
    EXPECT_EQ(tint->color.w, 1.0f);
    // This brings the total to 101.5 s. 101 loops are done, an odd number, so the pulse is halfway
    // back at 0.5. The tolerance is wider because a thousand additions of 0.1 gather rounding.
    Scaled(0.1f, 1000);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_NEAR(tint->color.z, 0.5f, 1e-3f);
}

TEST_F(Tweens, NodeHelpersMoveTheirOwnProperty) {
    // The parent's offset tells world from local: a child at local (1, 2, 3) stands at world (1,
    // 12, 3). MoveY to world 0 must therefore leave local y at -10, with x and z untouched.
    Node* parent = scene.CreateNode("parent");
    parent->SetLocalPosition({0, 10, 0});
    struct Case {
        const char* name;
        Tween (*make)(Node*);
        Vec3 (*read)(const Node*);
        Vec3 expected;
    } cases[] = {
        {"Move is world", [](Node* n) { return tween::Move(n, {0, 0, 0}, 1); },
         [](const Node* n) { return n->Position(); }, {0, 0, 0}},
        {"LocalMove", [](Node* n) { return tween::LocalMove(n, {4, 5, 6}, 1); },
         [](const Node* n) { return n->LocalPosition(); }, {4, 5, 6}},
        {"MoveY is world y only", [](Node* n) { return tween::MoveY(n, 0, 1); },
         [](const Node* n) { return n->LocalPosition(); }, {1, -10, 3}},
        {"LocalMoveY", [](Node* n) { return tween::LocalMoveY(n, 5, 1); },
         [](const Node* n) { return n->LocalPosition(); }, {1, 5, 3}},
        {"Scale", [](Node* n) { return tween::Scale(n, {2, 3, 4}, 1); },
         [](const Node* n) { return n->LocalScale(); }, {2, 3, 4}},
        {"PunchPosition ends where it began", [](Node* n) { return tween::PunchPosition(n, {0, 1, 0}, 1); },
         [](const Node* n) { return n->LocalPosition(); }, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new child for each row, so no row starts from where another one ended.
        Node* child = scene.CreateNode("child", parent);
        child->SetLocalPosition({1, 2, 3});
        Tween t = c.make(child);
        EXPECT_TRUE(t.IsAlive());
        Scaled(0.25f, 4);
        Vec3 v = c.read(child);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
        EXPECT_FALSE(t.IsAlive());
    }
}

TEST_F(Tweens, RotateTurnsAlongTheShortArc) {
    tween::Rotate(node, math::TurnY(90), 1).SetEase(Ease::Linear);
    Scaled(0.25f);  // at a quarter (not half) a blend of the lanes would be a degree off
    // A quarter of 90 degrees is 22.5, leaving 67.5. The two angles add up to 90, which places the
    // node on the direct arc and not off to one side of it.
    EXPECT_NEAR(math::Angle(node->Rotation(), QuatIdentity()), 22.5f, 0.05f);
    EXPECT_NEAR(math::Angle(node->Rotation(), math::TurnY(90)), 67.5f, 0.05f);
    Scaled(0.75f);
    EXPECT_NEAR(math::Angle(node->Rotation(), math::TurnY(90)), 0.0f, 0.01f);
}

// A tick walks only the live tweens of its mode, yet sees what a callback
// changes as a walk over every record would: a tween put on this mode
// mid-tick moves in it, one taken off it does not, one made mid-tick waits.
TEST_F(Tweens, ATickSeesUpdateModesChangedByACallbackOfThatTick) {
    Gauge* joining = node->AddComponent<Gauge>();
    Gauge* leaving = node->AddComponent<Gauge>();
    Gauge* made = node->AddComponent<Gauge>();
    auto to1 = [](Gauge* g) { return tween::Float(g, &tw_test::GetGauge, &tw_test::SetGauge, 1, 1).SetEase(Ease::Linear); };
    Tween madeMidTick;
    Tween first = GaugeTo(1, 0.1f);  // the lowest slot: its callback runs before the others are reached
    Tween join = to1(joining).SetUpdate(UpdateMode::Physics);
    Tween leave = to1(leaving);
    first.OnComplete([&] {
        join.SetUpdate(UpdateMode::Scaled);
        leave.SetUpdate(UpdateMode::Physics);
        madeMidTick = to1(made);
    });
    ASSERT_LT(first.Slot(), join.Slot());
    ASSERT_LT(first.Slot(), leave.Slot());

    // 0.25 s outlasts the 0.1 s of `first`, so its callback fires in this very tick. `join` then
    // receives the full 0.25 s, not just what `first` left over.
    Scaled(0.25f);
    EXPECT_EQ(gauge->value, 1.0f);
    EXPECT_NEAR(joining->value, 0.25f, 1e-6f);
    EXPECT_EQ(leaving->value, 0.0f);
    EXPECT_TRUE(madeMidTick.IsAlive());
    EXPECT_EQ(made->value, 0.0f);
    Scaled(0.25f);
    EXPECT_NEAR(made->value, 0.25f, 1e-6f);
    // `leave` was taken off the scaled mode before it ever moved, so it starts from 0 here and 0.5
    // s bring it to 0.5.
    manager.Tick(UpdateMode::Physics, 0.5f);
    EXPECT_NEAR(leaving->value, 0.5f, 1e-6f);
}

// A spin of endless incremental quarter turns: every loop turns along its
// own arc, as a fresh slerp between that loop's ends would.
TEST_F(Tweens, AnEndlessSpinFollowsEachLoopsOwnArc) {
    tween::Rotate(node, math::TurnY(90), 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    for (int loop = 0; loop < 5; ++loop) {
        Scaled(0.25f);
        const Quat from = math::TurnY(90.0f * float(loop)), to = math::TurnY(90.0f * float(loop + 1));
        EXPECT_NEAR(math::Angle(node->Rotation(), math::Slerp(from, to, 0.25f)), 0.0f, 0.02f) << loop;
        // Ends the loop exactly, so the next pass starts without leftover time. Five passes turn
        // 450 degrees, which takes the spin beyond a full circle.
        Scaled(0.75f);
    }
}

// Where nothing is drawn, a tween marked looks-only waits with its time
// held, as on a parked node, and the rest run; let go, it goes on from
// where it stood. TweenAnimation hands its mark to its tween.
TEST_F(Tweens, HeldLooksWaitWhereTheyStandAndOtherTweensRun) {
    Gauge* rule = node->AddComponent<Gauge>();
    Tween looks = GaugeTo(1, 1).SetLooksOnly();
    tween::Float(rule, &tw_test::GetGauge, &tw_test::SetGauge, 1, 1).SetEase(Ease::Linear);
    Node* spin = scene.CreateNode("spin");
    auto* anim = spin->AddComponentWith<TweenAnimation>([](TweenAnimation& a) {
        a.kind = TweenAnimation::Kind::LocalMove;
        a.value = {0, 1, 0};
        a.ease = Ease::Linear;
        a.looksOnly = true;
    });
    // The animation is expected to be playing once the starts have run, so this has to come before
    // the first tick.
    scene.RunStarts();
    ASSERT_TRUE(anim->IsPlaying());

    Scaled(0.25f);
    manager.HoldLooks(true);
    Scaled(0.5f);
    EXPECT_NEAR(gauge->value, 0.25f, 1e-6f);
    EXPECT_NEAR(spin->LocalPosition().y, 0.25f, 1e-6f);
    EXPECT_NEAR(rule->value, 0.75f, 1e-6f);
    // Holding is not pausing: a held tween still reports that it is playing.
    EXPECT_TRUE(looks.IsPlaying());
    manager.HoldLooks(false);
    Scaled(0.25f);
    // 0.25 s before the hold and 0.25 s after it give 0.5. Had the held 0.5 s been counted, the
    // gauge would already be at 1.
    EXPECT_NEAR(gauge->value, 0.5f, 1e-6f);
    EXPECT_NEAR(spin->LocalPosition().y, 0.5f, 1e-6f);
}
