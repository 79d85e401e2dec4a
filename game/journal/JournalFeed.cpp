/*
 * Turns play events into increments on the achievements whose ids a JSON document lists for each
 * event. Current loads those id lists once, and each hook passes the matching lists to Count,
 * which adds an amount, or to Reach, which adds only the difference up to a level. Distance is the
 * exception: Travelled gathers it in a static sum that RunEnded counts and clears. RunEnded and
 * LookBought also save, while the more frequent hooks leave their changes for a later save.
 */
#include "game/journal/JournalFeed.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/journal/Journal.h"
#include "game/journal/JournalJson.h"

namespace tarrowin {

float JournalFeed::travelled_ = 0;

namespace {

std::optional<JournalFeed::Ids>& Loaded() {
    static std::optional<JournalFeed::Ids> ids;
    return ids;
}

// Achievements by id without the lookup's warning: the feed reads values it
// then changes through Journal, which warns for a missing id itself.
const Achievement* Find(int id) {
    for (const AchievementPtr& a : Journal::achievementMaster)
        if (a && a->id == id) return a.get();
    return nullptr;
}

// Zero and negative amounts stop here, so a run of no length adds no time.
void Count(const std::vector<int>& ids, int amount) {
    if (amount <= 0) return;
    for (int id : ids) Journal::Increment(id, amount);
}

// The member JournalFeed::Reach hides this name inside the class, so the hooks have to call it as
// ::tarrowin::Reach.
void Reach(const std::vector<int>& ids, int value) {
    for (int id : ids) JournalFeed::Reach(id, value);
}

// Whole seconds, a begun one counting: a run of 0.4 s still marks its level tried.
// Only a journal brought up by StatTrack has a save file to write.
void SaveIfOpen() {
    if (!Journal::achievementMaster.empty() && !Journal::SaveName.empty()) Journal::Save();
}

int Seconds(float s) {
    // Written as a negated test so that NaN also gives 0.
    if (!(s > 0)) return 0;
    // The cap comes before the cast because converting a float beyond int's range is undefined.
    if (s >= float(JournalFeed::kUnbounded / 2)) return JournalFeed::kUnbounded / 2;
    return int(std::ceil(s));
}

bool ReadIds(const nlohmann::json& root, const char* name, std::vector<int>& out, std::string_view resource) {
    auto it = root.find(name);
    // An absent name is no error; its list just stays empty.
    if (it == root.end()) return true;
    bool ok = it->is_array();
    if (ok)
        for (const nlohmann::json& v : *it) {
            if (!v.is_number_integer()) {
                ok = false;
                break;
            }
            out.push_back(v.get<int>());
        }
    if (!ok) {
        // One bad entry discards the whole list, including ids already read: [3, "x"] feeds
        // nothing rather than only 3.
        out.clear();
        eng::Log::Warning("The journal feed ", resource, ": \"", name, "\" is not a list of achievement ids; it feeds nothing");
    }
    return ok;
}

}  // namespace

JournalFeed::Ids JournalFeed::Load(std::string_view resource) {
    const std::optional<nlohmann::json> root = journaljson::LoadResource(resource);
    if (!root) return {};
    return FromJson(*root, resource);
}

JournalFeed::Ids JournalFeed::FromJson(const nlohmann::json& doc, std::string_view resource) {
    Ids ids;
    const nlohmann::json* root = &doc;
    if (!root->is_object()) {
        eng::Log::Warning("The journal feed ", resource, " is not a JSON object; play feeds nothing");
        return ids;
    }
    const std::pair<const char*, std::vector<int>*> lists[] = {
        {"pickups", &ids.pickups},         {"lastSecondPickups", &ids.lastSecondPickups},
        {"runs", &ids.runs},               {"timeTotal", &ids.timeTotal},
        {"longestRun", &ids.longestRun},   {"longestBody", &ids.longestBody},
        {"balance", &ids.balance},         {"levelsTried", &ids.levelsTried},
        {"levelsWithBest", &ids.levelsWithBest}, {"looksBought", &ids.looksBought},
        {"looksOwned", &ids.looksOwned},   {"dailyRuns", &ids.dailyRuns},
        {"nearMisses", &ids.nearMisses},   {"selfHits", &ids.selfHits},
        {"distance", &ids.distance}};
    for (auto& [name, list] : lists) ReadIds(*root, name, *list, resource);
    // Per level: one list of ids a level, in level order.
    for (const char* name : {"timeOnLevel", "minuteOnLevel"}) {
        auto& perLevel = std::string_view(name) == "timeOnLevel" ? ids.timeOnLevel : ids.minuteOnLevel;
        auto it = root->find(name);
        if (it == root->end()) continue;
        // The size check keeps perLevel[i] below inside its kLevels entries.
        if (!it->is_array() || it->size() > size_t(kLevels)) {
            eng::Log::Warning("The journal feed ", resource, ": \"", name, "\" is not a list of at most ", kLevels,
                              " achievement ids; it feeds nothing");
            continue;
        }
        // The position is the level index and null skips a level: [7, null, 9] feeds id 7 on level
        // 0 and id 9 on level 2. Unlike in ReadIds, a wrong entry costs only itself.
        for (size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& v = (*it)[i];
            if (v.is_number_integer()) perLevel[i].push_back(v.get<int>());
            else if (!v.is_null())
                eng::Log::Warning("The journal feed ", resource, ": entry ", i, " of \"", name, "\" is not an id");
        }
    }
    return ids;
}

const JournalFeed::Ids& JournalFeed::Current() {
    // A failed load is stored too, as empty lists, so the file is not tried again on each event.
    if (!Loaded()) Loaded() = Load();
    return *Loaded();
}

void JournalFeed::Use(Ids ids) { Loaded() = std::move(ids); }

void JournalFeed::Reach(int id, int value) {
    const Achievement* a = Find(id);
    if (!a) {
        Journal::Increment(id, 0);  // the journal's own warnings for an unknown id
        return;
    }
    // Increment takes a difference: reaching 40 from 25 adds 15, and reaching 20 from 25 adds
    // nothing.
    if (value > a->value) Journal::Increment(id, value - a->value);
}

void JournalFeed::PickupTaken(float secondsLeft, int pieces, int balance) {
    const Ids& ids = Current();
    Count(ids.pickups, 1);
    if (secondsLeft < 1.0f) Count(ids.lastSecondPickups, 1);
    ::tarrowin::Reach(ids.longestBody, pieces);
    ::tarrowin::Reach(ids.balance, balance);
}

void JournalFeed::NearMiss() { Count(Current().nearMisses, 1); }

void JournalFeed::Travelled(float units) {
    // One infinite step would spoil the sum for the rest of the run, and NaN already fails the
    // first test.
    if (units > 0 && std::isfinite(units)) travelled_ += units;
}

void JournalFeed::RunEnded(const RunEnd& run) {
    const Ids& ids = Current();
    const int seconds = Seconds(run.seconds);
    Count(ids.runs, 1);
    // The total rounds up while the longest run rounds down: 59.6 s adds 60 here but reaches only
    // 59 there, so a reach of 60 takes the full minute.
    Count(ids.timeTotal, seconds);
    ::tarrowin::Reach(ids.longestRun, int(std::floor(std::max(0.0f, std::min(run.seconds, 1e9f)))));
    ::tarrowin::Reach(ids.longestBody, run.pieces);
    // The default index of -1 skips the per-level lists, while the run still counts everywhere
    // else.
    if (run.levelIndex >= 0 && run.levelIndex < kLevels) {
        const size_t level = size_t(run.levelIndex);
        Count(ids.timeOnLevel[level], seconds);
        ::tarrowin::Reach(ids.minuteOnLevel[level], int(std::floor(std::max(0.0f, std::min(run.seconds, 1e9f)))));
    }
    // A level is tried once time was spent on it.
    int tried = 0;
    // This scan must follow the count above so that the level just played is included. A level
    // with several ids adds one at most.
    for (const std::vector<int>& level : ids.timeOnLevel) {
        bool any = false;
        for (int id : level)
            if (const Achievement* a = Find(id); a && a->value > 0) any = true;
        tried += any;
    }
    ::tarrowin::Reach(ids.levelsTried, tried);
    ::tarrowin::Reach(ids.levelsWithBest, run.levelsWithBest);
    if (run.selfHit) Count(ids.selfHits, 1);
    if (run.daily) Count(ids.dailyRuns, 1);
    // The sum is cleared whatever was counted, so the next run starts from zero; 12.7 units count
    // as 12 and the fraction is dropped.
    const float units = travelled_;
    travelled_ = 0;
    Count(ids.distance, units >= float(kUnbounded / 2) ? kUnbounded / 2 : int(units));
    SaveIfOpen();
}

void JournalFeed::LookBought(int owned) {
    const Ids& ids = Current();
    Count(ids.looksBought, 1);
    ::tarrowin::Reach(ids.looksOwned, owned);
    SaveIfOpen();
}

}  // namespace tarrowin
