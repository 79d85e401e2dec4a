// The journal's store: progress operations and their events, the completion
// check, lookups and their warnings, icon names, and the save file.
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "tests/game/journal/JournalFixture.h"

using namespace tarrowin;
using tarrowin::test::JournalTest;

namespace {

using Store = JournalTest;

// With a need of 25 and a value of 20, adding 10 would give 30. Listeners still read 25 both
// times, because one change event comes before the grant and another after it. A completing
// increment therefore raises two change events, and a listener must not count them as two steps of
// progress.
TEST_F(Store, IncrementPastTheNeedGrantsOnceInTheOrderListenersExpect) {
    Achievement& a = Add(1, 25, 15);
    a.value = 20;
    Record();
    Journal::Increment(1, 10);
    EXPECT_EQ(a.value, 25) << "the grant brings the value back to the need";
    EXPECT_TRUE(a.completed);
    EXPECT_EQ(Journal::GetAchievementScore(), 15);
    EXPECT_EQ(events, (std::vector<std::string>{"changed 25", "granted 1", "changed 25"}));

    events.clear();
    // At the need, the call leaves value, score and listeners alone, which keeps a repeated
    // increment from paying the 15 points twice.
    Journal::Increment(1, 1);
    EXPECT_EQ(a.value, 25);
    EXPECT_TRUE(events.empty()) << "an achievement at its need takes no more progress and raises nothing";
    EXPECT_EQ(Journal::GetAchievementScore(), 15);
}

// Taking 5 from 1 gives -4, which is kept below zero. From exactly 0 nothing is taken, yet the
// event still comes, so a change event is no proof that the value moved.
TEST_F(Store, DecreaseIsNotClampedAndAlwaysRaisesValueChanged) {
    Achievement& a = Add(1, 25);
    a.value = 1;
    Record();
    Journal::Decrease(1, 5);
    EXPECT_EQ(a.value, -4);
    // Written straight to the object, so this step adds no event to the list.
    a.value = 0;
    Journal::Decrease(1, 5);
    EXPECT_EQ(a.value, 0) << "nothing is taken from a value at zero";
    EXPECT_EQ(events, (std::vector<std::string>{"changed -4", "changed 0"}));
}

// The third argument is the new secret flag and the fourth asks for the grant. Without it, 30
// against a need of 25 completes the achievement, pays nothing and raises one event. With it, 5
// against 5 pays 7 points and raises the same sequence as a completing increment.
TEST_F(Store, SetValueOverTheNeedMarksCompletedWithoutGrantUnlessAsked) {
    Achievement& a = Add(1, 25, 10, true);
    Record();
    Journal::SetValue(1, 30, false, false);
    EXPECT_EQ(a.value, 30) << "not brought back: there was no grant";
    EXPECT_TRUE(a.completed);
    EXPECT_FALSE(a.secret);
    EXPECT_EQ(Journal::GetAchievementScore(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"changed 30"}));

    // With a grant asked for, a value that completes the achievement grants it.
    Achievement& b = Add(2, 5, 7);
    events.clear();
    Journal::SetValue(2, 5, false, true);
    EXPECT_TRUE(b.completed);
    EXPECT_EQ(Journal::GetAchievementScore(), 7);
    EXPECT_EQ(events, (std::vector<std::string>{"changed 5", "granted 2", "changed 5"}));
}

// A completed achievement keeps its completion (and points) while its value
// stays at or above the need; below it, both go, and a later grant pays once.
TEST_F(Store, ACompletedAchievementKeepsItsCompletionWhileItsValueHolds) {
    Achievement& a = Add(1, 10, 20);
    Journal::SetValue(1, 14, false, false);
    ASSERT_TRUE(a.completed);
    // Completing without a grant paid nothing, so the score is put in by hand to give the steps
    // below points to keep or lose.
    AchievementController::CurrentAchievementScore = 20;

    Journal::Decrease(1, 4);  // 10: still at the need
    EXPECT_TRUE(a.completed);
    EXPECT_EQ(Journal::GetAchievementScore(), 20);
    // The value stays at 12 and is not pulled down to the need, as no new grant takes place. The
    // next steps rely on that: 12 - 5 = 7, and 7 + 3 = 10 meets the need again.
    Journal::SetValue(1, 12, false, true);  // a check of a completed one above its need
    EXPECT_TRUE(a.completed);
    EXPECT_EQ(Journal::GetAchievementScore(), 20);

    Journal::Decrease(1, 5);  // 7: below
    EXPECT_FALSE(a.completed);
    EXPECT_EQ(Journal::GetAchievementScore(), 0);
    Journal::Increment(1, 3);
    EXPECT_TRUE(a.completed);
    EXPECT_EQ(Journal::GetAchievementScore(), 20) << "granted again, counted once";
}

