/*
 * Checks the store of typed values that backs the player's saves, from single values up to damaged
 * files, failing disks and a second running copy. Values are set in memory, reach the JSON file by
 * Flush, by auto-flush or by Update with its worker, and are checked by opening another store on
 * the same path. A file that cannot be used whole is kept under a numbered name before anything
 * new is saved. Log captures count the warnings and errors, because repeated attempts must not
 * repeat the message.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Files.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/support/FirstCopy.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using eng::KeyValueStore;

namespace {

// Floats are compared by bit pattern because == calls 0.0 and -0.0 equal and a NaN unequal to
// itself.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Each test gets its own empty folder. The path is built from dir, so dir has to be declared
// first.
struct StoreTest : ::testing::Test {
    tw_test::TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
};

}  // namespace

// Writes values at the edges of each kind, closes the store and expects a new one to return them
// bit for bit and in the same kind.
TEST_F(StoreTest, ValuesSurviveARestart) {
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"zero", 0}, {"one", 1}, {"minus", -1}, {"min", INT32_MIN}, {"max", INT32_MAX}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},
        {"negZero", -0.0f},
        {"posZero", 0.0f},
        {"tiny", 1e-30f},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"largest", std::numeric_limits<float>::max()},
        {"third", 1.0f / 3.0f},
        {"whole", 1.0f},  // must come back a float, not an int
        // One of the two floats whose shortest text, read as a double and
        // narrowed, lands on a different float (double rounding).
        {"doubleRounding", std::bit_cast<float>(0x15ae43fdu)},
        {"inf", std::numeric_limits<float>::infinity()},
        {"negInf", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
    };
    // Covers what JSON must escape, text that looks like JSON itself, and keys that differ only in
    // case. The control text has an explicit length of 11 because it holds a nul in the middle.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"empty", ""},
        {"unicode", "h\xC3\xA9llo \xE2\x98\x83 \xF0\x9F\x90\x8D"},
        {"quotes", "say \"hi\" \\ back\\slash"},
        {"lines", "line1\nline2\r\n\ttab"},
        {"control", std::string("\x01 and \0 nul", 11)},
        {"jsonish", "{\"level1\": 3.5}"},
        {"", "empty key"},
        {"Level1", "case matters"},
        {"level1", "lower case"},
    };
    {
        // The block ends the first store before the next one opens, as quitting and starting the
        // game would.
        KeyValueStore store(file);
        for (const auto& [k, v] : ints) store.SetInt(k, v);
        for (const auto& [k, v] : floats) store.SetFloat(k, v);
        for (const auto& [k, v] : texts) store.SetString(k, v);
        ASSERT_TRUE(store.Flush());
    }
    eng::LogCapture log;
    KeyValueStore reopened(file);
    // Opening a file the store wrote itself must be silent, so any log line counts as a failure.
    for (const auto& l : log.Lines()) ADD_FAILURE() << l.text;
    // An exact total shows that no two keys ran together, such as Level1 and level1.
    EXPECT_EQ(reopened.Count(), ints.size() + floats.size() + texts.size());
    // No stored number is 7, so getting 7 back means that the key was lost or changed its kind.
    for (const auto& [k, v] : ints) EXPECT_EQ(reopened.GetInt(k, 7), v) << k;
    for (const auto& [k, v] : floats) {
        EXPECT_EQ(Bits(reopened.GetFloat(k, 7.0f)), Bits(v)) << k;
        // Asking for an int where a float is stored gives the fallback, even for the whole number
        // 1.0.
        EXPECT_EQ(reopened.GetInt(k, 7), 7) << k;
    }
    for (const auto& [k, v] : texts) EXPECT_EQ(reopened.GetString(k, "default"), v) << k;
}

// Shortest-text printing goes through double; any bit pattern must survive.
TEST_F(StoreTest, RandomFloatBitPatternsRoundTripExactly) {
    // A fixed seed gives the same 5000 patterns on every run, so a failure can be repeated.
    eng::Random::Seed(7);
    std::vector<float> values;
    {
        KeyValueStore store(file);
        for (int i = 0; i < 5000; ++i) {
            float f = std::bit_cast<float>(eng::Random::Next());
            // About one pattern in 256 is a NaN. It is replaced rather than skipped, so that key
            // number i still matches values[i].
            if (std::isnan(f)) f = 0.5f;  // NaN payloads are not kept
            values.push_back(f);
            store.SetFloat(eng::Str("k", i), f);
        }
        ASSERT_TRUE(store.Flush());
    }
    KeyValueStore reopened(file);
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(Bits(reopened.GetFloat(eng::Str("k", i))), Bits(values[i])) << values[i];
}

// Setting a key again replaces both its value and its kind. A getter for another kind returns the
// fallback and converts nothing: "text" read as an int gives 3, read as a float 2.5.
TEST_F(StoreTest, AKeyHoldsOneValueOfOneKind) {
    KeyValueStore store(file);
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_EQ(store.GetInt("k", 3), 3);
    store.SetInt("k", 1);
    store.SetString("k", "text");
    EXPECT_TRUE(store.HasKey("k"));
    EXPECT_FALSE(store.HasKey("K"));
    EXPECT_EQ(store.GetInt("k", 3), 3);
    EXPECT_EQ(store.GetFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("k"), "text");
    store.SetFloat("k", 0.25f);
    ASSERT_TRUE(store.Flush());
    KeyValueStore reopened(file);
    // Three sets of different kinds on one key leave a single entry in the file, the last one.
    EXPECT_EQ(reopened.Count(), 1u);
    EXPECT_EQ(reopened.GetFloat("k"), 0.25f);
    EXPECT_EQ(reopened.GetString("k", "none"), "none");
}

TEST_F(StoreTest, FlushWritesOnlyWhatChanged) {
    KeyValueStore store(file);
    store.SetInt("a", 1);
    EXPECT_TRUE(store.IsDirty());
    EXPECT_FALSE(fs::exists(file));  // nothing on disk until the flush
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(store.IsDirty());
    // Writing the same value again (a slider held still) is not a change.
    store.SetInt("a", 1);
    EXPECT_FALSE(store.IsDirty());
    store.SetFloat("f", 0.0f);
    ASSERT_TRUE(store.Flush());
    // The two zeros are equal under ==, so the store has to tell them apart by more than that to
    // see this as a change.
    store.SetFloat("f", -0.0f);
    EXPECT_TRUE(store.IsDirty());

    KeyValueStore other(dir.Path() / "auto.json");
    // With auto-flush the set itself writes the file; no Flush call follows before it is read
    // back.
    other.SetAutoFlush(true);
    other.SetString("s", "now");
    EXPECT_FALSE(other.IsDirty());
    EXPECT_EQ(KeyValueStore(dir.Path() / "auto.json").GetString("s"), "now");
}

TEST_F(StoreTest, DeleteAllEmptiesTheStoreAndTheFile) {
    KeyValueStore store(file);
    store.SetInt("a", 1);
    store.SetString("b", "x");
    ASSERT_TRUE(store.Flush());
    // The values are gone from memory at once, but the file follows only with the flush below.
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.Count(), 0u);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(KeyValueStore(file).Count(), 0u);
}

// JSON text must be valid UTF-8, and one bad string must not stop the other values from being
// saved. Only the presence of the bad key is checked, since its bytes need not come back
// unchanged.
TEST_F(StoreTest, InvalidUtf8TextDoesNotBreakTheFlush) {
    KeyValueStore store(file);
    store.SetString("bad", "\xff\xfe ok");
    store.SetInt("good", 5);
    ASSERT_TRUE(store.Flush());
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.GetInt("good"), 5);
    EXPECT_TRUE(reopened.HasKey("bad"));
}

TEST_F(StoreTest, BrokenFilesAreKeptAsideWithOneWarning) {
    struct Case {
        std::string content;
        std::string problem;  // part of the warning
    };
    const std::vector<Case> cases = {
        {"{\"audioVolume\": 0.5,", "parse error at line 1, column 21"},
        {"{\n  \"a\": 1\n  \"b\": 2\n}", "parse error at line 3, column 5"},
        {"", "parse error at line 1, column 1"},
        {"\x89PNG\r\n", "parse error at line 1, column 1"},
        {"{\"a\": 1e400}", "number overflow"},
        {"[1, 2]", "the top level is an array, not an object"},
        {"\"text\"", "the top level is a text, not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // A folder for each case, so that the kept copy is always number 1.
        tw_test::TempDir caseDir;
        const fs::path path = caseDir.Path() / "prefs.json";
        ASSERT_TRUE(eng::files::WriteWholeFile(path, c.content));
        eng::LogCapture log;
        KeyValueStore store(path);
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0].text;
        EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Warning);
        EXPECT_NE(line.find(path.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;
        EXPECT_EQ(store.Count(), 0u);
        // The broken file has left its place, and its exact bytes are found under the new name.
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(eng::files::ReadWholeFile(caseDir.Path() / "prefs.json.corrupt-1"), c.content);

        // The store is usable after the loss: it starts empty, saves to the old path and adds no
        // second warning.
        store.SetInt("controls", 0);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(KeyValueStore(path).GetInt("controls", 1), 0);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

// One odd value must not cost every best time and coin: only its key goes,
// and the file as it was is kept first.
TEST_F(StoreTest, AValueOfTheWrongKindCostsOnlyItsKey) {
    struct Case {
        std::string value;
        std::string problem;
    };
    // The integers lie one past each end of int32, and the third is the largest unsigned 64-bit
    // value. The number 1e39 fits a double but not a float, and -3.4028236e38 is just beyond the
    // lowest float. An object with a "float" member is read as a float given by name, so it fails
    // for the unknown name and not for being an object.
    const std::vector<Case> cases = {
        {"true", "key \"odd\" holds a boolean"},
        {"null", "key \"odd\" holds null"},
        {"[1]", "key \"odd\" holds an array"},
        {"{\"x\": 1}", "key \"odd\" holds an object"},
        {"2147483648", "key \"odd\" holds an integer outside the int32 range"},
        {"-2147483649", "key \"odd\" holds an integer outside the int32 range"},
        {"18446744073709551615", "key \"odd\" holds an integer outside the int32 range"},
        {"1e39", "key \"odd\" holds a number outside the float range"},
        {"-3.4028236e38", "key \"odd\" holds a number outside the float range"},
        {"{\"float\": \"huge\"}", "key \"odd\" holds the unknown float \"huge\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        tw_test::TempDir caseDir;
        const fs::path path = caseDir.Path() / "prefs.json";
        // The odd key stands between two good ones, so loading has to carry on past it to find
        // level1.
        const std::string content = "{\"SnakeCurrency\": 193, \"odd\": " + c.value + ", \"level1\": 42.5}";
        ASSERT_TRUE(eng::files::WriteWholeFile(path, content));
        eng::LogCapture log;
        KeyValueStore store(path);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find(c.problem), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find("prefs.json.corrupt-1"), std::string::npos) << log.Lines()[0].text;
        EXPECT_EQ(store.Count(), 2u);
        EXPECT_EQ(store.GetInt("SnakeCurrency"), 193);
        EXPECT_EQ(store.GetFloat("level1"), 42.5f);
        EXPECT_FALSE(store.HasKey("odd"));
        // The copy holds the whole file, including the value that the store dropped.
        EXPECT_EQ(eng::files::ReadWholeFile(caseDir.Path() / "prefs.json.corrupt-1"), content);

        store.SetInt("controls", 0);
        ASSERT_TRUE(store.Flush());
        KeyValueStore reopened(path);
        EXPECT_EQ(reopened.GetInt("SnakeCurrency"), 193);
        EXPECT_EQ(reopened.GetInt("controls", 1), 0);
        // Still one line after a save and a reopening: the saved file no longer holds the odd key.
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

// With every name for a copy taken, the unusable file is the only copy of
// the player's progress: the store runs without saving rather than replace it.
TEST_F(StoreTest, TheOnlyCopyIsNeverOverwritten) {
    // One content could be used in part and the other not at all; neither may be replaced.
    for (const std::string& content : std::vector<std::string>{"{\"SnakeCurrency\": 193, \"odd\": true}", "{broken"}) {
        SCOPED_TRACE(content);
        tw_test::TempDir caseDir;
        const fs::path path = caseDir.Path() / "prefs.json";
        // Takes the numbers 1 to 1000, after which the store gives up looking for a free name.
        for (int n = 1; n <= 1000; ++n) std::ofstream(caseDir.Path() / ("prefs.json.corrupt-" + std::to_string(n))) << "x";
        ASSERT_TRUE(eng::files::WriteWholeFile(path, content));
        eng::LogCapture log;
        KeyValueStore store(path);
        EXPECT_FALSE(store.ReadOnlyReason().empty());
        // The change is accepted in memory, but neither Flush nor the timed Update may bring it to
        // the disk.
        store.SetInt("SnakeCurrency", 0);
        EXPECT_FALSE(store.Flush());
        EXPECT_FALSE(store.Flush());
        store.Update(100.0);
        EXPECT_EQ(eng::files::ReadWholeFile(path), content);
        EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 2) << "one for the file, one for the first save refused";
    }
}

// Two copies of the game on one data folder: the second is told, reads, and
// writes nothing, so the first one's best times and coins stay.
TEST_F(StoreTest, ASecondInstanceOnTheFolderSavesNothing) {
    ASSERT_TRUE(eng::files::WriteWholeFile(file, "{\"SnakeCurrency\": 193}"));
    // The first store lives until wait returns, and with it its hold on the folder.
    tw_test::FirstCopy first([&](const std::function<void()>& wait) {
        KeyValueStore store(file);
        wait();
    });
    // Without a running first copy the store below would be the first one itself, and the test
    // would prove nothing.
    ASSERT_TRUE(first.Started());
    {
        eng::LogCapture log;
        KeyValueStore second(file);
        EXPECT_TRUE(log.ContainsSubstring("Another copy of the game is using the data folder"));
        EXPECT_EQ(second.GetInt("SnakeCurrency"), 193);
        second.SetInt("SnakeCurrency", 0);
        EXPECT_FALSE(second.Flush());
        // Read through yet another store, so the 193 comes from the file and not from the memory
        // of the second.
        EXPECT_EQ(KeyValueStore(file).GetInt("SnakeCurrency"), 193);
    }
    // The first copy has to end before the next store opens, since that one must be allowed to
    // save.
    first.End();
    KeyValueStore after(file);  // the folder is free again
    after.SetInt("SnakeCurrency", 194);
    EXPECT_TRUE(after.Flush());
}

// Opening a store removes leftovers named with .tmp- and two numbers, even those of another file
// such as journal.json. The name notes.tmp-draft lacks the numbers and stays.
TEST_F(StoreTest, TemporariesOfADeadWriterGoAtStart) {
    for (const char* name : {"prefs.json.tmp-4242-0", "prefs.json.tmp-17-3", "journal.json.tmp-9-12"})
        ASSERT_TRUE(eng::files::WriteWholeFile(dir.Path() / name, "half"));
    ASSERT_TRUE(eng::files::WriteWholeFile(dir.Path() / "notes.tmp-draft", "mine"));
    KeyValueStore store(file);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.Path())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // There is no prefs.json because nothing was saved; the lock file comes from the open store.
    EXPECT_EQ(left, (std::vector<std::string>{"notes.tmp-draft", "tarrowin.lock"}));
}

// While pickups come every frame, one save a second; at once when asked;
// always off the frame (the write finishes on the worker).
TEST_F(StoreTest, SavesAreCoalescedToOneASecond) {
    KeyValueStore store(file);
    double now = 10.0;
    // The 300 frames run from 10.0 to about 14.98. A save at the first frame and one about every
    // second after it, near 11, 12, 13 and 14, make five.
    for (int frame = 0; frame < 300; ++frame, now += 1.0 / 60.0) {
        store.SetInt("SnakeCurrency", frame);
        store.Update(now);
        store.WaitForSaves();  // a disk that keeps up, so the count is exact
    }
    EXPECT_EQ(store.SaveCount(), 5);  // five seconds of frames
    // The frames after the fifth save changed the value again, and that change still waits.
    EXPECT_TRUE(store.IsDirty());
    store.SetInt("SnakeCurrency", 1000);
    store.SaveNow();
    store.Update(now);
    // The file may be read only after this wait, because the worker could still be writing it.
    EXPECT_TRUE(store.WaitForSaves());
    EXPECT_EQ(KeyValueStore(file).GetInt("SnakeCurrency"), 1000);
    const int saves = store.SaveCount();
    // Five seconds are more than the spacing between saves, so only the lack of a change can hold
    // this one back.
    store.Update(now + 5);  // nothing changed: nothing written
    EXPECT_TRUE(store.WaitForSaves());
    EXPECT_EQ(store.SaveCount(), saves);
}

TEST_F(StoreTest, AnOversizedFileIsKeptAside) {
    // Valid JSON that is nine bytes over the limit, so its size alone is the reason to refuse it.
    ASSERT_TRUE(eng::files::WriteWholeFile(file, "{\"a\": \"" + std::string(KeyValueStore::kMaxFileBytes, 'x') + "\"}"));
    eng::LogCapture log;
    KeyValueStore store(file);
    EXPECT_TRUE(log.ContainsSubstring("more than the 1 MiB such a file can be"));
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(fs::exists(dir.Path() / "prefs.json.corrupt-1"));
}

TEST_F(StoreTest, ASecondBrokenFileDoesNotReplaceTheFirst) {
    ASSERT_TRUE(eng::files::WriteWholeFile(file, "first{"));
    eng::LogCapture log;
    // Opens and closes a store at once. The braces matter: with parentheses this line would
    // declare a new variable called file.
    KeyValueStore{file};
    // The path is free again because the first broken file was moved, so this one needs the next
    // number.
    ASSERT_TRUE(eng::files::WriteWholeFile(file, "second{"));
    KeyValueStore{file};
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 2);
    EXPECT_EQ(eng::files::ReadWholeFile(dir.Path() / "prefs.json.corrupt-1"), "first{");
    EXPECT_EQ(eng::files::ReadWholeFile(dir.Path() / "prefs.json.corrupt-2"), "second{");
}

TEST_F(StoreTest, AFailingDiskCostsOneErrorPerChange) {
    const fs::path folder = dir.Path() / "later";
    // The folder does not exist yet, which makes every flush fail until it is created below.
    KeyValueStore store(folder / "prefs.json");
    eng::LogCapture log;
    store.SetInt("a", 1);
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.Flush());  // every frame's flush must not log again
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 1);
    EXPECT_TRUE(store.IsDirty());

    ASSERT_TRUE(eng::files::CreateFolder(folder));
    // After a failure it is the new change that is followed by another attempt. That save must
    // carry the earlier, unsaved "a" as well.
    store.SetInt("b", 2);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 1);
    KeyValueStore reopened(folder / "prefs.json");
    EXPECT_EQ(reopened.GetInt("a"), 1);
    EXPECT_EQ(reopened.GetInt("b"), 2);
}

TEST_F(StoreTest, CurrentIsTheInstalledStore) {
    KeyValueStore store(file);
    // SetCurrent hands back the store installed before. It is put back at the end, before the
    // local store is destroyed and would leave a dangling pointer.
    KeyValueStore* previous = KeyValueStore::SetCurrent(&store);
    KeyValueStore::Current().SetInt("x", 4);
    EXPECT_EQ(store.GetInt("x"), 4);
    EXPECT_EQ(KeyValueStore::SetCurrent(previous), &store);
}
