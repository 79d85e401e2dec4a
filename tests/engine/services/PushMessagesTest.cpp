/*
 * Uses a folder as the push inbox: JSON files dropped into it become messages when Poll or
 * ReadInbox looks. Looking only queues the events; subscribers hear of them when
 * MainThread::DeliverPending runs. Files that were read are removed, bad ones are renamed with a
 * warning, and other files are left alone. The token event goes through the same queue.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/FolderPushMessages.h"
#include "engine/services/MainThread.h"
#include "engine/storage/Files.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TempDir.h"

namespace {

using eng::services::FolderPushMessages;
using eng::services::MessageReceivedEvent;
using eng::services::PushMessages;
using eng::services::TokenReceivedEvent;
namespace MainThread = eng::services::MainThread;

struct Inbox : ::testing::Test {
    tw_test::TempDir dir;
    std::filesystem::path folder = dir.Path() / "push-inbox";
    // Create the service before calling this. The fixture does not make the folder, and an
    // ofstream into a missing folder fails without a word.
    void Drop(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    // Keeps undelivered events, whose handlers refer to this test's locals, out of the next test.
    void TearDown() override { MainThread::Discard(); }
};

TEST_F(Inbox, MessagesDroppedInTheFolderAreDeliveredInNameOrderAndRemoved) {
    FolderPushMessages push(folder, 1.0);
    std::vector<std::string> got;
    push.SubscribeMessageReceived([&](PushMessages& sender, const MessageReceivedEvent& e) {
        EXPECT_EQ(&sender, &push);
        got.push_back(e.message.from + "|" + e.message.messageId + "|" + (e.message.data.count("level") ? e.message.data.at("level") : ""));
    });
    // Dropped in reverse, so the expected order can only come from the names. The number 3 must
    // arrive as the text "3", and a missing messageId as an empty string.
    Drop("2.json", R"({"from": "news", "messageId": "m2", "data": {"level": 3}})");
    Drop("1.json", R"({"from": "scores", "data": {"level": "1"}})");
    Drop("note.txt", "not a message");
    push.Poll(10.0);
    EXPECT_TRUE(got.empty()) << "handlers run on the main thread's delivery";
    MainThread::DeliverPending();
    EXPECT_EQ(got, (std::vector<std::string>{"scores||1", "news|m2|3"}));
    EXPECT_FALSE(eng::files::FileExists(folder / "1.json"));
    EXPECT_TRUE(eng::files::FileExists(folder / "note.txt"));

    Drop("3.json", R"({"from": "later"})");
    push.Poll(10.5);  // within the interval
    MainThread::DeliverPending();
    EXPECT_EQ(got.size(), 2u);
    // Exactly one interval after the poll at 10.0, which is enough: the limit itself counts as
    // due. The poll at 10.5 did not push it back.
    push.Poll(11.0);
    MainThread::DeliverPending();
    EXPECT_EQ(got.back(), "later||");
}

TEST_F(Inbox, AFileThatIsNotAMessageIsKeptAsideWithOneWarningNamingIt) {
    FolderPushMessages push(folder);
    int delivered = 0;
    push.SubscribeMessageReceived([&](PushMessages&, const MessageReceivedEvent&) { ++delivered; });
    // Cut-short JSON, an array instead of an object, an object without "from", and well-formed
    // JSON whose "from" holds a line break once decoded.
    const char* bad[] = {"{\"from\": ", "[\"from\"]", "{\"data\": {}}", "{\"from\": \"a\\nLogin Sucess\"}"};
    for (size_t i = 0; i < std::size(bad); ++i) Drop("bad" + std::to_string(i) + ".json", bad[i]);
    eng::LogCapture log;
    EXPECT_EQ(push.ReadInbox(), 0);
    MainThread::DeliverPending();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), static_cast<int>(std::size(bad)));
    for (size_t i = 0; i < std::size(bad); ++i) {
        const auto file = folder / ("bad" + std::to_string(i) + ".json");
        EXPECT_TRUE(log.ContainsSubstring(file.string())) << file;
        auto kept = file;
        kept += ".corrupt-1";
        EXPECT_TRUE(eng::files::FileExists(kept)) << kept;
    }
    // The bad files now end in .corrupt-1 and no longer count as messages, so a second look
    // neither reads them nor warns again.
    EXPECT_EQ(push.ReadInbox(), 0);
    EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), static_cast<int>(std::size(bad))) << "each warned about once";
}

TEST_F(Inbox, TheTokenReachesEarlyAndLateSubscribersOnce) {
    FolderPushMessages push(folder);
    std::vector<std::string> tokens;
    auto record = [&](PushMessages&, const TokenReceivedEvent& e) { tokens.push_back(e.token); };
    push.SubscribeTokenReceived(record);
    MainThread::DeliverPending();
    // Subscribes after the token has gone out and must still get it. Two entries in total mean
    // that the first subscriber did not hear it a second time.
    push.SubscribeTokenReceived(record);
    MainThread::DeliverPending();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], tokens[1]);
    EXPECT_EQ(tokens[0].size(), 32u);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the token is never stored";
}

TEST_F(Inbox, LookingAtAnEmptyInboxAllocatesNothing) {
    FolderPushMessages push(folder, 0.0);
    push.SubscribeMessageReceived([](PushMessages&, const MessageReceivedEvent&) {});
    Drop("note.txt", "not a message");
    push.Poll(0.0);  // warm-up
    tw_test::AllocationScope scope;
    // With an interval of 0 each of these polls really searches the folder, and note.txt gives it
    // an entry to pass over.
    for (int i = 1; i <= 100; ++i) push.Poll(i);
    EXPECT_EQ(scope.Count(), 0u);
}

TEST_F(Inbox, EventsOfAServiceThatIsGoneAreDropped) {
    int delivered = 0;
    {
        FolderPushMessages push(folder);
        push.SubscribeMessageReceived([&](PushMessages&, const MessageReceivedEvent&) { ++delivered; });
        Drop("1.json", R"({"from": "x"})");
        // Queues the event while the service is alive; the block then ends before anything is
        // delivered.
        push.ReadInbox();
    }
    MainThread::DeliverPending();
    EXPECT_EQ(delivered, 0);
}

}  // namespace
