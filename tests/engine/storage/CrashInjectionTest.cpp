// A save stopped or failed at every step of the write: the loader then
// finds the old content or the new, never defaults while a good copy
// exists; a full or failing disk leaves the old file byte for byte and says
// so once.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFaults.h"

namespace fs = std::filesystem;
using eng::KeyValueStore;
using eng::files::WriteStep;
using tw_test::Pending;
using tw_test::WriteFault;

namespace {

// Every test starts from a saved file with known values: 10 coins, 5.0 for level1 and the Coral
// look. Coins and level1 are later changed together, so they show which version was loaded.
struct CrashTest : ::testing::Test {
    tw_test::TempDir dir;
    const fs::path file = dir.Path() / "prefs.json";
    void SetUp() override {
        KeyValueStore store(file);
        store.SetInt("SnakeCurrency", 10);
        store.SetFloat("level1", 5.0f);
        store.SetString("SnakeLook", "Coral");
        ASSERT_TRUE(store.Flush());
    }
};

}  // namespace

TEST_F(CrashTest, AfterACrashAtAnyStepTheLoaderFindsTheOldOrTheNewContent) {
    const std::string oldBytes = eng::files::ReadWholeFile(file).value();
    for (WriteStep step : tw_test::kWriteSteps) {
        // Each step is combined with each state that unfinished writes can be left in, as
        // CrashLeaves arranges it in the folder.
        for (Pending pending : tw_test::kPendings) {
            SCOPED_TRACE(std::string(tw_test::StepName(step)) + " / " + std::to_string(int(pending)));
            // The round before may have left the new content, so the old bytes are put back first.
            ASSERT_TRUE(eng::files::WriteWholeFile(file, oldBytes));
            std::string newBytes;
            {
                KeyValueStore store(file);
                store.SetInt("SnakeCurrency", 11);
                store.SetFloat("level1", 6.0f);
                WriteFault crash(step, eng::files::kStopHere);
                store.Flush();
            }  // the process "dies": nothing more is written
            tw_test::CrashLeaves(dir.Path(), file, step, pending);
            eng::LogCapture log;
            // Loading happens in the constructor, with the log already captured: recovery has to
            // be silent, and the leftovers are gone once it is done.
            KeyValueStore after(file);
            EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning) + log.CountLevel(eng::LogLevel::Error), 0);
            // The fallback of -1 is neither saved value, so a store that fell back to defaults
            // fails the next check.
            const int coins = after.GetInt("SnakeCurrency", -1);
            ASSERT_TRUE(coins == 10 || coins == 11) << coins;
            // The two values must come from the same save: 10 goes with 5.0 and 11 with 6.0.
            EXPECT_EQ(after.GetFloat("level1", -1), coins == 10 ? 5.0f : 6.0f) << "old or new, never a mix";
            EXPECT_EQ(after.GetString("SnakeLook"), "Coral");
            EXPECT_TRUE(tw_test::WriteTemporaries(dir.Path()).empty()) << "the next start removes what the crash left";
        }
    }
}

TEST_F(CrashTest, AFullOrFailingDiskLeavesTheOldFileAndWarnsOnce) {
    const std::string oldBytes = eng::files::ReadWholeFile(file).value();
    // Five steps with three errors each, fifteen rounds. Rename is the last step here, and a
    // failure there must still leave the old file in place.
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Sync, WriteStep::Close, WriteStep::Rename}) {
        for (int error : {ENOSPC, EIO, EROFS}) {
            SCOPED_TRACE(std::string(tw_test::StepName(step)) + " / " + std::to_string(error));
            KeyValueStore store(file);
            eng::LogCapture log;
            {
                WriteFault fault(step, error);
                store.SetInt("SnakeCurrency", 12);
                EXPECT_FALSE(store.Flush());
                // Still false, but without a second log line: the failure is remembered until the
                // store changes again.
                EXPECT_FALSE(store.Flush());
                store.Update(1e6);  // the loop's saves do not retry an unchanged store either
                EXPECT_FALSE(store.WaitForSaves());
            }
            // Counts lines of every level, so the repeated saves above may not log anything at
            // all.
            EXPECT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].text.find(file.string()), std::string::npos);
            EXPECT_EQ(eng::files::ReadWholeFile(file), oldBytes) << "byte for byte";
            EXPECT_TRUE(tw_test::WriteTemporaries(dir.Path()).empty());
            // The failed save must not mark the change as written, or it would be lost once the
            // disk works again.
            EXPECT_TRUE(store.IsDirty()) << "the change waits for a disk that works";
        }
    }
}
