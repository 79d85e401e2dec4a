/*
 * Plays input written in advance into an InputState and checks the frame in which each action
 * lands. A ScriptedInput is filled through chained calls, attached to a state, and then polled
 * from that state's BeginFrame, so its actions show in the same frame. Its frame count and clock
 * start when it is attached. The later tests cover lifetime: the state and its sources may be
 * destroyed in either order, even while sources are being polled.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/Input.h"

using eng::Axis;
using eng::AxisSource;
using eng::InputState;
using eng::Key;
using eng::ScriptedInput;
using eng::TouchPhase;
using eng::Vec2;

TEST(ScriptedInput, FiresEachActionInItsFrameOrAtItsTime) {
    InputState in;
    ScriptedInput script;
    // Actions written before any AtFrame or AtTime belong to frame 0. The chain need not be in
    // playing order: the frame 4 action comes last here, after one due at 1.0 s, and still fires
    // in frame 4.
    script.SetAxis(Axis::Horizontal, 1.0f)
        .AtFrame(2).PressKey(Key::Space)
        .AtFrame(3).ReleaseKey(Key::Space).SetAxis(Axis::Horizontal, 0.0f)
        .AtTime(0.5).BeginTouch(0, {10, 20})
        .AtTime(0.6).MoveTouch(0, {30, 20})
        .AtTime(1.0).EndTouch(0)
        .AtFrame(4).SetAxis(Axis::Vertical, -0.25f, AxisSource::OnScreenJoystick);
    in.Attach(script);

    struct Expect {
        float horizontal, vertical;
        bool spaceDown, spaceUp;
        int touches;
        TouchPhase phase;
    };
    // Frames of 0.1 s; the script's clock reads 0 in frame 0, so time t falls
    // in frame 10 * t.
    const Expect frames[] = {
        {1, 0, false, false, 0, TouchPhase::Began},
        {1, 0, false, false, 0, TouchPhase::Began},
        {1, 0, true, false, 0, TouchPhase::Began},
        {0, 0, false, true, 0, TouchPhase::Began},
        {0, -0.25f, false, false, 0, TouchPhase::Began},
        {0, -0.25f, false, false, 1, TouchPhase::Began},  // 0.5 s
        {0, -0.25f, false, false, 1, TouchPhase::Moved},  // 0.6 s
        {0, -0.25f, false, false, 1, TouchPhase::Stationary},
        {0, -0.25f, false, false, 1, TouchPhase::Stationary},
        {0, -0.25f, false, false, 1, TouchPhase::Stationary},
        {0, -0.25f, false, false, 1, TouchPhase::Ended},  // 1.0 s
    };
    for (int f = 0; f < 11; ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        // Still false ahead of frame 10, because the end of the touch at 1.0 s has yet to fire.
        EXPECT_FALSE(script.Finished());
        in.BeginFrame(0.1f);
        EXPECT_EQ(script.Frame(), f);
        const Expect& e = frames[f];
        EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), e.horizontal);
        EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), e.vertical);
        EXPECT_EQ(in.GetKeyDown(Key::Space), e.spaceDown);
        EXPECT_EQ(in.GetKeyUp(Key::Space), e.spaceUp);
        ASSERT_EQ(in.TouchCount(), e.touches);
        // In rows without a touch the phase is only a filler and is not compared.
        EXPECT_TRUE(e.touches == 0 || in.GetTouch(0).phase == e.phase);
    }
    // The script ends the touch without a position, so it stays where the move left it.
    EXPECT_EQ(in.GetTouch(0).position, Vec2(30, 20));
    EXPECT_TRUE(script.Finished());
    in.BeginFrame(0.1f);
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST(ScriptedInput, CountsFramesFromWhenItIsAttached) {
    InputState in;
    // These 2.5 s pass before the script is attached and must not count towards its frame or its
    // time.
    for (int i = 0; i < 5; ++i) in.BeginFrame(0.5f);
    ScriptedInput script;
    // Both actions fall in the script's second frame: frame 1 begins when its clock reads 0.5.
    script.AtFrame(1).PressKey(Key::Enter).AtTime(0.5).PressKey(Key::Escape);
    in.Attach(script);
    in.BeginFrame(0.5f);
    EXPECT_FALSE(in.GetKey(Key::Enter));
    EXPECT_FALSE(in.GetKey(Key::Escape));
    in.BeginFrame(0.5f);
    EXPECT_TRUE(in.GetKeyDown(Key::Enter));
    EXPECT_TRUE(in.GetKeyDown(Key::Escape));
}

TEST(ScriptedInput, EitherSideMayGoFirst) {
    // Held by pointer so the script can be destroyed while the state it is attached to lives on.
    auto script = std::make_unique<ScriptedInput>();
    script->AtFrame(1).PressKey(Key::Tab);
    {
        InputState in;
        in.Attach(*script);
        in.BeginFrame();
        EXPECT_EQ(script->AttachedTo(), &in);
    }
    // The state went first and cleared the script's link, which leaves the script free to be
    // attached again.
    EXPECT_EQ(script->AttachedTo(), nullptr);

    InputState in;
    in.Attach(*script);
    ScriptedInput second;
    second.AtFrame(0).PressKey(Key::B);
    in.Attach(second);
    script.reset();  // detaches itself; the next frame must not poll it
    in.BeginFrame();
    EXPECT_FALSE(in.GetKey(Key::Tab));
    // The source that remains is still polled after its neighbour has gone.
    EXPECT_TRUE(in.GetKey(Key::B));
}

// A bot that drops its helper script while being polled, before the helper's
// turn in the same frame.
TEST(ScriptedInput, ASourceMayDestroyALaterOneWhilePolled) {
    // Holds the address of the owning pointer, so the reset both destroys the helper and leaves
    // the test's own pointer null.
    struct Dropper final : eng::InputSource {
        std::unique_ptr<ScriptedInput>* victim = nullptr;
        void Poll(InputState&, float) override { victim->reset(); }
    };
    InputState in;
    auto helper = std::make_unique<ScriptedInput>();
    helper->PressKey(Key::H);
    Dropper dropper;
    dropper.victim = &helper;
    // Attached first and so polled first, which puts the helper's destruction ahead of its turn.
    in.Attach(dropper);
    in.Attach(*helper);
    in.BeginFrame();
    EXPECT_EQ(helper, nullptr);
    // The press of H was due in this very frame, so a helper that was still polled would show
    // here.
    EXPECT_FALSE(in.GetKey(Key::H));
}
