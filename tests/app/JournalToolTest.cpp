// `tarrowin journal`: the saved progress as a table or JSON, secret titles
// hidden until completed, and a broken save reported without being moved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/JournalTool.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "game/journal/AchievementEvents.h"
#include "game/journal/Journal.h"
#include "tests/support/TempDir.h"

namespace {

using tarrowin::Journal;

class JournalTool : public ::testing::Test {
protected:
    // The journal folder has to exist before WriteSave, since an ofstream doesn't create
    // directories.
    void SetUp() override {
        Journal::ResetForTests();
        std::filesystem::create_directories(dir.Path() / "journal");
    }
    void TearDown() override {
        Journal::ResetForTests();
        eng::DataFolder::Set({});
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before Run reads it.
    void WriteSave(const std::string& text) { std::ofstream(dir.Path() / "journal" / "achievements.json") << text; }
    // Each call stands for a new process: the output of the last one is emptied and the journal in
    // memory dropped, so the tool has to load the save again. args is a copy, so adding the data
    // folder in front leaves the caller's list alone.
    int Run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        Journal::ResetForTests();
        args.insert(args.begin(), {"--data-dir", dir.Path().string()});
        return tarrowin::app::RunJournalTool(args, out, err);
    }
    tw_test::TempDir dir;
    std::ostringstream out, err;
};

TEST_F(JournalTool, PrintsTheSavedProgressWithSecretTitlesHiddenUntilCompleted) {
    WriteSave(R"({"achievementProgressList": [{"id": 2, "value": 37, "secret": false},
        {"id": 4, "value": 12, "secret": false}, {"id": 11, "value": 1, "secret": true}]})");
    ASSERT_EQ(Run({"--json"}), 0) << err.str();
    const auto doc = nlohmann::json::parse(out.str());
    EXPECT_TRUE(doc["saved"].get<bool>());
    // Only id 11 is complete, with its value of 1; ids 2 and 4 stand at 37% and 12 of 40. The
    // score of 10 is therefore all from id 11.
    EXPECT_EQ(doc["completed"], 1);
    EXPECT_EQ(doc["score"], 10);
    const auto& list = doc["achievements"];
    // The list is in id order from 1, so id 11 is at index 10. Index 11 is id 12, which the save
    // doesn't mention but the tool still lists, hidden.
    ASSERT_GE(list.size(), 12u);
    EXPECT_EQ(list[1]["progress"], "37%");
    EXPECT_EQ(list[3]["progress"], "12/40");
    EXPECT_EQ(list[10]["title"], "Knotted") << "a completed secret shows its title";
    EXPECT_TRUE(list[10]["completed"].get<bool>());
    EXPECT_EQ(list[11]["title"], "Hidden achievement");
    EXPECT_TRUE(list[11]["secret"].get<bool>());

    ASSERT_EQ(Run({}), 0);
    EXPECT_NE(out.str().find("1 of 24 completed, 10 points"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Photo Finish"), std::string::npos) << "a secret's title stays hidden";
    // An option the tool doesn't know gives exit code 2.
    EXPECT_EQ(Run({"--frames"}), 2);
}

TEST_F(JournalTool, ABrokenSaveIsReportedAndLeftWhereItIs) {
    // The JSON stops inside its array, so it can't be parsed. The tool still exits with 0 and
    // prints an empty journal; the log carries the complaint.
    WriteSave("{\"achievementProgressList\": [");
    eng::LogCapture log;
    ASSERT_EQ(Run({}), 0);
    EXPECT_TRUE(log.ContainsSubstring("achievements.json is unusable"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "journal" / "achievements.json"));
    EXPECT_NE(out.str().find("0 of 24 completed"), std::string::npos);
}

}  // namespace
