// The executable as a script runs it: what it stores after a run, after a
// kill mid-session, when it cannot save, and when it finds no data.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace {

struct Result {
    int rc = -1;
    std::vector<nlohmann::json> reports;  // one per line of standard output
    std::string err;
};

// Runs the game with `args` (and `env` set), reading its report lines; after
// `killAfter` lines (0: never) it is killed with SIGKILL.
Result RunGame(const std::vector<std::string>& args, const std::vector<std::string>& env = {}, size_t killAfter = 0) {
    tw_test::TempDir errDir;
    const std::string errFile = errDir.File("stderr");
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        std::FILE* e = std::fopen(errFile.c_str(), "w");
        if (e) ::dup2(::fileno(e), 2);
        ::close(out[0]);
        for (const std::string& kv : env) ::putenv(const_cast<char*>(kv.c_str()));
        std::vector<char*> argv{const_cast<char*>(TW_TARROWIN)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TW_TARROWIN, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    Result r;
    std::string pending;
    char buffer[4096];
    bool killed = false;
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, size_t(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            r.reports.push_back(nlohmann::json::parse(pending.substr(0, nl), nullptr, false));
            if (killAfter && r.reports.size() == killAfter && !killed) {
                ::kill(child, SIGKILL);
                killed = true;
            }
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::ifstream e(errFile);
    std::stringstream text;
    text << e.rdbuf();
    r.err = text.str();
    return r;
}

nlohmann::json Stored(const std::filesystem::path& folder) {
    std::ifstream in(folder / "prefs.json");
    return nlohmann::json::parse(in, nullptr, false);
}

const std::vector<std::string> kRuns = {"--headless", "--level", "7", "--autopilot", "--seed", "5", "--report", "json",
                                        "--quiet"};

std::vector<std::string> With(std::vector<std::string> args, const std::string& dataDir, const std::string& runs) {
    args.insert(args.end(), {"--data-dir", dataDir, "--runs", runs});
    return args;
}

}  // namespace

// Saves are coalesced during a run; after the runs, and after a kill in the
// middle of a session, the stored balance and best time are the ones the
// game had finished and reported.
TEST(Process, StoredBalanceAndBestTimeAreWhatTheRunsFinished) {
    tw_test::TempDir dir;
    Result r = RunGame(With(kRuns, dir.Path().string(), "2"));
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_EQ(r.reports.size(), 2u);
    int64_t best = 0;
    for (const auto& report : r.reports) {
        EXPECT_EQ(report["saved"], true);
        best = std::max<int64_t>(best, report["score"].get<int64_t>());
    }
    nlohmann::json stored = Stored(dir.Path());
    EXPECT_EQ(stored["SnakeCurrency"], r.reports.back()["balance"]);
    EXPECT_EQ(int64_t(stored["level7"].get<float>() * 1000.0f), best);

    Result killed = RunGame(With(kRuns, dir.Path().string(), "50"), {}, 1);
    ASSERT_EQ(killed.rc, -SIGKILL);
    ASSERT_GE(killed.reports.size(), 1u);
    stored = Stored(dir.Path());
    ASSERT_FALSE(stored.is_discarded()) << "the file reads whole after the kill";
    EXPECT_GE(stored["SnakeCurrency"].get<int>(), killed.reports.back()["balance"].get<int>());
    EXPECT_GE(int64_t(stored["level7"].get<float>() * 1000.0f), best);
}

// A data folder that cannot be written: the report says so and so does the
// exit status, rather than a new best time that was never kept.
TEST(Process, AFailedSaveIsReportedAsFailed) {
    tw_test::TempDir dir;
    std::ofstream(dir.Path() / "file") << "in the way";
    Result r = RunGame(With(kRuns, (dir.Path() / "file" / "data").string(), "1"));
    EXPECT_EQ(r.rc, 1);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0]["saved"], false);
    EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
}

// Without the designer data the game would play stand-ins and store their
// best times under the real keys: it stops, says where it looked, stores nothing.
TEST(Process, NoDataFoundIsAnErrorThatStoresNothing) {
    tw_test::TempDir dir;
    const std::string nowhere = (dir.Path() / "no-such-data").string();
    Result r = RunGame(With(kRuns, (dir.Path() / "saves").string(), "1"), {"TW_DATA_ROOT=" + nowhere});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_NE(r.err.find("not found"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(nowhere), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "saves"));
}

