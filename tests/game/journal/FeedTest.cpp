// Play reported to the journal: the feed's hooks turned into the journal's
// own operations on the ids its data names, grants made once at the need,
// counters kept across a restart (save and load), and the shipped feed and
// definition agreeing with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/Json.h"
#include "game/journal/JournalFeed.h"
#include "tests/game/journal/JournalFixture.h"

namespace tarrowin::test {
namespace {

class FeedTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        Add(1, 1);                           // first pickup
        Add(2, 3);                           // three pickups
        Add(5, 60);                          // a minute in one run
        Add(7, 2);                           // two levels tried
        Add(11, 1, 10, true);                // ran into itself (secret)
        Add(12, 1, 40, true);                // a pickup in the last second
        Add(13, 3);                          // every look of three owned
        Add(101, JournalFeed::kUnbounded, 0);  // pickups taken
        Add(102, JournalFeed::kUnbounded, 0);  // runs
        Add(103, JournalFeed::kUnbounded, 0);  // seconds in all
        Add(104, JournalFeed::kUnbounded, 0);  // seconds on level 1
        Add(105, JournalFeed::kUnbounded, 0);  // seconds on level 2
        Add(113, JournalFeed::kUnbounded, 0);  // daily runs
        Add(114, JournalFeed::kUnbounded, 0);  // near misses
        JournalFeed::Ids ids;
        ids.pickups = {1, 2, 101};
        ids.lastSecondPickups = {12};
        ids.runs = {102};
        ids.timeTotal = {103};
        ids.timeOnLevel[0] = {104};
        ids.timeOnLevel[1] = {105};
        ids.longestRun = {5};
        ids.levelsTried = {7};
        ids.looksOwned = {13};
        ids.dailyRuns = {113};
        ids.nearMisses = {114};
        ids.selfHits = {11};
        JournalFeed::Use(ids);
        AchievementEvents::AchievementGranted.push_back([this](const Achievement& a) { granted.push_back(a.id); });
    }
    void TearDown() override {
        JournalFeed::Use({});
        JournalTest::TearDown();
    }
    int Value(int id) { return Journal::GetAchievement(id)->value; }

    std::vector<int> granted;
};

