// The service achievements, banners, push listener and store links.
#include <fstream>

#include "engine/services/FolderPushMessages.h"
#include "engine/services/HouseAdvertising.h"
#include "engine/services/Links.h"
#include "game/services/AchievmentsScript.h"
#include "game/services/Banners.h"
#include "game/services/PushMessageListener.h"
#include "game/services/ServicesConfig.h"
#include "game/services/WebURL.h"
#include "tests/game/services/ServicesFixture.h"
#include "tests/support/AllocCounter.h"

namespace tarrowin::servicestest {
namespace {

struct SmallServices : ServicesFixture {};

// The three calls are static and need no component in a scene. The requests must reach the service
// although nobody signed in.
TEST_F(SmallServices, AchievementRequestsGoToTheServiceWhileSignedOutAndAreNeitherLoggedNorQueued) {
    AchievmentsScript::UnlockAchievement("ach.first-run");
    AchievmentsScript::IncrementAchievement("ach.pickups", 3);
    AchievmentsScript::ShowAchievementsUI();
    Settle();
    EXPECT_FALSE(games.IsAuthenticated());
    // Unlocking is sent as progress of 100 percent, while an increment passes its step count
    // through.
    EXPECT_EQ(games.calls, (std::vector<std::string>{"ReportProgress ach.first-run 100", "IncrementAchievement ach.pickups 3",
                                                     "ShowAchievementsUI"}));
    // Both outcomes delivered by Settle were failures, so an empty log shows that a refusal is not
    // reported.
    EXPECT_TRUE(log.Lines().empty());
    // Five more frames with deliveries give a retry the chance to show up; the count must stay at
    // the three calls made above.
    for (int i = 0; i < 5; ++i) Settle();
    EXPECT_EQ(games.calls.size(), 3u) << "no retry";
}

// Both components start up in the single tick inside AddLeaderboards, and each one initializes the
// service and asks for sign-in on its own. The exact counts pin that doubling down, so merging the
// two start-ups would show here.
TEST_F(SmallServices, WithTheAchievementsScriptAndTheLeaderboardsTheServiceStartsTwice) {
    rt.Scene().CreateNode("Achievements")->AddComponent<AchievmentsScript>();
    AddLeaderboards();
    EXPECT_EQ(games.Count("Initialize"), 2);
    EXPECT_EQ(games.Count("Authenticate"), 2);
    EXPECT_EQ(games.Count("DebugLogging on"), 1) << "only the leaderboards switch the logging";
}

TEST_F(SmallServices, BothBannersAreRequestedAtTheTopWithTheirOwnIdentifiers) {
    const ServicesConfig& config = ServicesConfig::Get();
    eng::services::HouseAdvertising ads({"Tarrowin", "A card", config.ownStoreLink});
    // Installed before the tick that starts the banner components, since they look for the
    // advertising service when they request.
    eng::services::Advertising::Install(&ads);
    eng::Node* n = rt.Scene().CreateNode("Banners");
    auto* strip = n->AddComponent<BannerStrip>();
    auto* sample = n->AddComponent<SampleBanner>();
    auto* own = n->AddComponent<TestBanner>();
    rt.Tick(0.02f);
    // Guards the indexing below. The list follows the order of the requests, sample banner first
    // and own banner second.
    ASSERT_EQ(ads.Banners().size(), 2u);
    EXPECT_EQ(ads.Banners()[0].unitId, config.sampleAds.bannerUnitId);
    EXPECT_EQ(ads.Banners()[1].unitId, config.ownAds.bannerUnitId);
    // Without this check, two equal identifiers in the configuration would let the two comparisons
    // above pass even if the banners were swapped.
    EXPECT_NE(config.sampleAds.bannerUnitId, config.ownAds.bannerUnitId);
    for (const auto& b : ads.Banners()) {
        EXPECT_EQ(b.size, (eng::services::AdSize{320, 50}));
        EXPECT_EQ(b.position, eng::services::AdPosition::Top);
        EXPECT_TRUE(b.loaded && b.visible);
    }
    // Each component keeps the id of the banner it asked for, not that of its neighbour on the
    // same node.
    EXPECT_EQ(sample->bannerView, ads.Banners()[0].id);
    EXPECT_EQ(own->bannerView, ads.Banners()[1].id);
    EXPECT_EQ(strip->Cards(), 2);
    // The scene is cleared while ads is still alive and installed, so the strip can take its
    // presenter back; ads is a local and must be uninstalled before it goes out of scope.
    rt.Scene().Clear();
    EXPECT_EQ(eng::services::Advertising::Presenter(), nullptr) << "no presenter left behind by its scene";
    eng::services::Advertising::Install(nullptr);
}

TEST_F(SmallServices, PushHandlersLogTheSenderAndNeverTheTokensValue) {
    eng::services::FolderPushMessages push(dir.Path() / "inbox");
    eng::services::PushMessages::Install(&push);
    // This test ticks and does not call Settle, so the pump joins the scene along with the
    // listener.
    rt.Scene().CreateNode("Services")->AddComponent<ServicesPump>();
    rt.Scene().CreateNode("Push")->AddComponent<PushMessageListener>();
    std::string token;
    // A second subscriber learns the token's value, which the log check below needs in order to
    // search for it.
    push.SubscribeTokenReceived([&](eng::services::PushMessages&, const eng::services::TokenReceivedEvent& e) { token = e.token; });
    // The temporary stream closes at the end of the statement, so the whole message is on disk
    // before the first tick. A stream does not create folders, so the inbox has to exist by now.
    std::ofstream(dir.Path() / "inbox" / "m.json") << R"({"from": "tarrowin-news", "data": {"secret": "s3cr3t"}})";
    for (int i = 0; i < 3; ++i) rt.Tick(0.02f);
    // An empty token would be found at position 0 of every line, and the search below would then
    // fail for the wrong reason.
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(log.Count("Received Registration Token: "), 1);
    EXPECT_EQ(log.Count("Received a new message from: tarrowin-news"), 1);
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("s3cr3t"), std::string::npos) << "contents are not read out";
    }
    eng::services::PushMessages::Install(nullptr);
}

