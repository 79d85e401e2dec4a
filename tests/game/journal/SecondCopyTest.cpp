// Two copies of the game on one data folder: the first holds the folder
// through its stored preferences; the second reads the journal and the
// boards, writes over neither, and says why once each.
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/services/LocalGamesService.h"
#include "engine/services/MainThread.h"
#include "engine/storage/Files.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/game/journal/JournalFixture.h"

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

    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first copy: its preferences hold the folder until the second is done.
        {
            eng::KeyValueStore first(dir.Path() / "prefs.json");
            char c = 1;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(done[0], &c, 1);
        }
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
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
    c = 1;
    ASSERT_EQ(::write(done[1], &c, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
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
