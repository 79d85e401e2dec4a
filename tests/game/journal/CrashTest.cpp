// The journal's save stopped or failed at every step of the write: the next
// start finds the old progress or the new, never the definition's values
// while a good save exists; a full or failing disk leaves the old file byte
// for byte with one line.
#include <cerrno>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/game/journal/JournalFixture.h"
#include "tests/support/WriteFaults.h"

using namespace tarrowin;
using eng::files::WriteStep;
using tw_test::Pending;

namespace {

struct JournalCrash : test::JournalTest {
    void SetUp() override {
        JournalTest::SetUp();
        Progress(7, 1);
        ASSERT_TRUE(Journal::Save());
        oldBytes = eng::files::ReadWholeFile(Journal::SaveFile()).value();
    }
    // The shipped-like pair of achievements at these values.
    void Progress(int first, int second) {
        Journal::ResetForTests();
        Add(1, 25).value = first;
        Add(2, 3).value = second;
    }
    // What the next start reads: the data folder's one writer tidies it,
    // then the journal loads its save over the definition.
    std::pair<int, int> NextStart() {
        eng::KeyValueStore store(dir.Path() / "prefs.json");
        Progress(0, 0);
        Journal::Load();
        return {Journal::GetAchievement(1)->value, Journal::GetAchievement(2)->value};
    }
    std::string oldBytes;
};

}  // namespace

TEST_F(JournalCrash, AfterACrashAtAnyStepTheNextStartFindsTheOldOrTheNewProgress) {
    for (WriteStep step : tw_test::kWriteSteps) {
        for (Pending pending : tw_test::kPendings) {
            SCOPED_TRACE(std::string(tw_test::StepName(step)) + " / " + std::to_string(int(pending)));
            ASSERT_TRUE(eng::files::WriteWholeFile(Journal::SaveFile(), oldBytes));
            Progress(8, 2);
            {
                tw_test::WriteFault crash(step, eng::files::kStopHere);
                Journal::Save();
            }
            tw_test::CrashLeaves(dir.Path(), Journal::SaveFile(), step, pending);
            eng::LogCapture log;
            const auto [first, second] = NextStart();
            EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning) + log.CountLevel(eng::LogLevel::Error), 0);
            EXPECT_TRUE((first == 7 && second == 1) || (first == 8 && second == 2))
                << first << ", " << second << ": old or new, never a mix or the definition's";
            EXPECT_TRUE(tw_test::WriteTemporaries(dir.Path()).empty()) << "the next start removes what the crash left";
        }
    }
}

TEST_F(JournalCrash, AFullOrFailingDiskLeavesTheOldSaveAndSaysSoOnce) {
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Sync, WriteStep::Close, WriteStep::Rename}) {
        for (int error : {ENOSPC, EIO, EROFS}) {
            SCOPED_TRACE(std::string(tw_test::StepName(step)) + " / " + std::to_string(error));
            Progress(9, 3);
            eng::LogCapture log;
            {
                tw_test::WriteFault fault(step, error);
                EXPECT_FALSE(Journal::Save());
            }
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].text.find(Journal::SaveFile()), std::string::npos);
            EXPECT_EQ(eng::files::ReadWholeFile(Journal::SaveFile()), oldBytes) << "byte for byte";
            EXPECT_TRUE(tw_test::WriteTemporaries(dir.Path()).empty());
        }
    }
}
