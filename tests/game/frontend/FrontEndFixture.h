/*
 * Prepares the scenes and objects that the front-end tests act on, and clears them away
 * afterwards. SetUp builds on the round fixture, registers the scenes, loads the menu scene and
 * only then creates the audio controller and the session. The builders put their nodes into the
 * running scene graph, so a test that needs another scene loads it before calling them. Time
 * passes only when a test ticks or waits.
 */
#pragma once
// The front end's test bench: the round fixture's store, recorded sounds and
// audio controller, plus six bare scenes to launch between, a session, and
// small builders for the selector and its four screens.
#include <string>

#include "engine/render/ScreenGroup.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/scene/SceneGraph.h"
#include "game/frontend/LevelSelector.h"
#include "game/frontend/MenuController.h"
#include "game/world/SessionManager.h"
#include "tests/game/round/RoundFixture.h"

namespace tarrowin::fronttest {

using roundtest::Clip;

struct FrontEnd : roundtest::RoundFixture {
    static constexpr float kDt = 1.0f / 60;

    void SetUp() override {
        RoundFixture::SetUp();
        for (int i = 0; i < 6; ++i) {
            // Registration order sets the scene index: index 0 is "menu" and index 3 is "level3",
            // so a scene's index equals the number in its name.
            const std::string name = i == 0 ? "menu" : "level" + std::to_string(i);
            rt.Scene().RegisterScene({name, "t/scenes/" + name + ".scene", [](eng::SceneGraph& g) { g.CreateNode("root"); }});
        }
        rt.Scene().LoadSceneNow(0);
        audio = MakeAudio(8);
        session = rt.Scene().CreateNode("session")->AddComponent<SessionManager>();
    }
    void TearDown() override {
        eng::ui::SetSelected(nullptr);
        // This callback is static and a test's lambda may capture its local variables, so leaving
        // it set would let a later test call into a dead stack frame.
        LevelSelector::OnPostTotal = nullptr;
        RoundFixture::TearDown();
    }

    // A pressable control, selected as a tap leaves it.
    eng::Node* Press() {
        eng::Node* n = rt.Scene().CreateNode("control");
        n->AddComponent<eng::UIRect>();
        n->AddComponent<eng::UIButton>();
        eng::ui::SetSelected(n);
        return n;
    }

    eng::ScreenGroup* Group(const char* name) {
        return rt.Scene().CreateNode(name)->AddComponent<eng::ScreenGroup>();
    }

    // A selector of `count` levels with its screens, after its first frame.
    LevelSelector* Selector(int count) {
        // The fields are filled in by the initialiser, so they are in place before the selector
        // wakes and has its first frame.
        selector = rt.Scene().CreateNode("selector")->AddComponentWith<LevelSelector>([&](LevelSelector& s) {
            for (int i = 0; i < count; ++i) s.levelNames.push_back("Level " + std::to_string(i + 1));
            s.displayName = rt.Scene().CreateNode("name")->AddComponent<eng::UIText>();
            s.displayScore = rt.Scene().CreateNode("score")->AddComponent<eng::UIText>();
            s.playButton = rt.Scene().CreateNode("play");
            s.previousButton = rt.Scene().CreateNode("previous");
            s.nextButton = rt.Scene().CreateNode("next");
            s.levelSelectionView = Group("levels");
            s.settingsScreen = Group("settings");
            s.creditsScreen = Group("credits");
            s.storeScreen = Group("store");
            s.currencyLabel = rt.Scene().CreateNode("currency")->AddComponent<eng::UIText>();
        });
        // The three side screens start hidden and the level view stays active, set before the
        // first tick so that the selector's first frame already sees this state.
        for (eng::ScreenGroup* g : {selector->settingsScreen.Get(), selector->creditsScreen.Get(), selector->storeScreen.Get()})
            g->GetNode()->SetActive(false);
        rt.Tick(kDt);
        return selector;
    }

    // Adding a half rounds to the nearest whole frame: 0.25 s gives 15 frames. Plain truncation
    // could lose one when the division lands just under a whole number.
    void Wait(float seconds) { rt.Run(int(seconds / kDt + 0.5f), kDt); }
    // An empty name stands for no controller, no music source or no clip, so a test can compare it
    // without checking for null.
    std::string Music() const {
        const eng::AudioSource* s = audio ? audio->MusicSource() : nullptr;
        return s && s->Clip() ? s->Clip()->Name() : std::string();
    }

    // Plain pointers to components that live on scene nodes. The selector one holds the last
    // selector built and is not cleared when its node is removed.
    AudioController* audio = nullptr;
    SessionManager* session = nullptr;
    LevelSelector* selector = nullptr;
};

}  // namespace tarrowin::fronttest
