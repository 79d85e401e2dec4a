#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/StoredRecords.h"
#include "game/scenes/LevelRun.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/StateHash.h"
#include "game/snake/Autopilot.h"
#include "tests/support/TempDir.h"

using namespace tarrowin;

namespace {
// An autopilot run of `level` from a fresh start, at most `ticks` long: its
// fingerprints every kStateHashInterval ticks.
std::vector<uint64_t> Fingerprints(int level, uint64_t seed, long ticks) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    store.SetInt(StoredRecords::TUTORIAL_SKIPPED, 1);
    std::vector<uint64_t> hashes;
    {
        eng::Runtime rt;
        eng::Random::Seed(seed);
        Autopilot pilot;
        rt.Input().Attach(pilot);
        RegisterScenes(rt.Scene());
        rt.Scene().LoadSceneNow(0);
        rt.Tick(1.0f / 60.0f);
        RunReport r = PlayLevelRun(rt, level, 1.0f / 60.0f, ticks);
        hashes = r.stateHashes;
        rt.Input().Detach(pilot);
    }
    eng::KeyValueStore::SetCurrent(previous);
    return hashes;
}
}  // namespace

// A second run of one seed in the same process retraces the first, tick for
// tick: nothing the first left behind (caches, statics, addresses) steers it.
// The first run also builds the menu's cached pictures, the second does not.
TEST(StateHash, TheSameSeedTwiceInOneProcessGivesTheSameFingerprints) {
    const int level = 6;  // Impossible: the world and its enemies in a few seconds
    const std::vector<uint64_t> first = Fingerprints(level, 21, 4 * kStateHashInterval);
    ASSERT_GE(first.size(), 2u);
    const std::vector<uint64_t> second = Fingerprints(level, 21, 4 * kStateHashInterval);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(second[i], first[i]) << "tick " << (i + 1) * kStateHashInterval;
    EXPECT_NE(Fingerprints(level, 22, kStateHashInterval).front(), first.front()) << "another seed differs";
}