// The same seed and input give the same state fingerprints every 600 ticks,
// launch after launch; another seed soon differs.
TEST(Process, TheStateHashRepeatsForTheSameSeed) {
    auto hashes = [](const std::string& seed) {
        tw_test::TempDir dir;
        Result r = RunGame({"--headless", "--level", "7", "--autopilot", "--seed", seed, "--report", "json", "--quiet",
                            "--state-hash", "--data-dir", dir.Path().string()});
        EXPECT_EQ(r.rc, 0) << r.err;
        return r.reports.empty() ? nlohmann::json() : r.reports[0]["stateHashes"];
    };
    const nlohmann::json first = hashes("21");
    ASSERT_TRUE(first.is_array());
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(hashes("21"), first);
    const nlohmann::json other = hashes("22");
    ASSERT_TRUE(other.is_array() && !other.empty());
    EXPECT_NE(other[0], first[0]);
}

namespace {

// `tarrowin journal --json` on a data folder.
nlohmann::json JournalDoc(const std::filesystem::path& folder) {
    tw_test::TempDir outDir;
    const std::string cmd = std::string(TW_TARROWIN) + " journal --json --data-dir '" + folder.string() + "' > '" +
                            outDir.File("journal.json") + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(outDir.File("journal.json"));
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

// Play feeds the journal: a run, then one more in a new launch (nobody
// steering, so they are short); the counters add up what the reports say and
// the first pickup is granted once.
TEST(Process, PlayFeedsTheJournalAndANewLaunchKeepsIt) {
    tw_test::TempDir dir;
    const std::vector<std::string> run = {"--headless", "--level", "7", "--seed", "5", "--report", "json", "--quiet"};
    std::vector<nlohmann::json> reports;
    for (int launch = 0; launch < 2; ++launch) {
        const Result r = RunGame(With(run, dir.Path().string(), "1"));
        ASSERT_EQ(r.rc, 0) << r.err;
        reports.insert(reports.end(), r.reports.begin(), r.reports.end());
    }
    ASSERT_EQ(reports.size(), 2u);
    int pickups = 0;
    int64_t wholeSeconds = 0;
    for (const auto& report : reports) {
        pickups += report["pickups"].get<int>();
        wholeSeconds += report["score"].get<int64_t>() / 1000;
    }

    const nlohmann::json doc = JournalDoc(dir.Path());
    ASSERT_TRUE(doc.is_object());
    std::map<int, nlohmann::json> byId;
    for (const auto& a : doc["achievements"]) byId[a["id"].get<int>()] = a;
    EXPECT_EQ(byId[101]["value"], pickups) << "pickups taken";
    EXPECT_TRUE(byId[101]["counter"].get<bool>());
    EXPECT_EQ(byId[102]["value"], 2) << "runs finished";
    const int onLevel = byId[110]["value"].get<int>();  // Impossible, level 7
    EXPECT_GE(onLevel, wholeSeconds);
    EXPECT_LE(onLevel, wholeSeconds + 2) << "whole seconds, a begun one counting";
    EXPECT_EQ(byId[103]["value"], onLevel) << "all the time was on level 7";
    EXPECT_EQ(byId[7]["value"], 1) << "one level tried";
    if (pickups > 0) {
        EXPECT_TRUE(byId[1]["completed"].get<bool>());
        EXPECT_EQ(byId[1]["value"], 1) << "granted at the need, once";
    }
    EXPECT_EQ(doc["total"].get<int>() + 14, int(doc["achievements"].size())) << "counters are not achievements";
}

// The daily run: the day alone decides the world and the run, whatever
// --seed says (another day's world is the daily run's own test).
TEST(Process, TheDailyRunIsOneWorldADay) {
    auto day = [](const std::string& date, const std::string& seed) {
        tw_test::TempDir dir;
        Result r = RunGame({"--headless", "--daily", date, "--seed", seed, "--report", "json", "--quiet", "--data-dir",
                            dir.Path().string()});
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.reports.size(), 1u);
        nlohmann::json report = r.reports.empty() ? nlohmann::json() : r.reports[0];
        report.erase("rssKb");
        report.erase("seed");
        return report;
    };
    const nlohmann::json first = day("2026-12-25", "1");
    EXPECT_EQ(first["daily"], "2026-12-25");
    EXPECT_EQ(first["level"], 4);
    EXPECT_EQ(day("2026-12-25", "2"), first);
}
