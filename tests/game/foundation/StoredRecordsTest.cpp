/*
 * Tests the player's stored records against a key-value store kept in a temporary folder.
 * StoredRecords is called through static functions and works on whichever store is current, so the
 * fixture installs its own store before a test and puts the earlier one back afterwards. One
 * helper states what a first launch looks like and another changes those same records, and the
 * restart and wipe tests are built from the two. A restart is imitated by flushing the store and
 * opening a second one on the same file.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/storage/KeyValueStore.h"
#include "game/foundation/StoredRecords.h"
#include "tests/support/TempDir.h"

using tarrowin::StoredRecords;

namespace {

// Each test gets its own store file installed as the current store.
struct StoredRecordsTest : ::testing::Test {
    // The order of these members matters: the store's path is built from dir, so dir must be
    // constructed first, and it is then destroyed after the store.
    tw_test::TempDir dir;
    eng::KeyValueStore store{dir.Path() / "prefs.json"};
    eng::KeyValueStore* previous = nullptr;
    void SetUp() override { previous = eng::KeyValueStore::SetCurrent(&store); }
    // This runs before the fixture's members are destroyed, so the current store does not go on
    // pointing at a dead object.
    void TearDown() override { eng::KeyValueStore::SetCurrent(previous); }
};

// Also used after a wipe, so it has to cover whatever PlayALittle changes; a record missing here
// could survive a wipe unnoticed.
void ExpectFirstLaunch() {
    EXPECT_EQ(StoredRecords::AudioVolume(), 0.5f);
    EXPECT_EQ(StoredRecords::SfxVolume(), 0.5f);
    EXPECT_EQ(StoredRecords::Controls(), StoredRecords::CONTROLS_JOYSTICK);
    EXPECT_EQ(StoredRecords::Currency(), 0);
    EXPECT_EQ(StoredRecords::CurrentLook(), "Classic");
    EXPECT_EQ(StoredRecords::CurrentHat(), "None");
    EXPECT_FALSE(StoredRecords::IsBought("Gold"));
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(StoredRecords::BestTime("level" + std::to_string(n)), std::nullopt);
        EXPECT_EQ(StoredRecords::LevelRecord(n), std::nullopt);
    }
    EXPECT_FALSE(StoredRecords::TutorialSkipped());
}

// The values differ from the first-launch defaults, otherwise a record that was lost would look
// the same as one that was kept.
void PlayALittle() {
    StoredRecords::SetAudioVolume(0.2f);
    StoredRecords::SetSfxVolume(0.9f);
    StoredRecords::SetControls(StoredRecords::CONTROLS_TOUCH);
    StoredRecords::SetCurrency(42);
    StoredRecords::MarkBought("Gold");
    StoredRecords::SetEquippedName(StoredRecords::SNAKE_LOOK, "Gold");
    StoredRecords::SetEquippedName(StoredRecords::SNAKE_HAT, "Crown");
    StoredRecords::RecordBestTime("level3", 61.5f);
    StoredRecords::MarkTutorialSkipped();
}

}  // namespace

TEST_F(StoredRecordsTest, FirstLaunchGivesTheDefaults) {
    ExpectFirstLaunch();
    EXPECT_EQ(store.Count(), 0u);  // reading writes nothing
}

TEST_F(StoredRecordsTest, RecordsSurviveARestart) {
    PlayALittle();
    // The second store reads the file, not this store's memory, so the records have to be written
    // out first.
    ASSERT_TRUE(store.Flush());
    eng::KeyValueStore restarted(dir.Path() / "prefs.json");
    eng::KeyValueStore::SetCurrent(&restarted);
    EXPECT_EQ(StoredRecords::AudioVolume(), 0.2f);
    EXPECT_EQ(StoredRecords::SfxVolume(), 0.9f);
    EXPECT_EQ(StoredRecords::Controls(), StoredRecords::CONTROLS_TOUCH);
    EXPECT_EQ(StoredRecords::Currency(), 42);
    EXPECT_TRUE(StoredRecords::IsBought("Gold"));
    EXPECT_EQ(StoredRecords::CurrentLook(), "Gold");
    EXPECT_EQ(StoredRecords::CurrentHat(), "Crown");
    EXPECT_EQ(StoredRecords::BestTime("level3"), 61.5f);
    EXPECT_EQ(StoredRecords::LevelRecord(3), 61.5f);  // level scenes are named "level" + build index
    EXPECT_TRUE(StoredRecords::TutorialSkipped());
    // The local store is destroyed when this body ends, which is before TearDown runs, so the
    // current store is switched away from it here.
    eng::KeyValueStore::SetCurrent(&store);
}

TEST_F(StoredRecordsTest, BlankLookOrHatFallsBackToTheDefault) {
    // Pairs of stored text and expected look. Blankness only decides whether the default is used;
    // other text is not trimmed, so " Gold " keeps its spaces.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Classic"}, {"   ", "Classic"}, {"\t\n ", "Classic"}, {" Gold ", " Gold "}, {"Gold", "Gold"}};
    for (const auto& [stored, look] : cases) {
        store.SetString(StoredRecords::SNAKE_LOOK, stored);
        store.SetString(StoredRecords::SNAKE_HAT, stored);
        EXPECT_EQ(StoredRecords::CurrentLook(), look) << '"' << stored << '"';
        // The hat key received the same text, so its expected value follows from the look: where
        // the look fell back to "Classic" the hat falls back to "None".
        EXPECT_EQ(StoredRecords::CurrentHat(), look == "Classic" ? "None" : look) << '"' << stored << '"';
    }
}

TEST_F(StoredRecordsTest, OwnershipIsPresenceWhateverTheValue) {
    // The key is "store" followed by the item's name, so this entry is the one IsBought("Zero")
    // looks for.
    store.SetInt("storeZero", 0);
    store.SetInt("storeNegative", -3);
    store.SetString("storeText", "");
    for (const char* name : {"Zero", "Negative", "Text"}) EXPECT_TRUE(StoredRecords::IsBought(name)) << name;
    EXPECT_FALSE(StoredRecords::IsBought("zero"));  // keys compare case included
}

TEST_F(StoredRecordsTest, BestTimeIsReplacedOnlyByAStrictlyHigherTime) {
    EXPECT_TRUE(StoredRecords::RecordBestTime("level1", 10.0f));
    // Flushing clears the dirty mark, so the check below sees only what the two refused times did.
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(StoredRecords::RecordBestTime("level1", 10.0f));
    EXPECT_FALSE(StoredRecords::RecordBestTime("level1", 9.99f));
    EXPECT_FALSE(store.IsDirty());  // nothing was written
    EXPECT_TRUE(StoredRecords::RecordBestTime("level1", 10.01f));
    EXPECT_EQ(StoredRecords::BestTime("level1"), 10.01f);
    EXPECT_EQ(StoredRecords::BestTime("level2"), std::nullopt);  // other levels untouched
    // A zero-second run still sets a first record.
    EXPECT_TRUE(StoredRecords::RecordBestTime("level2", 0.0f));
    EXPECT_EQ(StoredRecords::BestTime("level2"), 0.0f);
}

// A stored best time that is not a number could never be beaten; it reads
// as no record, and a run then sets a real one. The same for the sliders.
TEST_F(StoredRecordsTest, ARecordThatIsNotAFiniteNumberReadsAsAbsent) {
    // Each round overwrites the 12.5 that the previous round recorded, so each odd value is tested
    // afresh.
    for (float odd : {NAN, INFINITY, -INFINITY}) {
        SCOPED_TRACE(odd);
        store.SetFloat("level1", odd);
        store.SetFloat("audioVolume", odd);
        EXPECT_EQ(StoredRecords::BestTime("level1"), std::nullopt);
        EXPECT_EQ(StoredRecords::AudioVolume(), StoredRecords::DEFAULT_VOLUME);
        EXPECT_TRUE(StoredRecords::RecordBestTime("level1", 12.5f));
        EXPECT_EQ(StoredRecords::BestTime("level1"), 12.5f);
    }
    EXPECT_FALSE(StoredRecords::RecordBestTime("level1", NAN));
    // Infinity is higher than the stored 12.5, so comparing alone would accept it; the new time
    // must also be finite.
    EXPECT_FALSE(StoredRecords::RecordBestTime("level1", INFINITY));
    EXPECT_EQ(StoredRecords::BestTime("level1"), 12.5f);
    // The value 7 is finite but out of range for a volume. It is replaced by the default, not
    // clamped to 1.
    store.SetFloat("sfxVolume", 7.0f);
    EXPECT_EQ(StoredRecords::SfxVolume(), StoredRecords::DEFAULT_VOLUME);
}

TEST_F(StoredRecordsTest, WipeReturnsToTheFirstLaunchState) {
    PlayALittle();
    // The records are put into the file first, so the empty store opened at the end shows that the
    // wipe reached the file and not just memory.
    ASSERT_TRUE(store.Flush());
    StoredRecords::WipeAll();
    ExpectFirstLaunch();
    ASSERT_TRUE(store.Flush());
    eng::KeyValueStore restarted(dir.Path() / "prefs.json");
    EXPECT_EQ(restarted.Count(), 0u);
}