TEST_F(Store, LookupsWarnWithTheJournalsOwnTextsAndTitlesAreCaseSensitive) {
    Add(1, 5, 10, false, "Long Tail");
    eng::LogCapture log;
    EXPECT_EQ(Journal::GetAchievement("long tail"), nullptr);
    EXPECT_NE(Journal::GetAchievement("Long Tail"), nullptr);
    EXPECT_TRUE(log.Contains("Stat \"long tail\" doesn't exist!"));

    log.Clear();
    Journal::Increment(7, 1);
    Journal::Decrease("Nope", 1);
    // Each failed call logs two lines, one from the lookup and one from Increment or Decrease
    // itself.
    EXPECT_EQ(log.Lines().size(), 4u);
    EXPECT_TRUE(log.Contains("Stat 7 doesn't exist!"));
    EXPECT_TRUE(log.Contains("Achievement 7 could not be found. Double check your IDs in the Journal Manager."));
    EXPECT_TRUE(log.Contains("Stat \"Nope\" doesn't exist!"));
    EXPECT_TRUE(log.Contains(
        "Achievement Nope could not be found. Make sure the achievement title matches the data in Journal Manager"));

    log.Clear();
    Journal::SetValue(7, 3, false, true);
    EXPECT_EQ(log.Lines().size(), 1u) << "SetValue logs only the lookup's warning";
    // A missing achievement reads as 0, so the value alone cannot tell it from one without
    // progress.
    EXPECT_EQ(Journal::GetAchievementValue(7), 0.0f);
}

// Create fills trimmedIconPath from iconPath. Everything up to and including "Resources/" goes,
// then a .png or .jpeg ending; .jpg stays in the name, and a path with neither part comes through
// unchanged.
TEST_F(Store, IconPathsLoseTheResourceFolderAndOnlyPngAndJpeg) {
    const std::pair<const char*, const char*> cases[] = {
        {"Assets/Journal/Resources/Icons/star.png", "Icons/star"},
        {"Assets/Journal/Resources/Icons/photo.jpeg", "Icons/photo"},
        {"Assets/Journal/Resources/Icons/photo.jpg", "Icons/photo.jpg"},
        {"Icons/plain", "Icons/plain"},
        {"", ""},
    };
    for (const auto& [path, trimmed] : cases) {
        auto a = std::make_shared<Achievement>();
        a->iconPath = path;
        Journal::Create(a);
        EXPECT_EQ(a->trimmedIconPath, trimmed) << path;
    }
}

