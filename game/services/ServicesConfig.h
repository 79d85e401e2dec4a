#pragma once
// The game's accounts with outside services, read from data/services.json:
//
//   {"scores": "http://host:8090" (the game's scores server; "page": the one
//              that served the web page, none on the desktop; "" or absent: none),
//    "leaderboards": {"total": {"id", "name", "scoresId"},
//                     "levels": [{"constant", "id", "name", "scoresId"}, ...eight, in level order],
//                     "daily": {"id", "name", "scoresId"}},
//    "advertising": {"sample": {"applicationId", "bannerUnitId"},
//                    "own": {"applicationId", "bannerUnitId"}},
//    "storeLinks": {"own", "other"},
//    "shareLink": text}
//
// and the house banner card, data/house-banner.json:
//   {"headline", "line", "link": "own" | "other" (a store link) }
//
// "scoresId" is a board's name on the scores server: a level's constant when
// left out, the id for the total and the daily run's; the server works the
// total out itself.
//
// No identifier or link is built into the game. A missing or broken file, or
// an entry of the wrong kind, is a line naming the file and the entry; what
// it left out stays empty (an empty board is refused by the service, an
// empty link is not opened).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Advertising.h"
#include "engine/services/GamesService.h"

namespace tarrowin {

// The eight level boards by the names the game gives them, in level order.
inline constexpr std::array<std::string_view, 8> kLevelBoardConstants = {
    "leaderboard_easy", "leaderboard_normal", "leaderboard_expert", "leaderboard_marathon", "leaderboard_zoom", "leaderboard_birds_eye",
    "leaderboard_impossible", "leaderboard_dash"};

// The level boards' identifiers under their constants' names.
struct LeaderboardIds {
    std::string leaderboard_easy, leaderboard_normal, leaderboard_expert, leaderboard_marathon, leaderboard_zoom,
        leaderboard_birds_eye, leaderboard_impossible, leaderboard_dash;
    std::array<std::string, 8> InLevelOrder() const {
        return {leaderboard_easy, leaderboard_normal,    leaderboard_expert,     leaderboard_marathon,
                leaderboard_zoom, leaderboard_birds_eye, leaderboard_impossible, leaderboard_dash};
    }
};

struct AdAccount {
    std::string applicationId;
    std::string bannerUnitId;
};

struct ServicesConfig {
    std::string scoresUrl;  // empty: no scores server; "page" or an http(s) address
    std::string totalBoardId;
    std::string totalBoardScoresId;
    std::array<std::string, 8> levelBoardScoresIds;
    std::string totalBoardName;
    std::string dailyBoardId;  // the daily run's board
    std::string dailyBoardName;
    std::string dailyBoardScoresId;  // its name on the scores server
    LeaderboardIds levelBoards;
    std::array<std::string, 8> levelBoardNames;
    AdAccount sampleAds;  // the advertising service's sample identifiers
    AdAccount ownAds;     // the game's own account
    std::string ownStoreLink;
    std::string otherStoreLink;
    std::string shareLink;
    eng::services::BannerContent houseBanner;

    // Every board the service shows: the total board, the levels', then the daily run's.
    std::vector<eng::services::BoardInfo> Boards() const;

    // Read once, on first use.
    static const ServicesConfig& Get();
    // Reads the resources now (tests and tools).
    static ServicesConfig Load(std::string_view servicesResource = "services",
                               std::string_view bannerResource = "house-banner");
};

}  // namespace tarrowin
