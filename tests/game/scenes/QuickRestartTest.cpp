// Restart, full and quick: the same scripted runs give the same world, the
// same state and the same stored records either way, and the quick one
// hands control back within a second and a half.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/Files.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/StateHash.h"
#include "game/snake/GameManager.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"
#include "game/world/MapGenerator.h"
#include "game/snake/SnakeMovement.h"
#include "game/snake/Timer.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kLevel = 1;          // Normal
constexpr int kRuns = 3;           // the first from the menu, two restarts
constexpr int kPlayFrames = 420;   // then the script ends the run if nothing did

struct Outcome {
    // Per run: the run's state half a second after control, then every 140 frames.
    std::vector<std::vector<uint64_t>> hashes;
    std::vector<float> tapToControl;    // seconds of each restart
    std::vector<int> noiseOffsets;
    nlohmann::json stored;              // the preferences file, but the quick-restart option
    bool musicPlayingAtControl = true;
};

bool InControl() {
    GameManager* gm = GameManager::Instance.Get();
    SessionManager* s = SessionManager::Instance.Get();
    WorldObjects* w = WorldObjects::Instance.Get();
    return gm && gm->gameRunning && s && s->levelPlayed && w && !w->LoadingInstance && eng::Time::TimeScale() > 0;
}

Outcome PlayRuns(bool quick, uint64_t seed) {
    Outcome out;
    tw_test::TempDir dir;
    const auto file = dir.Path() / "prefs.json";
    eng::KeyValueStore store(file);
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    {
        eng::Runtime rt;
        store.SetInt(StoredRecords::TUTORIAL_SKIPPED, 1);
        StoredRecords::SetFlag(StoredRecords::QUICK_RESTART, quick);
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        rt.Tick(kDt);
        // The menu's first build in a process draws its previews; seeded
        // after it, both calls start from the same draw.
        eng::Random::Seed(seed);
        SessionManager::Instance->levelPlayed = false;
        rt.Scene().LoadScene(kLevel + 1);
        for (int run = 0; run < kRuns; ++run) {
            int frames = 0;
            while (!InControl() && frames < 60 * 30) {
                rt.Tick(kDt);
                ++frames;
            }
            EXPECT_TRUE(InControl()) << "run " << run;
            if (run > 0) out.tapToControl.push_back(float(frames) * kDt);
            if (WorldObjects* w = WorldObjects::Instance.Get()) out.noiseOffsets.push_back(w->noiseOffset);
            // A few frames on, the new track plays at the music volume.
            for (int i = 0; i < 30; ++i) rt.Tick(kDt);
            if (AudioController* a = AudioController::Instance.Get())
                out.musicPlayingAtControl &= a->IsBackgroundMusicPlaying() && a->MusicSource()->Volume() > 0;
            out.hashes.push_back({RunStateHash()});
            // The same steering every run: a left turn, straight on, a right turn.
            for (int f = 0; f < kPlayFrames && GameManager::Instance->gameRunning; ++f) {
                const int phase = f % 90;
                if (phase == 0) rt.Input().PressKey(eng::Key::Left);
                if (phase == 25) rt.Input().ReleaseKey(eng::Key::Left);
                if (phase == 50) rt.Input().PressKey(eng::Key::Right);
                if (phase == 70) rt.Input().ReleaseKey(eng::Key::Right);
                rt.Tick(kDt);
                if (f % 140 == 139) out.hashes.back().push_back(RunStateHash());
            }
            rt.Input().ReleaseKey(eng::Key::Left);
            rt.Input().ReleaseKey(eng::Key::Right);
            if (GameManager::Instance->gameRunning) GameManager::Instance->LoseGame(GameManager::LostGameReason::TIMEOUT);
            for (int i = 0; i < 30; ++i) rt.Tick(kDt);
            if (run + 1 < kRuns) {
                MenuController* menu = MenuController::Current();
                EXPECT_TRUE(menu);
                if (!menu) break;
                menu->InvokeAction("Restart");
            }
        }
        store.Flush();
    }
    eng::KeyValueStore::SetCurrent(previous);
    auto text = eng::files::ReadWholeFile(file);
    out.stored = nlohmann::json::parse(text.value_or("{}"), nullptr, false);
    if (out.stored.is_object()) out.stored.erase(std::string(StoredRecords::QUICK_RESTART));
    return out;
}

TEST(QuickRestart, GivesTheRunAFullRestartWouldGiveInAFractionOfTheTime) {
    // A seed whose first restart tells each way the two could part: the
    // physics origin a loading pass moves, the order it leaves the routine
    // slots in, and a hand-over still running as the world is built.
    const Outcome full = PlayRuns(false, 83);
    const Outcome quick = PlayRuns(true, 83);

    EXPECT_EQ(quick.noiseOffsets, full.noiseOffsets) << "the same world after each restart";
    ASSERT_EQ(quick.hashes.size(), size_t(kRuns));
    ASSERT_EQ(full.hashes.size(), size_t(kRuns));
    for (int run = 0; run < kRuns; ++run) EXPECT_EQ(quick.hashes[run], full.hashes[run]) << "run " << run << " plays out alike";
    ASSERT_TRUE(full.stored.is_object());
    EXPECT_EQ(quick.stored, full.stored) << "the same records: " << quick.stored.dump() << " vs " << full.stored.dump();
    EXPECT_TRUE(full.stored.contains("level2")) << "a best time was stored";
    EXPECT_TRUE(quick.musicPlayingAtControl) << "the hand-over ends in the next run's track, heard";
    EXPECT_TRUE(full.musicPlayingAtControl);

    ASSERT_EQ(quick.tapToControl.size(), size_t(kRuns - 1));
    for (size_t i = 0; i < quick.tapToControl.size(); ++i) {
        EXPECT_LT(quick.tapToControl[i], 1.5f);
        EXPECT_GT(full.tapToControl[i], 9.0f) << "the full restart keeps its loading pass and countdown";
    }
}

}  // namespace