TEST_F(SmallServices, TheServicesFrameAllocatesNothingOnceSignedIn) {
    eng::services::FolderPushMessages push(dir.Path() / "inbox", 0.0);  // looks every frame
    eng::services::PushMessages::Install(&push);
    BuildServiceManagers(rt.Scene());
    // Start-up and sign-in may allocate; ten frames get them out of the way before counting
    // begins.
    for (int i = 0; i < 10; ++i) rt.Tick(0.02f);
    ASSERT_TRUE(games.IsAuthenticated());
    // Counts from here on, so the hundred frames below must run without a single allocation, the
    // inbox check in each of them included.
    tw_test::AllocationScope scope;
    for (int i = 0; i < 100; ++i) rt.Tick(0.02f);
    EXPECT_EQ(scope.Count(), 0u);
    eng::services::PushMessages::Install(nullptr);
}

TEST_F(SmallServices, StoreButtonsOpenTheTwoConfiguredLinks) {
    RecordingLinks links;
    eng::services::Links::Install(&links);
    auto* web = rt.Scene().CreateNode("Links")->AddComponent<WebURL>();
    web->btnOne();
    web->btnTwo();
    web->otherStoreLink = "";  // left out of the configuration: nothing opens
    web->btnTwo();
    // Three presses but two launches: the press with an empty link adds no entry, not even an
    // empty string.
    EXPECT_EQ(links.opened, (std::vector<std::string>{ServicesConfig::Get().ownStoreLink, ServicesConfig::Get().otherStoreLink}));
    eng::services::Links::Install(nullptr);
}

}  // namespace
}  // namespace tarrowin::servicestest
