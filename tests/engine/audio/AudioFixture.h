#pragma once
// A scene, a frame clock, a routine runner and an audio system on the silent
// backend, with a frame step in the loop's order and short silent clips.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneGraph.h"
#include "engine/time/Time.h"

namespace tw_test {

struct AudioFixture : ::testing::Test {
    eng::SceneGraph scene;
    eng::FrameClock clock;
    eng::RoutineRunner routines;
    eng::AudioSystem audio{std::make_unique<eng::SilentAudioBackend>()};

    eng::Node* hub = nullptr;
    eng::AudioListener* listener = nullptr;

    void SetUp() override {
        hub = scene.CreateNode("hub");
        listener = hub->AddComponent<eng::AudioListener>();
    }

    static eng::AudioClipPtr Clip(float seconds, std::string name = "clip") {
        return eng::AudioClip::Generate(std::move(name), seconds, 8000, 1, [](double, int) { return 0.0f; });
    }

    eng::AudioSource* Source(eng::AudioClipPtr clip = nullptr, std::string nodeName = "source") {
        auto* s = scene.CreateNode(std::move(nodeName))->AddComponent<eng::AudioSource>();
        s->SetClip(std::move(clip));
        return s;
    }

    void Frame(float dt) {
        clock.BeginFrame(dt);
        routines.BeginFrame();
        scene.RunStarts();
        scene.RunUpdate();
        routines.Tick(clock.deltaTime, clock.unscaledDeltaTime);
        audio.Update(clock.unscaledDeltaTime);
        scene.RunLateUpdate();
        routines.TickEndOfFrame();
        scene.EndOfFrame();
    }

    // Frames of 10 ms, so that elapsed times are whole frame counts.
    void Run(float seconds) {
        const long frames = std::lround(seconds / 0.01f);
        for (long i = 0; i < frames; ++i) Frame(0.01f);
    }

    int Voices() const { return audio.Backend().ActiveVoiceCount(); }
};

}  // namespace tw_test
