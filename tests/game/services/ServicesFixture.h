#pragma once
// A headless runtime with its own stored preferences and a games service
// that records what the game asks of it and answers as the test says, so
// the services' components can be driven call by call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/SceneGraph.h"
#include "engine/services/GamesService.h"
#include "engine/services/Links.h"
#include "engine/services/MainThread.h"
#include "engine/storage/KeyValueStore.h"
#include "game/services/Leaderboards.h"
#include "game/services/ServiceScreens.h"
#include "game/snake/GameManager.h"
#include "tests/support/TempDir.h"

namespace tarrowin::servicestest {

struct RecordingGames : eng::services::GamesService {
    struct Report {
        int64_t score;
        std::string board;
        bool operator==(const Report&) const = default;
    };
    std::vector<std::string> calls;  // every request, in order
    std::vector<Report> reports;
    bool signInSucceeds = true;
    bool reportsSucceed = true;
    bool signedIn = false;

    void Initialize(const eng::services::ClientConfiguration&) override { calls.push_back("Initialize"); }
    void SetDebugLogging(bool on) override { calls.push_back(on ? "DebugLogging on" : "DebugLogging off"); }
    void Authenticate(eng::services::Completion done) override {
        calls.push_back("Authenticate");
        // Copied now, so flipping signInSucceeds between request and delivery does not change an
        // answer already on its way.
        const bool ok = signInSucceeds;
        eng::services::MainThread::Post([this, ok, done] {
            // A failed attempt does not sign out a player who is already in; signedIn changes at
            // delivery, so IsAuthenticated still answers false right after a first request.
            signedIn = signedIn || ok;
            done(ok);
        });
    }
    bool IsAuthenticated() const override { return signedIn; }
    void ReportScore(int64_t score, std::string_view board, eng::services::Completion done) override {
        calls.push_back("ReportScore");
        // The board arrives as a view, so the report keeps its own string and stays readable after
        // the caller's text is gone.
        reports.push_back({score, std::string(board)});
        eng::services::MainThread::Post([ok = reportsSucceed, done] { done(ok); });
    }
    void ReportProgress(std::string_view id, double percent, eng::services::Completion done) override {
        calls.push_back(eng::Str("ReportProgress ", id, " ", percent));
        // Achievement progress is refused whatever the flags say, which lets a test see how the
        // game takes a failure.
        eng::services::MainThread::Post([done] { done(false); });
    }
    void IncrementAchievement(std::string_view id, int steps, eng::services::Completion done) override {
        calls.push_back(eng::Str("IncrementAchievement ", id, " ", steps));
        eng::services::MainThread::Post([done] { done(false); });
    }
    void ShowLeaderboardUI() override { calls.push_back("ShowLeaderboardUI"); }
    void ShowAchievementsUI() override { calls.push_back("ShowAchievementsUI"); }
    void BeginRun(std::string_view board, std::string_view day) override {
        calls.push_back(day.empty() ? eng::Str("BeginRun ", board) : eng::Str("BeginRun ", board, " ", day));
    }
    void LoadBoardPage(const eng::services::BoardPageQuery& q, eng::services::PageDone done) override {
        calls.push_back(eng::Str("LoadBoardPage ", q.boardId));
        // The page is built from the query alone and carries no entries set here.
        eng::services::MainThread::Post([q, done] { done({q}); });
    }
    // Matches the whole recorded text, arguments included: "BeginRun" alone does not count a
    // "BeginRun board" call.
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

// Links the game asks to open, opened nowhere.
struct RecordingLinks : eng::services::Links {
    std::vector<std::string> opened;
    bool Launch(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

struct ServicesFixture : ::testing::Test {
    tw_test::TempDir dir;
    // Declared after dir because its path comes from there; members are destroyed in reverse, so
    // the store goes before its folder.
    eng::KeyValueStore store{dir.Path() / "prefs.json"};
    eng::KeyValueStore* previousStore = nullptr;
    eng::Runtime rt;
    RecordingGames games;
    eng::LogCapture log;

    void SetUp() override {
        previousStore = eng::KeyValueStore::SetCurrent(&store);
        eng::services::GamesService::Install(&games);
    }
    void TearDown() override {
        // The scene goes first, while the store and the games service are still installed for
        // components that use them as they are torn down.
        rt.Scene().Clear();
        Leaderboards::Instance.Reset();
        GamesServiceScreen::Instance.Reset();
        ServicesPump::Instance.Reset();
        GameManager::OnAddScoreToLeaderboard = nullptr;
        eng::services::GamesService::Install(nullptr);
        // Undelivered sign-in answers hold a pointer to games and must not run in a later test.
        eng::services::MainThread::Discard();
        eng::KeyValueStore::SetCurrent(previousStore);
    }
    // A node with the leaderboard component, its start-up run.
    Leaderboards* AddLeaderboards() {
        auto* l = rt.Scene().CreateNode("Leaderboards")->AddComponent<Leaderboards>();
        rt.Tick(0.02f);
        return l;
    }
    // One frame, then the services' outcomes.
    void Settle() {
        // The frame comes first, so requests made during it get their answers in the same call.
        rt.Tick(0.02f);
        eng::services::MainThread::DeliverPending();
    }
};

}  // namespace tarrowin::servicestest
