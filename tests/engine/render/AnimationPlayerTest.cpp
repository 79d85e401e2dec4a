/*
 * Drives an AnimationPlayer by hand: Play picks a state by name, Tick moves its clock, and
 * NormalizedTime is the time played divided by the state's length. A one-shot state stops at 1,
 * while a looping one goes on counting.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/AnimationPlayer.h"
#include "engine/scene/SceneGraph.h"

using namespace eng;

TEST(AnimationPlayer, PlaysNamedStatesAndWarnsAboutUnknownOnes) {
    SceneGraph scene;
    auto* player = scene.CreateNode("Achievement_Popup")->AddComponent<AnimationPlayer>();
    player->AddState("Achievement_Popup_Base_Animation", 2.0f);
    player->AddState("Idle", 0.5f, true);

    {
        LogCapture log;
        EXPECT_FALSE(player->Play("Achievement_Popup"));
        EXPECT_TRUE(log.Contains("AnimationPlayer on 'Achievement_Popup' has no state named 'Achievement_Popup'."));
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_EQ(player->CurrentState(), "");
    }

    ASSERT_TRUE(player->Play("Achievement_Popup_Base_Animation"));
    player->Tick(0.5f);
    // Half a second into a state of two seconds.
    EXPECT_FLOAT_EQ(player->NormalizedTime(), 0.25f);
    {
        LogCapture log;
        player->Play("Missing");
        EXPECT_EQ(player->CurrentState(), "Achievement_Popup_Base_Animation") << "an unknown name changes nothing";
        EXPECT_FLOAT_EQ(player->NormalizedTime(), 0.25f);
    }
    // Playing it again restarts it.
    player->Play("Achievement_Popup_Base_Animation");
    EXPECT_FLOAT_EQ(player->NormalizedTime(), 0.0f);
    player->Tick(1.5f);
    // Three seconds on a two-second state: the clock stops at the end, and the finished state
    // stays current.
    player->Tick(1.5f);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FLOAT_EQ(player->NormalizedTime(), 1.0f);
    EXPECT_EQ(player->CurrentState(), "Achievement_Popup_Base_Animation");

    player->Play("Idle");
    player->Tick(1.25f);
    EXPECT_TRUE(player->IsPlaying()) << "looping states go on";
    // 1.25 / 0.5: the whole part counts the loops done, the fraction is the place in the present
    // one.
    EXPECT_FLOAT_EQ(player->NormalizedTime(), 2.5f);
}
