/*
 * Reads the boards, advertising ids and links of the services from two JSON resources into one
 * ServicesConfig, and lists the boards for the games service. Get loads on first use and hands out
 * that same object afterwards. Load works through a Reader for each file, whose helpers turn a
 * missing or wrongly typed entry into an empty one, so one bad entry does not spoil the rest. The
 * services file has to be read before the banner file, because the banner only names which store
 * link it wants.
 */
#include "game/services/ServicesConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/HttpClient.h"
#include "engine/storage/Json.h"

namespace tarrowin {
namespace {

using nlohmann::json;

// Entry i is the field that receives level board i, so the order must stay that of
// kLevelBoardConstants, which Load walks with the same index.
constexpr std::array<std::string LeaderboardIds::*, 8> kLevelFields = {
    &LeaderboardIds::leaderboard_easy,     &LeaderboardIds::leaderboard_normal,
    &LeaderboardIds::leaderboard_expert,   &LeaderboardIds::leaderboard_marathon,
    &LeaderboardIds::leaderboard_zoom,     &LeaderboardIds::leaderboard_birds_eye,
    &LeaderboardIds::leaderboard_impossible, &LeaderboardIds::leaderboard_dash};

// The text at `path` inside `doc` ("a/b/c"), or "" with a warning naming the
// file and the entry when it is missing or not a text.
struct Reader {
    std::string_view file;
    // An empty text counts as missing and is warned about too. where is only used for the message:
    // key "id" with where "leaderboards.total" is reported as "leaderboards.total.id".
    std::string Text(const json& parent, const std::string& key, const std::string& where) const {
        if (parent.is_object())
            if (auto it = parent.find(key); it != parent.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
                return it->get<std::string>();
        eng::Log::Warning(file, ": \"", where.empty() ? key : where + "." + key, "\" should be a text; left empty.");
        return {};
    }
    // Returns a reference into parent, or to a static empty object that outlives the call. The
    // result is an object in either case, so callers can use find and value on it; on other JSON
    // types value would throw. It gives no warning itself, but Text does for each entry then found
    // missing.
    const json& Object(const json& parent, const std::string& key) const {
        static const json kEmpty = json::object();
        if (parent.is_object())
            if (auto it = parent.find(key); it != parent.end() && it->is_object()) return *it;
        return kEmpty;
    }
};

}  // namespace

// The total board comes first, then the level boards in level order, with names and scores ids
// matched by index. The daily board is added last, and only if it has an id.
std::vector<eng::services::BoardInfo> ServicesConfig::Boards() const {
    std::vector<eng::services::BoardInfo> boards{{totalBoardId, totalBoardName, totalBoardScoresId, true}};
    const auto ids = levelBoards.InLevelOrder();
    for (size_t i = 0; i < ids.size(); ++i) boards.push_back({ids[i], levelBoardNames[i], levelBoardScoresIds[i]});
    if (!dailyBoardId.empty()) boards.push_back({dailyBoardId, dailyBoardName, dailyBoardScoresId, false, true});
    return boards;
}

const ServicesConfig& ServicesConfig::Get() {
    // A function's static is initialised once, even if several threads arrive together. Changes to
    // the files after that are not picked up.
    static const ServicesConfig config = Load();
    return config;
}

ServicesConfig ServicesConfig::Load(std::string_view servicesResource, std::string_view bannerResource) {
    ServicesConfig c;
    const std::string file = std::string(servicesResource) + ".json";
    const Reader r{file};
    if (auto doc = eng::LoadJsonResource(servicesResource)) {
        // find on a JSON value that is not an object simply returns end(), so calling it ahead of
        // the is_object test does no harm.
        if (auto scores = doc->find("scores"); doc->is_object() && scores != doc->end()) {
            // A refused value leaves scoresUrl as it was constructed. An empty text is accepted
            // without a warning, as the way to say that there is no server.
            if (!scores->is_string())
                eng::Log::Warning(file, ": \"scores\" should be the scores server's http(s) address, \"page\" or \"\"; no server is used.");
            else if (!scores->get_ref<const std::string&>().empty() && scores->get<std::string>() != "page" &&
                     !eng::services::IsHttpUrl(scores->get<std::string>()))
                eng::Log::Warning(file, ": \"scores\" is not an http(s) address or \"page\"; no server is used.");
            else
                c.scoresUrl = scores->get<std::string>();
        }
        const json& boards = r.Object(*doc, "leaderboards");
        const json& total = r.Object(boards, "total");
        c.totalBoardId = r.Text(total, "id", "leaderboards.total");
        c.totalBoardName = r.Text(total, "name", "leaderboards.total");
        // An absent scoresId is allowed and gives an empty text without a warning. The type is
        // tested through value first, because operator[] on a const object must not be used with a
        // key that is not there.
        c.totalBoardScoresId = total.value("scoresId", json()).is_string() ? total["scoresId"].get<std::string>() : "";
        const json& daily = r.Object(boards, "daily");
        c.dailyBoardId = r.Text(daily, "id", "leaderboards.daily");
        c.dailyBoardName = r.Text(daily, "name", "leaderboards.daily");
        c.dailyBoardScoresId = daily.value("scoresId", json()).is_string() ? daily["scoresId"].get<std::string>() : "";
        const json levels = boards.value("levels", json());
        // A wrong length only warns. The loop below stops at the shorter of the two lists, so 6
        // entries still fill the first 6 boards and surplus ones are ignored.
        if (!levels.is_array() || levels.size() != kLevelBoardConstants.size())
            eng::Log::Warning(file, ": \"leaderboards.levels\" should list the ", kLevelBoardConstants.size(),
                              " level boards in level order.");
        for (size_t i = 0; i < kLevelBoardConstants.size() && levels.is_array() && i < levels.size(); ++i) {
            const std::string where = eng::Str("leaderboards.levels[", i, "]");
            const json& level = levels[i];
            // The constant proves that the entry stands at the right place. If two entries are
            // swapped, both are skipped rather than sending one level's times to the other's
            // board, and the rest still load.
            if (!level.is_object() || level.value("constant", json()) != json(kLevelBoardConstants[i])) {
                eng::Log::Warning(file, ": \"", where, ".constant\" should be \"", kLevelBoardConstants[i],
                                  "\"; that board is left empty.");
                continue;
            }
            c.levelBoards.*kLevelFields[i] = r.Text(level, "id", where);
            c.levelBoardNames[i] = r.Text(level, "name", where);
            // Unlike the total and daily boards, a level board without its own scoresId falls back
            // to its constant.
            c.levelBoardScoresIds[i] = level.value("scoresId", json()).is_string() ? level["scoresId"].get<std::string>()
                                                                                 : std::string(kLevelBoardConstants[i]);
        }
        const json& ads = r.Object(*doc, "advertising");
        for (auto [key, account] : {std::pair{"sample", &c.sampleAds}, std::pair{"own", &c.ownAds}}) {
            const json& a = r.Object(ads, key);
            account->applicationId = r.Text(a, "applicationId", std::string("advertising.") + key);
            account->bannerUnitId = r.Text(a, "bannerUnitId", std::string("advertising.") + key);
        }
        const json& links = r.Object(*doc, "storeLinks");
        c.ownStoreLink = r.Text(links, "own", "storeLinks");
        c.otherStoreLink = r.Text(links, "other", "storeLinks");
        c.shareLink = r.Text(*doc, "shareLink", "");
    }
    const std::string bannerFile = std::string(bannerResource) + ".json";
    const Reader b{bannerFile};
    if (auto card = eng::LoadJsonResource(bannerResource)) {
        c.houseBanner.headline = b.Text(*card, "headline", "");
        c.houseBanner.line = b.Text(*card, "line", "");
        const std::string link = b.Text(*card, "link", "");
        // Uses the store links filled in above. If the services file gave none, the banner's link
        // is empty as well.
        if (link == "own") c.houseBanner.link = c.ownStoreLink;
        else if (link == "other") c.houseBanner.link = c.otherStoreLink;
        else if (!link.empty()) eng::Log::Warning(bannerFile, ": \"link\" should be \"own\" or \"other\".");
    }
    return c;
}

}  // namespace tarrowin
