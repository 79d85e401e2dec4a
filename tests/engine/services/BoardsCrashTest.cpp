// The local boards' writes stopped or failed at every step: the next start
// finds the old standings or the new, never empty boards while a good file
// exists; a full or failing disk leaves the old file byte for byte, says so
// once and answers the post as failed.
#include <gtest/gtest.h>

#include <cerrno>

#include "engine/core/Log.h"
#include "engine/services/LocalGamesService.h"
#include "engine/services/MainThread.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFaults.h"

using eng::files::WriteStep;
using eng::services::LocalGamesService;
using tw_test::Pending;
namespace MainThread = eng::services::MainThread;

namespace {

// The file path is built from dir, and members are initialised in the order they are declared, so
// dir has to stay first.
struct BoardsCrash : ::testing::Test {
    tw_test::TempDir dir;
    std::filesystem::path file = dir.Path() / "games-service" / "boards.json";
    std::string oldBytes;

    LocalGamesService::Settings Settings() const {
        LocalGamesService::Settings s;
        s.file = file;
        s.boards = {{"b.total", "Total"}, {"b.easy", "Easy"}};
        // A fixed time, so that every service made in these tests sees the same moment.
        s.clock = [] { return int64_t(1798156800); };
        return s;
    }
    // The best on b.easy and the steps of "a", as a fresh start reads them;
    // the data folder's one writer tidies it first.
    std::pair<int64_t, int64_t> NextStart() const {
        eng::KeyValueStore store(dir.Path() / "prefs.json");
        LocalGamesService g(Settings());
        g.Authenticate(nullptr);
        const auto boards = g.Boards();
        const auto achievements = g.Achievements();
        // Index 1 is b.easy, the second board in Settings. Lost standings read as -1, which no
        // expected value matches.
        return {boards[1].best.value_or(-1), achievements.empty() ? -1 : achievements[0].steps};
    }
    static bool Answered(const std::function<void(eng::services::Completion)>& call) {
        // Stays -1 if no answer arrives. Only an answer of true, delivered by DeliverPending,
        // makes the result true.
        int answer = -1;
        call([&](bool ok) { answer = ok; });
        MainThread::DeliverPending();
        return answer == 1;
    }
    void SetUp() override {
        LocalGamesService g(Settings());
        g.Authenticate(nullptr);
        g.ReportScore(100, "b.easy", nullptr);
        g.IncrementAchievement("a", 1, nullptr);
        // Read while the service is still alive, so both reports must have reached the disk by
        // now: best 100, steps 1.
        oldBytes = eng::files::ReadWholeFile(file).value();
    }
    // Drops answers still waiting, so that none is delivered in a later test.
    void TearDown() override { MainThread::Discard(); }
};

}  // namespace

TEST_F(BoardsCrash, AfterACrashAtAnyStepTheNextStartFindsTheOldOrTheNewStandings) {
    for (WriteStep step : tw_test::kWriteSteps) {
        for (Pending pending : tw_test::kPendings) {
            SCOPED_TRACE(std::string(tw_test::StepName(step)) + " / " + std::to_string(int(pending)));
            // The round before may have left 200 in the file, so each one starts again from the
            // same bytes.
            ASSERT_TRUE(eng::files::WriteWholeFile(file, oldBytes));
            {
                LocalGamesService g(Settings());
                g.Authenticate(nullptr);
                g.IncrementAchievement("a", 1, nullptr);  // saved: steps 2, best 100
                // Set only after the achievement is saved, so it hits the score's write alone.
                // Being declared after g, it is lifted before g is destroyed.
                tw_test::WriteFault crash(step, eng::files::kStopHere);
                g.ReportScore(200, "b.easy", nullptr);
            }
            tw_test::CrashLeaves(dir.Path(), file, step, pending);
            eng::LogCapture log;
            const auto [best, steps] = NextStart();
            EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning) + log.CountLevel(eng::LogLevel::Error), 0);
            // Both outcomes are right, depending on the step reached. A mix-up or a loss would
            // give another number, such as -1.
            EXPECT_TRUE(best == 100 || best == 200) << best;
            EXPECT_EQ(steps, 2) << "the write before the crash stays";
            EXPECT_TRUE(tw_test::WriteTemporaries(dir.Path()).empty()) << "the next start removes what the crash left";
        }
    }
}

TEST_F(BoardsCrash, AFullOrFailingDiskLeavesTheOldFileSaysSoOnceAndFailsThePost) {
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Sync, WriteStep::Close, WriteStep::Rename}) {
        for (int error : {ENOSPC, EIO, EROFS}) {
            SCOPED_TRACE(std::string(tw_test::StepName(step)) + " / " + std::to_string(error));
            // Made before the capture starts, so only what the failed post itself logs is counted.
            LocalGamesService g(Settings());
            g.Authenticate(nullptr);
            eng::LogCapture log;
            {
                tw_test::WriteFault fault(step, error);
                EXPECT_FALSE(Answered([&](auto done) { g.ReportScore(300, "b.easy", std::move(done)); }));
            }
            // One line in total, of whatever level, and it has to name the file.
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].text.find(file.string()), std::string::npos);
            // The file is not restored between rounds, so a single changed byte would also fail
            // every round after it.
            EXPECT_EQ(eng::files::ReadWholeFile(file), oldBytes) << "byte for byte";
            EXPECT_TRUE(tw_test::WriteTemporaries(dir.Path()).empty());
        }
    }
}
