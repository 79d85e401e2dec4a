// The daily run: dates read and written, the seed a fixed function of the
// date (pinned here, so a build that hashes differently fails), "today" from
// the injected clock, and the day's world: the same date builds the same
// first chunks twice, another date builds others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/loop/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "game/foundation/StoredRecords.h"
#include "game/scenes/DailyRun.h"
#include "game/scenes/Scenes.h"
#include "game/snake/GameManager.h"
#include "game/world/ChunkGenerator.h"
#include "game/world/MapGenerator.h"
#include "game/world/SessionManager.h"
#include "game/world/WorldObjects.h"
#include "tests/support/TempDir.h"

namespace tarrowin {
namespace {

using daily::Date;

// Each row pairs a text with whether it names an accepted day. An accepted text must also come
// back unchanged through DateText, so the parser and the writer are held to one format.
TEST(DailyRun, ReadsOnlyRealDays) {
    // 2024 is a leap year and 2023 is not, so only the first has a 29 February. 1900-02-28 is a
    // real day yet refused, so the parser also limits the year. The rest break the form: a missing
    // zero, a trailing space, no dashes, a letter, no text.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"2026-12-25", true}, {"2024-02-29", true},  {"2000-01-01", true}, {"2023-02-29", false},
                 {"1900-02-28", false}, {"2026-13-01", false}, {"2026-04-31", false}, {"2026-1-05", false},
                 {"2026-01-05 ", false}, {"20260105", false},  {"2026-0a-05", false}, {"", false}};
    for (const auto& c : cases) {
        const auto d = daily::ParseDate(c.text);
        EXPECT_EQ(d.has_value(), c.ok) << c.text;
        if (d) {
            EXPECT_EQ(daily::DateText(*d), c.text);
        }
    }
}

TEST(DailyRun, DaysCountFromTheEpochBothWays) {
    EXPECT_EQ(daily::DaysFromCivil({1970, 1, 1}), 0);
    // 30 years of 365 days make 10950, the seven leap days from 1972 to 1996 bring it to 10957,
    // and January and February 2000 add 60: 11017.
    EXPECT_EQ(daily::DaysFromCivil({2000, 3, 1}), 11017);
    // Weekly steps from May 1997 to May 2000, across the end of a leap February; each day number
    // must survive the trip to a date and back.
    for (int64_t day = 10000; day < 10000 + 3 * 366; day += 7)
        EXPECT_EQ(daily::DaysFromCivil(daily::CivilFromDays(day)), day);
}

// Pinned: every build, native or web, must give these.
TEST(DailyRun, TheSeedIsAFixedFunctionOfTheDate) {
    EXPECT_EQ(daily::Seed({2026, 12, 25}), 5719803779495014208ull);
    EXPECT_EQ(daily::LevelIndex({2026, 12, 25}), 3);
    std::vector<uint64_t> seeds;
    // One counter per level; LevelIndex must stay within 0 to 7, as it indexes this vector
    // directly.
    std::vector<int> levels(8, 0);
    // Walking day numbers instead of dates leaves month lengths to CivilFromDays; the end is
    // exclusive, so this covers the 365 days of 2026.
    for (int64_t day = daily::DaysFromCivil({2026, 1, 1}); day < daily::DaysFromCivil({2027, 1, 1}); ++day) {
        const Date d = daily::CivilFromDays(day);
        seeds.push_back(daily::Seed(d));
        ++levels[size_t(daily::LevelIndex(d))];
    }
    // Sorting puts equal seeds side by side, which is all adjacent_find can detect.
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end()) << "two days of 2026 share a seed";
    // An even spread would give each level about 45 days (365 / 8), so the bound allows an uneven
    // one but not a neglected level.
    for (int n : levels) EXPECT_GT(n, 20) << "every level comes up in a year";
}

TEST(DailyRun, TodayAndTheWaitComeFromTheClock) {
    const int64_t christmas = daily::DaysFromCivil({2026, 12, 25}) * 86400;
    // Midnight itself belongs to the new day with a full 86400 seconds to wait, not zero. In the
    // last row 5h 48m have passed, 20880 seconds, which leaves 65520, or 18h 12m. The text drops
    // spare seconds: 725 of them read "12m".
    const struct {
        int64_t at;
        const char* today;
        int64_t wait;
        const char* text;
    } cases[] = {{christmas, "2026-12-25", 86400, "24h 0m"},
                 {christmas + 86399, "2026-12-25", 1, "under a minute"},
                 {christmas + 86400 - 12 * 60 - 5, "2026-12-25", 12 * 60 + 5, "12m"},
                 {christmas - 1, "2026-12-24", 1, "under a minute"},
                 {christmas + 3600 * 5 + 60 * 48, "2026-12-25", 3600 * 18 + 60 * 12, "18h 12m"}};
    for (const auto& c : cases) {
        daily::SetClock([&] { return c.at; });
        EXPECT_EQ(daily::DateText(daily::Today()), c.today) << c.at;
        EXPECT_EQ(daily::SecondsUntilNext(), c.wait) << c.at;
        EXPECT_EQ(daily::UntilText(daily::SecondsUntilNext()), c.text) << c.at;
    }
    // The last lambda refers to a row of the local table, so it must not stay installed after the
    // test returns.
    daily::SetClock({});
}

