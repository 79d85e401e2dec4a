/*
 * Plays clips and sets volumes on an AudioController, then reads back its sources, clips and
 * gains. Sound and hand-overs move forward only when a test ticks the runtime, so each expected
 * value belongs to a known amount of time. Music and effects have separate volumes: the music
 * setting acts on the music source, the effects setting on the global listener. MenuController
 * joins the two to the stored settings, keeping raw values in the store and passing curved ones to
 * the audio. The last tests follow a hand-over from one track to the next, also across a scene
 * load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "engine/render/UISlider.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/MenuController.h"
#include "tests/game/round/RoundFixture.h"

namespace tarrowin::roundtest {
namespace {

using AudioControllerTest = RoundFixture;

// Requests 3 and 7 are short, so sources 3 and 7 fall idle after 0.2 s while the 2 s clips play
// on. The next two effects take 3, then 7, and the list does not grow. A third finds no idle
// source and is lost, not queued.
TEST_F(AudioControllerTest, TenEffectSourcesAtMostAndIdleOnesAreReusedLowestFirst) {
    AudioController* audio = MakeAudio();
    auto longClip = Clip("long", 2.0f);
    auto shortClip = Clip("short", 0.1f);
    // Eleven in one frame: ten sources, the eleventh request dropped.
    for (int i = 0; i < 11; ++i) audio->PlayOneShotSoundEffect(i == 3 || i == 7 ? shortClip : longClip);
    ASSERT_EQ(audio->SoundEffectSources().size(), 10u);
    for (const auto& s : audio->SoundEffectSources()) EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(Count("long") + Count("short"), 10);

    rt.Tick(0.2f);  // the two short ones have ended
    EXPECT_FALSE(audio->SoundEffectSources()[3]->IsPlaying());
    EXPECT_FALSE(audio->SoundEffectSources()[7]->IsPlaying());

    audio->PlayPickupSoundEffect();
    EXPECT_TRUE(audio->SoundEffectSources()[3]->IsPlaying());
    EXPECT_FALSE(audio->SoundEffectSources()[7]->IsPlaying());
    audio->PlayLostSelfHit();
    EXPECT_TRUE(audio->SoundEffectSources()[7]->IsPlaying());
    audio->PlayLostTimeOut();  // all busy again: dropped
    EXPECT_EQ(audio->SoundEffectSources().size(), 10u);
    EXPECT_EQ(Count("pickup"), 1);
    EXPECT_EQ(Count("self"), 1);
    EXPECT_EQ(Count("timeout"), 0);
}

// A null clip is skipped before a source is made for it, so the effect list stays empty. The three
// requests leave one warning in all.
TEST_F(AudioControllerTest, EmptyClipsPlayNothingAndMakeNoSource) {
    AudioController* audio = MakeAudio(1);
    audio->_pickupSoundEffect = nullptr;
    audio->_mainMenuMusic = nullptr;
    eng::LogCapture log;
    audio->PlayPickupSoundEffect();
    audio->PlayMainMenuMusic();
    audio->PlayBackgroundMusic(5);  // no such track
    EXPECT_TRUE(audio->SoundEffectSources().empty());
    EXPECT_FALSE(audio->IsBackgroundMusicPlaying());
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 1);
}

// The table agrees with the setting raised to the power 2.7: 0.5 gives 0.15389 and 0.25 gives
// 0.02368, while 0 and 1 stay put. The tolerance is half a unit in the fifth decimal, the
// precision of the table.
TEST_F(AudioControllerTest, VolumeCurveMatchesItsReferenceValues) {
    const std::pair<float, float> table[] = {{0, 0}, {0.25f, 0.02368f}, {0.5f, 0.15389f}, {0.75f, 0.45990f}, {1, 1}};
    for (auto [setting, volume] : table) EXPECT_NEAR(CurvedVolume(setting), volume, 5e-6f) << setting;
}

TEST_F(AudioControllerTest, DefaultSettingsWithBothSlidersGiveCurvedVolumesAndStoreRawOnes) {
    AudioController* audio = MakeAudio();
    audio->PlayMainMenuMusic();
    eng::Node* settings = rt.Scene().CreateNode("settings");
    auto* music = rt.Scene().CreateNode("music", settings)->AddComponent<eng::UISlider>();
    auto* effects = rt.Scene().CreateNode("effects", settings)->AddComponent<eng::UISlider>();
    // The sliders are linked in the setup function because the controller writes to them while it
    // is being created; no frame runs before the checks.
    settings->AddComponentWith<MenuController>([&](MenuController& v) {
        v.audioSlider = music;
        v.sfxSlider = effects;
    });
    EXPECT_EQ(music->NormalizedValue(), 0.5f);
    EXPECT_EQ(effects->NormalizedValue(), 0.5f);
    EXPECT_NEAR(audio->MusicSource()->Volume(), 0.15389f, 5e-6f);
    EXPECT_NEAR(eng::AudioListener::Volume(), 0.15389f, 5e-6f);
    // The raw 0.5 is stored. If the curved 0.15389 were stored instead, the next start would curve
    // it a second time and the game would get quieter with each launch.
    EXPECT_EQ(store.GetFloat("audioVolume"), 0.5f);
    EXPECT_EQ(store.GetFloat("sfxVolume"), 0.5f);
    // The effects setting never scales the music.
    EXPECT_NEAR(audio->MusicSource()->EffectiveGain(), 0.15389f, 5e-6f);
}

TEST_F(AudioControllerTest, StoredSettingsWithoutSlidersAreAppliedUnchangedOnCreation) {
    // Has to be stored before the controller exists, since it reads its settings on creation.
    store.SetFloat("audioVolume", 0.25f);
    AudioController* audio = MakeAudio();
    audio->PlayBackgroundMusic(0);
    auto* volumes = rt.Scene().CreateNode("menu")->AddComponent<MenuController>();
    EXPECT_EQ(volumes->audioVolume, 0.25f);
    EXPECT_EQ(volumes->sfxVolume, 0.5f);  // absent key: the default stays
    // A level has no sliders; its volumes hold from its first frame all the same.
    EXPECT_NEAR(audio->MusicSource()->Volume(), 0.02368f, 5e-6f);
    EXPECT_NEAR(eng::AudioListener::Volume(), 0.15389f, 5e-6f);
    // Without sliders to read, both updates work from the settings already held. Results equal to
    // those above show that the curve is applied to the raw setting and not to the last volume.
    volumes->UpdateAudioVolumes();
    volumes->UpdateSfxVolumes();
    EXPECT_EQ(store.GetFloat("audioVolume"), 0.25f);
    EXPECT_NEAR(audio->MusicSource()->Volume(), 0.02368f, 5e-6f);
    EXPECT_NEAR(eng::AudioListener::Volume(), 0.15389f, 5e-6f);
}

TEST_F(AudioControllerTest, MusicVolumeAppliedBeforeAnyTrackIsKeptForTheFirstTrack) {
    AudioController* audio = MakeAudio();
    audio->SetBackgroundMusicVolume(0.2f);
    audio->SetSoundEffectsVolume(0.1f);
    audio->PlayMainMenuMusic();
    EXPECT_TRUE(audio->IsBackgroundMusicPlaying());
    // The music setting waits for the first track. A gain of 0.2 also shows that the effects
    // volume stays out of it; with both applied it would be 0.02.
    EXPECT_FLOAT_EQ(audio->MusicSource()->EffectiveGain(), 0.2f);
}

TEST_F(AudioControllerTest, MenuMusicReplacesALevelTrackAtTheSameVolume) {
    AudioController* audio = MakeAudio();
    audio->PlayBackgroundMusic(1);
    audio->SetBackgroundMusicVolume(0.3f);
    rt.Tick(0.1f);
    audio->PlayMainMenuMusic();
    eng::AudioSource* music = audio->MusicSource();
    EXPECT_EQ(music->Clip()->Name(), "menu");
    EXPECT_TRUE(music->Loop());
    EXPECT_FLOAT_EQ(music->Volume(), 0.3f);
    EXPECT_EQ(rt.Audio().Backend().ActiveVoiceCount(), 1);  // the level track stopped
}

TEST_F(AudioControllerTest, HandOverFadesSteeperThanLinearOnRealTimeThenStartsTheTrackSilent) {
    AudioController* audio = MakeAudio();
    audio->PlayBackgroundMusic(0);
    audio->SetBackgroundMusicVolume(0.8f);
    eng::Time::SetTimeScale(0);  // a frozen game does not hold the hand-over up
    rt.Tick(0.125f);
    audio->MuteAudioSource(0.5f, 1);  // the first step runs at once with this frame's 0.125 s
    std::vector<float> volumes{audio->MusicSource()->Volume()};
    for (int i = 0; i < 3; ++i) {
        rt.Tick(0.125f);
        volumes.push_back(audio->MusicSource()->Volume());
        EXPECT_EQ(audio->MusicSource()->Clip()->Name(), "track0");
    }
    EXPECT_THAT(volumes, ::testing::ElementsAre(0.6f, 0.3f, 0.075f, 0.0f));
    rt.Tick(0.125f);
    EXPECT_EQ(audio->MusicSource()->Clip()->Name(), "track1");
    EXPECT_TRUE(audio->IsBackgroundMusicPlaying());
    // The new track starts at 0 and stays silent until something sets the music volume again.
    EXPECT_EQ(audio->MusicSource()->Volume(), 0.0f);
}

// A 0.5 s frame is past the whole 0.3 s fade, so the volume must stop at 0 and not go negative.
// The track still changes one frame later, as in a normal hand-over.
TEST_F(AudioControllerTest, HandOverWithAFirstFrameLongerThanItsTimeMutesAtOnce) {
    AudioController* audio = MakeAudio();
    audio->PlayBackgroundMusic(0);
    audio->SetBackgroundMusicVolume(0.5f);
    rt.Tick(0.5f);
    audio->MuteAudioSource(0.3f, 1);
    EXPECT_EQ(audio->MusicSource()->Volume(), 0.0f);
    EXPECT_EQ(audio->MusicSource()->Clip()->Name(), "track0");
    rt.Tick(0.016f);
    EXPECT_EQ(audio->MusicSource()->Clip()->Name(), "track1");
}

TEST_F(AudioControllerTest, OneControllerPerLaunchAndMusicCarriesOnThroughSceneLoads) {
    auto controllerScene = [this](eng::SceneGraph&) { MakeAudio(1); };
    rt.Scene().RegisterScene({"menu", "scenes/menu", controllerScene});
    rt.Scene().RegisterScene({"level1", "scenes/level1", controllerScene});
    rt.Scene().LoadSceneNow(0);
    AudioController* first = AudioController::Instance.Get();
    first->PlayMainMenuMusic();
    // Started before the load is requested. The 30 frames cover 0.5 s, enough for the 0.3 s fade
    // and the track change after it.
    first->MuteAudioSource(0.3f, 0);
    rt.Scene().LoadScene(1);
    rt.Run(30, 1.0f / 60);
    EXPECT_EQ(AudioController::Instance.Get(), first);
    std::vector<AudioController*> all;
    rt.Scene().FindObjectsOfType(all);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(first->MusicSource()->Clip()->Name(), "track0");  // the hand-over ran through the load
    EXPECT_TRUE(first->IsBackgroundMusicPlaying());
}

}  // namespace
}  // namespace tarrowin::roundtest