TEST_F(FeedTest, PlayRaisesTheCountersAndGrantsEachAchievementOnceAtItsNeed) {
    for (int i = 0; i < 5; ++i) JournalFeed::PickupTaken(20.0f, 4 + i, 10 + i);
    JournalFeed::PickupTaken(0.5f, 9, 15);  // with under a second left
    JournalFeed::NearMiss();
    JournalFeed::RunEnded({0, 42.3f, false, 9, 1, false});
    JournalFeed::RunEnded({0, 61.0f, true, 9, 1, true});

    EXPECT_EQ(Value(101), 6);
    EXPECT_EQ(Value(2), 3) << "a grant brings the value back to the need";
    EXPECT_EQ(Value(102), 2);
    EXPECT_EQ(Value(103), 43 + 61) << "whole seconds, a begun one counting";
    EXPECT_EQ(Value(104), 43 + 61);
    EXPECT_EQ(Value(105), 0);
    EXPECT_EQ(Value(7), 1) << "one level tried";
    EXPECT_EQ(Value(113), 1);
    EXPECT_EQ(Value(114), 1);
    EXPECT_TRUE(Journal::GetAchievement(5)->completed) << "61 s is past a minute";
    EXPECT_TRUE(Journal::GetAchievement(11)->completed);
    EXPECT_FALSE(Journal::GetAchievement(101)->completed) << "a counter never completes";
    std::vector<int> expected{1, 12, 2, 5, 11};
    std::sort(granted.begin(), granted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(granted, expected) << "each granted once";

    JournalFeed::RunEnded({1, 0.2f, false, 5, 1, false});
    EXPECT_EQ(Value(105), 1) << "a run shorter than a second still marks its level tried";
    EXPECT_TRUE(Journal::GetAchievement(7)->completed);
}

TEST_F(FeedTest, ReachRisesToALevelAndNeverLowersIt) {
    JournalFeed::LookBought(2);
    JournalFeed::LookBought(1);  // a smaller count changes nothing
    EXPECT_EQ(Value(13), 2);
    JournalFeed::LookBought(3);
    EXPECT_TRUE(Journal::GetAchievement(13)->completed);
    JournalFeed::RunEnded({0, 30.9f, false, 0, 0, false});
    JournalFeed::RunEnded({0, 12.0f, false, 0, 0, false});
    EXPECT_EQ(Value(5), 30) << "the longest run, whole seconds";
}

TEST_F(FeedTest, ARestartKeepsTheCountsAndGrantsNothingAgain) {
    for (int i = 0; i < 4; ++i) JournalFeed::PickupTaken(20.0f, 4, 4);
    JournalFeed::RunEnded({0, 10.0f, false, 4, 0, false});  // saves
    ASSERT_TRUE(Journal::SaveExists());

    // A new launch: the definition again, then the save file.
    Journal::ResetForTests();
    SetUp();
    granted.clear();
    Journal::Load();
    EXPECT_EQ(Value(101), 4);
    EXPECT_EQ(Value(102), 1);
    EXPECT_TRUE(Journal::GetAchievement(2)->completed);
    EXPECT_TRUE(granted.empty()) << "loading never grants";
    JournalFeed::PickupTaken(20.0f, 5, 5);
    EXPECT_EQ(Value(101), 5);
    EXPECT_EQ(std::count(granted.begin(), granted.end(), 2), 0) << "a completed achievement is not granted again";
}

TEST_F(FeedTest, ABrokenFeedFileFeedsNothingAndSaysWhichEntry) {
    eng::LogCapture capture;
    const JournalFeed::Ids ids = JournalFeed::FromJson(
        nlohmann::json::parse(R"({"pickups": [1, "two"], "runs": [102], "timeOnLevel": 4})"), "feed");
    EXPECT_TRUE(ids.pickups.empty());
    EXPECT_EQ(ids.runs, std::vector<int>{102});
    EXPECT_TRUE(capture.ContainsSubstring("\"pickups\" is not a list of achievement ids"));
    EXPECT_TRUE(capture.ContainsSubstring("\"timeOnLevel\" is not a list of at most 8"));
}

// The shipped data: every id the feed names is in the definition, counters
// never complete, and "every look owned" needs the whole catalogue.
TEST(FeedData, TheShippedFeedNamesOnlyDefinedAchievements) {
    const auto feed = eng::LoadJsonResource("journal/JournalFeed");
    const auto definition = eng::LoadJsonResource("JSON/Achievements");
    const auto looks = eng::LoadJsonResource("looks/looks");
    ASSERT_TRUE(feed && definition && looks);
    std::set<int> defined;
    int wardrobeNeed = 0;
    for (const auto& a : (*definition)["AchievementList"]) {
        const int id = a["id"].get<int>();
        EXPECT_TRUE(defined.insert(id).second) << "id " << id << " twice";
        if (a["title"] == "Royal Wardrobe") wardrobeNeed = a["neededValue"];
        if (a["neededValue"] == JournalFeed::kUnbounded) {
            EXPECT_EQ(a["points"], 0) << a["title"];
        }
    }
    for (const auto& [name, ids] : feed->items())
        for (const auto& id : ids) {
            const int n = id.get<int>();
            EXPECT_TRUE(defined.count(n)) << name << ": " << n;
        }
    EXPECT_EQ(feed->at("timeOnLevel").size(), 8u);
    EXPECT_EQ(feed->at("minuteOnLevel").size(), 8u);
    EXPECT_EQ(wardrobeNeed, int((*looks)["looks"].size()));
}

}  // namespace
}  // namespace tarrowin::test