// The day's world as the menu starts it, up to the end of the countdown.
struct DayWorld {
    int noiseOffset = 0;
    int level = -1;
    std::vector<std::string> chunks;  // each standing chunk: its key and what stands on it
};

// Starts the given day from the menu and records the world at the first frame with time running.
// `noise` disturbs the random source beforehand and must leave no trace in the result.
DayWorld PlayDay(const Date& d, uint64_t noise) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    // Without this the first run's help would hold the clock still and the wait below would use up
    // all its frames.
    store.SetInt(StoredRecords::TUTORIAL_SKIPPED, 1);
    // Whatever the random source held before, the day's world is the same.
    eng::Random::Seed(noise);
    eng::Runtime rt;
    RegisterScenes(rt.Scene());
    rt.Scene().LoadSceneNow(0);
    rt.Tick(1 / 60.0f);
    // Moves the source on by a different amount too: one draw for noise 1, fourteen for 99.
    for (uint64_t i = 0; i < noise % 17; ++i) eng::Random::Next();
    DayWorld w;
    w.level = daily::Begin(d);
    // Scene 0 is the menu, so level index 3 is scene 4.
    rt.Scene().LoadScene(w.level + 1);
    // At most 1800 frames, thirty seconds of game time, so a level that never starts cannot hang
    // the test.
    for (int frame = 0; frame < 60 * 30; ++frame) {
        rt.Tick(1 / 60.0f);
        const SessionManager* s = SessionManager::Instance.Get();
        const WorldObjects* world = WorldObjects::Instance.Get();
        if (s && s->levelPlayed && world && !world->LoadingInstance && eng::Time::TimeScale() > 0) break;
    }
    const MapGenerator* map = MapGenerator::Instance.Get();
    if (const WorldObjects* world = WorldObjects::Instance.Get()) w.noiseOffset = world->noiseOffset;
    if (map)
        for (const auto& [key, node] : map->chunksInMemory) {
            const ChunkGenerator* gen = node ? node->GetComponent<ChunkGenerator>() : nullptr;
            if (!gen) continue;
            std::string line = key + ":";
            for (const eng::Node* b : gen->chunkBlocks) {
                const eng::Vec3 p = b->Position();
                // Positions are kept to a tenth of a unit, so 1.24 is written as 12.
                line += " " + b->name + "@" + std::to_string(std::lround(p.x * 10)) + "," +
                        std::to_string(std::lround(p.z * 10));
            }
            w.chunks.push_back(line);
        }
    // Sorted so that two worlds compare by content, not by the order the map lists its chunks in.
    std::sort(w.chunks.begin(), w.chunks.end());
    daily::End();
    eng::KeyValueStore::SetCurrent(previous);
    return w;
}

// The first two worlds share a date but not the noise; the first and third share the noise but not
// the date, so a difference there comes from the date.
TEST(DailyRun, OneDateBuildsOneWorldAndAnotherDateAnother) {
    const DayWorld a = PlayDay({2026, 12, 25}, 1);
    const DayWorld b = PlayDay({2026, 12, 25}, 99);
    const DayWorld c = PlayDay({2026, 12, 26}, 1);
    ASSERT_EQ(a.level, 3);
    // Two empty lists would compare equal, and the check below would pass with nothing built.
    ASSERT_FALSE(a.chunks.empty());
    EXPECT_EQ(a.noiseOffset, b.noiseOffset);
    EXPECT_EQ(a.chunks, b.chunks);
    EXPECT_NE(a.noiseOffset, c.noiseOffset);
    EXPECT_NE(a.chunks, c.chunks);
}

TEST(DailyRun, TheDaysBestIsKeptPerDay) {
    tw_test::TempDir dir;
    eng::KeyValueStore store(dir.Path() / "prefs.json");
    eng::KeyValueStore* previous = eng::KeyValueStore::SetCurrent(&store);
    daily::Begin({2026, 12, 25});
    EXPECT_TRUE(daily::RecordRun(40));
    EXPECT_FALSE(daily::RecordRun(30));
    EXPECT_TRUE(daily::RecordRun(50));
    EXPECT_EQ(daily::BestOn({2026, 12, 25}), 50.0f);
    EXPECT_FALSE(daily::BestOn({2026, 12, 26}).has_value());
    daily::Begin({2026, 12, 26});
    EXPECT_TRUE(daily::RecordRun(10)) << "a new day starts its own best";
    // The new day's record has displaced the old one: the 50 stored for the 25th can no longer be
    // read.
    EXPECT_FALSE(daily::BestOn({2026, 12, 25}).has_value());
    daily::End();
    EXPECT_FALSE(daily::RecordRun(99)) << "no daily run under way";
    eng::KeyValueStore::SetCurrent(previous);
}

}  // namespace
}  // namespace tarrowin
