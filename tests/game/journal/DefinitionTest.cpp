// The definition and the journal's start: what ships in data/, how StatTrack
// reads it and the save file, and what it does with bad definitions.
#include <set>

#include "engine/core/Log.h"
#include "engine/scene/SceneGraph.h"
#include "game/journal/JournalFeed.h"
#include "game/journal/JournalIcons.h"
#include "game/journal/JournalJson.h"
#include "game/journal/JournalSettings.h"
#include "tests/game/journal/JournalFixture.h"

using namespace tarrowin;
using tarrowin::test::JournalTest;

namespace {

using Definition = JournalTest;

// The journal's definition is read in three ways: by OpenJournal() with the shipped settings, by
// StatTrack components in a scene, and by BuildDatabaseFromJSON() on text written in the test. All
// of them fill the static Journal::achievementMaster, which the fixture empties between tests. A
// test that plays a second launch has to clear that list and StatTrack::Instance itself.
TEST_F(Definition, TheShippedJournalIsWorthHaving) {
    JournalSettingsPtr settings = JournalSettings::Load();
    EXPECT_TRUE(settings->autoSave);
    EXPECT_FALSE(settings->saveFileName.empty());
    AchievementCollection collection;
    eng::LogCapture log;
    ASSERT_TRUE(StatTrack::OpenJournal(*settings, collection));
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning) + log.CountLevel(eng::LogLevel::Error), 0);

    const auto& all = Journal::achievementMaster;
    ASSERT_GE(all.size(), 12u);
    EXPECT_EQ(collection.AchievementList.size(), all.size());
    std::set<int> ids;
    std::set<std::string> titles;
    int incremental = 0, percentage = 0, secret = 0;
    for (const AchievementPtr& a : all) {
        // insert() reports false in second when the value was already in the set, which is how a
        // repeated id shows.
        EXPECT_TRUE(ids.insert(a->id).second) << "id " << a->id << " twice";
        EXPECT_TRUE(titles.insert(a->title).second) << a->title;
        EXPECT_TRUE(journalicons::Get(a->trimmedIconPath)) << a->title << ": no drawn icon " << a->trimmedIconPath;
        EXPECT_GT(a->neededValue, 0) << a->title;
        // A counter (no play reaches its need) is worth nothing; everything else is.
        if (a->neededValue != JournalFeed::kUnbounded) {
            EXPECT_GT(a->points, 0) << a->title;
        }
        EXPECT_FALSE(a->completed);
        incremental += a->neededValue > 1;
        percentage += a->displayAsPercentage;
        secret += a->secret;
    }
    EXPECT_GE(incremental, 4);
    EXPECT_GE(percentage, 3);
    EXPECT_GE(secret, 2);
    EXPECT_EQ(Journal::SaveFile(), dir.Path().string() + settings->saveDataPath + settings->saveFileName + ".json");
}

TEST_F(Definition, StatTrackLoadsTheSaveAutoSavesAndNeverAppendsTwice) {
    eng::SceneGraph g;
    auto settings = std::make_shared<JournalSettings>();
    // The save path is joined as plain text, so this part must bring both slashes. autoSave is
    // left at its default, and the saves expected below depend on it being on.
    settings->saveDataPath = "/saves/";
    settings->saveFileName = "journal";
    StatTrack* first = g.CreateNode("Journal")->AddComponentWith<StatTrack>([&](StatTrack& s) { s.settings = settings; });
    const size_t count = Journal::achievementMaster.size();
    // With an empty list the size comparisons below would hold without proving anything.
    ASSERT_GT(count, 0u);
    EXPECT_EQ(Journal::SaveFile(), dir.Path().string() + "/saves/journal.json");
    Journal::Increment(1, 1);  // a grant: saved at once with auto-save on
    EXPECT_TRUE(Journal::SaveExists());

    g.CreateNode("Second")->AddComponentWith<StatTrack>([&](StatTrack& s) { s.settings = settings; });
    EXPECT_EQ(Journal::achievementMaster.size(), count);

    // Written straight into the record, past the journal's operations, so only the save made on
    // destruction can put the 9 into the file.
    Journal::GetAchievement(5)->value = 9;
    g.RemoveNow(first->GetNode());  // destroyed: auto-saved
    // Statics outlive the scene node. Were the list still filled, the 9 would come from memory and
    // say nothing about the file.
    Journal::ResetForTests();
    StatTrack::Instance.Reset();
    g.CreateNode("Next Launch")->AddComponentWith<StatTrack>([&](StatTrack& s) { s.settings = settings; });
    EXPECT_EQ(Journal::achievementMaster.size(), count);
    EXPECT_EQ(Journal::GetAchievement(5)->value, 9);
    EXPECT_TRUE(Journal::GetAchievement(1)->completed);
}

TEST_F(Definition, MissingMembersTakeTheNewRecordsDefaultsAndDeepTextIsRefused) {
    StatTrack track;
    eng::LogCapture log;
    track.BuildDatabaseFromJSON(R"({"AchievementList": [
        {"id": 4, "title": "Given", "neededValue": 3, "iconPath": "Assets/Journal/Resources/Icons/coin.png"},
        {"title": "No id", "points": "many"}]})");
    ASSERT_EQ(Journal::achievementMaster.size(), 2u);
    const Achievement& given = *Journal::achievementMaster[0];
    // The path keeps what follows "Resources/" and loses its extension.
    EXPECT_EQ(given.trimmedIconPath, "Icons/coin");
    EXPECT_EQ(given.points, 10);
    EXPECT_EQ(given.description, "This is the description for your new achievement.");
    const Achievement& bare = *Journal::achievementMaster[1];
    // The missing id becomes 2, the record's place in the list, and not 5, one past the highest id
    // given.
    EXPECT_EQ(bare.id, 2);
    EXPECT_EQ(bare.neededValue, 25);
    EXPECT_EQ(bare.points, 10) << "a member of the wrong kind keeps the default";
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 1);

    log.Clear();
    std::string deep = "{\"AchievementList\": [";
    // With the object and the list already open, 70 more brackets make 72 levels, past the limit
    // of 64.
    for (int i = 0; i < 70; ++i) deep += "[";
    track.BuildDatabaseFromJSON(deep);
    // Refused text neither adds records nor clears those already there.
    EXPECT_EQ(Journal::achievementMaster.size(), 2u);
    EXPECT_TRUE(log.ContainsSubstring("deeper than 64"));
    // The object, the list in "b" and the object inside it make 3. The escaped quote does not end
    // its string, so the bracket after it is still text.
    EXPECT_EQ(journaljson::NestingDepth(R"({"a": "[[[[", "b": [{"c": "\"]"}]})"), 3) << "brackets in strings do not count";
}

}  // namespace