TEST_F(Store, SaveAndLoadRestoreValueAndSecretAndRebuildCompletion) {
    Achievement& a = Add(1, 25, 10, true);
    Achievement& b = Add(2, 3);
    a.value = 7;
    b.value = 3;
    b.secret = true;
    ASSERT_TRUE(Journal::Save());
    ASSERT_TRUE(Journal::SaveExists());

    const auto text = eng::files::ReadWholeFile(Journal::SaveFile());
    ASSERT_TRUE(text);
    // The parsed comparison below ignores white space, so the two-space layout has to be checked
    // on the raw text.
    EXPECT_NE(text->find("\n  \"achievementProgressList\": [\n"), std::string::npos) << "indented JSON:\n" << *text;
    const auto saved = nlohmann::json::parse(*text);
    // Comparing whole documents also fails on an extra key, which is how a stored completion or
    // score would show up.
    EXPECT_EQ(saved, nlohmann::json::parse(R"({"achievementProgressList": [
        {"id": 1, "value": 7, "secret": true}, {"id": 2, "value": 3, "secret": true}]})"))
        << "no completion, no score";

    // The definitions are made anew without the secret flag, so a true flag after Load must come
    // from the file. Completion is worked out from the value: 7 of 25 is not complete, 3 of 3 is.
    Journal::ResetForTests();
    Achievement& a2 = Add(1, 25);
    Achievement& b2 = Add(2, 3);
    Journal::Load();
    EXPECT_EQ(a2.value, 7);
    EXPECT_TRUE(a2.secret);
    EXPECT_FALSE(a2.completed);
    EXPECT_EQ(b2.value, 3);
    EXPECT_TRUE(b2.secret);
    EXPECT_TRUE(b2.completed);
    EXPECT_EQ(Journal::GetAchievementScore(), 0) << "loading never grants";

    Journal::DeleteSave();
    EXPECT_FALSE(Journal::SaveExists());
}

TEST_F(Store, AnOlderSaveLoadsAndUnknownEntriesAreSkipped) {
    std::filesystem::create_directories(Journal::SavePath);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Load. The entry for id 2 holds text where a number belongs, and id 3 after it must still be
    // read.
    std::ofstream(Journal::SaveFile()) << R"({"achievementProgressList": [
        {"id": 1, "value": 4, "secret": false}, {"id": 99, "value": 1, "secret": false},
        {"id": 2, "value": "lots"}, {"id": 3, "value": 2, "secret": true}]})";
    Achievement& a = Add(1, 10, 10, true);
    Achievement& b = Add(2, 10);
    Achievement& c = Add(3, 10);
    Achievement& added = Add(4, 10);  // new since the save was written
    added.value = 5;
    eng::LogCapture log;
    Journal::Load();
    EXPECT_EQ(a.value, 4);
    EXPECT_FALSE(a.secret);
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(c.value, 2);
    EXPECT_EQ(added.value, 5) << "an achievement the save does not list keeps its definition's values";
    EXPECT_TRUE(log.Contains("Stat 99 doesn't exist!"));
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 2);
}

TEST_F(Store, ASaveThatCannotBeReadIsKeptAsideWithOneWarning) {
    // 65 nested arrays are well-formed JSON, refused here like the cut-off text and the array at
    // the root. The string must outlive the pointer taken from it in the table below.
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    const char* cases[] = {"{\"achievementProgressList\": [", "[1, 2, 3]", deep.c_str()};
    for (const char* content : cases) {
        Journal::ResetForTests();
        Achievement& a = Add(1, 10);
        a.value = 3;
        // An emptied folder in each pass lets the kept copy be expected under the same .corrupt-1
        // name every time.
        std::filesystem::remove_all(Journal::SavePath);
        std::filesystem::create_directories(Journal::SavePath);
        std::ofstream(Journal::SaveFile()) << content;
        eng::LogCapture log;
        Journal::Load();
        ASSERT_EQ(log.Lines().size(), 1u) << content;
        EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find(Journal::SaveFile()), std::string::npos) << log.Lines()[0].text;
        EXPECT_EQ(a.value, 3) << "the journal keeps what it holds";
        EXPECT_FALSE(Journal::SaveExists());
        const auto aside = eng::files::ReadWholeFile(Journal::SaveFile() + ".corrupt-1");
        ASSERT_TRUE(aside) << "the broken file is kept, never deleted";
        EXPECT_EQ(*aside, content);
    }
}

// Value and completion are cleared, but the secret flag is not progress and survives. The test
// never calls Save itself, so the file must come out of the calls it makes.
TEST_F(Store, ResetAllStatsClearsProgressAndSaves) {
    Achievement& a = Add(1, 2, 10, true);
    Journal::SetValue(a, 2, true, false);
    Journal::ResetAllStats();
    EXPECT_EQ(a.value, 0);
    EXPECT_FALSE(a.completed);
    EXPECT_TRUE(a.secret) << "hidden flags stay";
    EXPECT_TRUE(Journal::SaveExists());
}

}  // namespace
