// Two copies of the game on one data folder: the first holds the folder
// through its stored preferences; the second reads the journal and the
// boards, writes over neither, and says why once each.
#include "engine/core/Log.h"
#include "engine/services/LocalGamesService.h"
#include "engine/services/MainThread.h"
#include "engine/storage/Files.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/game/journal/JournalFixture.h"
#include "tests/support/FirstCopy.h"

using namespace tarrowin;
using tarrowin::test::JournalTest;

namespace {

using SecondCopy = JournalTest;

constexpr const char* kProgress = R"({"achievementProgressList": [{"id": 1, "value": 40, "secret": false}]})";
constexpr const char* kBoards =
    R"({"players": {"Local Player": {"boards": {"b.easy": {"best": 4000, "date": "2026-12-24"}}, "achievements": {}}}})";

TEST_F(SecondCopy, ReadsTheJournalAndTheBoardsAndWritesOverNeither) {
    const std::string progress = Journal::SaveFile();
    const std::filesystem::path boards = dir.Path() / eng::services::LocalGamesService::kFileName;
    const std::filesystem::path broken = dir.Path() / "games-service" / "other.json";
    ASSERT_TRUE(eng::files::CreateFolder(Journal::SavePath));
    ASSERT_TRUE(eng::files::CreateFolder(boards.parent_path()));
    ASSERT_TRUE(eng::files::WriteWholeFile(progress, kProgress));
    ASSERT_TRUE(eng::files::WriteWholeFile(boards, kBoards));
    ASSERT_TRUE(eng::files::WriteWholeFile(broken, "{not json"));

    // The first copy: its preferences hold the folder until the second is done.
    tw_test::FirstCopy first([&](const std::function<void()>& wait) {
        eng::KeyValueStore store(dir.Path() / "prefs.json");
        wait();
    });
    ASSERT_TRUE(first.Started());
    {
        eng::LogCapture log;
        Achievement& a = Add(1, 100);
        Journal::Load();
        EXPECT_EQ(a.value, 40) << "the second copy reads the progress";
        Journal::Increment(1, 5);
        EXPECT_FALSE(Journal::Save());
        EXPECT_FALSE(Journal::Save());
        EXPECT_EQ(eng::files::ReadWholeFile(progress), kProgress);

        eng::services::LocalGamesService::Settings s;
        s.file = boards;
        s.boards = {{"b.easy", "Easy"}};
        eng::services::LocalGamesService games(s);
        ASSERT_EQ(games.Boards().size(), 1u);
        EXPECT_EQ(games.Boards()[0].best, 4000) << "the second copy reads the boards";
        int answer = -1;
        games.Authenticate(nullptr);
        games.ReportScore(5000, "b.easy", [&](bool ok) { answer = ok; });
        eng::services::MainThread::DeliverPending();
        EXPECT_EQ(answer, 0) << "a score it cannot keep is not reported as kept";
        EXPECT_EQ(eng::files::ReadWholeFile(boards), kBoards);

        // A broken file it reads is the first copy's to keep aside, not its own.
        s.file = broken;
        eng::services::LocalGamesService other(s);
        EXPECT_TRUE(eng::files::FileExists(broken));
        EXPECT_FALSE(eng::files::FileExists(broken.string() + ".corrupt-1"));

        int told = 0;
        for (const eng::LogLine& line : log.Lines())
            told += line.text.find("Another copy of the game is using the data folder") != std::string::npos;
        EXPECT_EQ(told, 3) << "once for the journal, once for each boards service";
    }
    first.End();
    eng::services::MainThread::Discard();

    // With the folder free again, the next copy to start writes the boards.
    eng::services::LocalGamesService::Settings s;
    s.file = boards;
    s.boards = {{"b.easy", "Easy"}};
    eng::services::LocalGamesService next(s);
    next.Authenticate(nullptr);
    int answer = -1;
    next.ReportScore(5000, "b.easy", [&](bool ok) { answer = ok; });
    eng::services::MainThread::DeliverPending();
    EXPECT_EQ(answer, 1);
    EXPECT_NE(eng::files::ReadWholeFile(boards), kBoards);
}

}  // namespace
