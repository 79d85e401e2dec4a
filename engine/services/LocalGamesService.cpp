#include "engine/services/LocalGamesService.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/services/FileAside.h"
#include "engine/services/MainThread.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"

namespace eng::services {
namespace {

using nlohmann::json;

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
std::string DateText(int64_t seconds) {
    int64_t z = (seconds >= 0 ? seconds : seconds - 86399) / 86400 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return Str(PadInt(year, 4), "-", PadInt(month, 2), "-", PadInt(day, 2));
}

}  // namespace

LocalGamesService::LocalGamesService(Settings settings) : settings_(std::move(settings)) {
    if (settings_.file.empty()) settings_.file = DefaultFile();
    Load();
}

std::filesystem::path LocalGamesService::DefaultFile() { return DataFolder::File(kFileName); }

void LocalGamesService::Load() {
    if (!files::FileExists(settings_.file)) return;
    std::string problem;
    std::map<std::string, Profile, std::less<>> loaded;
    auto text = files::ReadWholeFile(settings_.file);
    JsonError error;
    std::optional<json> root;
    if (!text) problem = "it cannot be read";
    else if (!(root = TryParseJson(*text, error)))
        problem = Str("parse error at line ", error.line, ", column ", error.column, ": ", error.message);
    else if (!root->is_object() || !root->contains("players") || !(*root)["players"].is_object())
        problem = "it holds no \"players\" object";
    else {
        for (const auto& [name, p] : (*root)["players"].items()) {
            if (!p.is_object()) {
                problem = Str("player \"", name, "\" is not an object");
                break;
            }
            Profile profile;
            const json boards = p.value("boards", json::object());
            const json achievements = p.value("achievements", json::object());
            for (const auto& [id, e] : boards.items()) {
                if (!e.is_object() || !e.contains("best") || !e["best"].is_number_integer() ||
                    !e.value("date", json()).is_string()) {
                    problem = Str("board \"", id, "\" of player \"", name, "\" needs an integer best and a date");
                    break;
                }
                profile.boards[id] = {e["best"].get<int64_t>(), e["date"].get<std::string>()};
            }
            for (const auto& [id, a] : achievements.items()) {
                if (!a.is_object() || !a.value("percent", json()).is_number() ||
                    !a.value("steps", json()).is_number_integer()) {
                    problem = Str("achievement \"", id, "\" of player \"", name, "\" needs a percent and steps");
                    break;
                }
                profile.achievements[id] = {a["percent"].get<double>(), a["steps"].get<int64_t>()};
            }
            if (!problem.empty()) break;
            loaded[name] = std::move(profile);
        }
    }
    if (problem.empty()) {
        profiles_ = std::move(loaded);
        return;
    }
    auto aside = KeepFileAside(settings_.file);
    Log::Warning("Games service boards ", settings_.file.string(), " are unusable (", problem, "); ",
                 aside ? Str("kept aside as ", aside->string()) : std::string("could not move them aside"),
                 ", the boards start empty.");
}

bool LocalGamesService::Save() {
    json players = json::object();
    for (const auto& [name, profile] : profiles_) {
        json boards = json::object(), achievements = json::object();
        for (const auto& [id, e] : profile.boards) boards[id] = {{"best", e.best}, {"date", e.date}};
        for (const auto& [id, a] : profile.achievements) achievements[id] = {{"percent", a.percent}, {"steps", a.steps}};
        players[name] = {{"boards", boards}, {"achievements", achievements}};
    }
    files::CreateFolder(settings_.file.parent_path());
    return files::WriteWholeFile(settings_.file, DumpJson(json{{"players", players}}));
}

void LocalGamesService::Answer(Completion done, bool success) {
    if (done) MainThread::Post([done = std::move(done), success] { done(success); });
}

void LocalGamesService::Debug(std::string_view line) const {
    if (debugLogging_) Log::Info("Local games service: ", line);
}

bool LocalGamesService::KnowsBoard(std::string_view id) const {
    return std::any_of(settings_.boards.begin(), settings_.boards.end(), [&](const BoardInfo& b) { return b.id == id; });
}

std::string LocalGamesService::Today() const {
    const int64_t now = settings_.clock ? settings_.clock()
                                        : std::chrono::duration_cast<std::chrono::seconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count();
    return DateText(now);
}

void LocalGamesService::Initialize(const ClientConfiguration&) {
    initialized_ = true;
    Debug("initialised");
}

void LocalGamesService::Authenticate(Completion done) {
    if (settings_.signInFails) {
        Debug("sign-in refused by the settings");
        Answer(std::move(done), false);
        return;
    }
    signedIn_ = true;
    if (!profiles_.count(settings_.player)) {
        profiles_[settings_.player];
        Save();
    }
    Debug("signed in the local player");
    Answer(std::move(done), true);
}

void LocalGamesService::ReportScore(int64_t score, std::string_view boardId, Completion done) {
    if (!signedIn_ || !KnowsBoard(boardId)) {
        Debug(signedIn_ ? Str("no board \"", boardId, "\"") : std::string("score refused: not signed in"));
        Answer(std::move(done), false);
        return;
    }
    auto& boards = profiles_[settings_.player].boards;
    auto it = boards.find(boardId);
    bool ok = true;
    if (it == boards.end() || score > it->second.best) {
        boards[std::string(boardId)] = {score, Today()};
        ok = Save();
    }
    Answer(std::move(done), ok);
}

void LocalGamesService::ReportProgress(std::string_view achievementId, double percent, Completion done) {
    if (!signedIn_ || achievementId.empty() || !(percent >= 0)) {
        Answer(std::move(done), false);
        return;
    }
    Progress& p = profiles_[settings_.player].achievements[std::string(achievementId)];
    bool ok = true;
    if (std::min(percent, 100.0) > p.percent) {
        p.percent = std::min(percent, 100.0);
        ok = Save();
    }
    Answer(std::move(done), ok);
}

void LocalGamesService::IncrementAchievement(std::string_view achievementId, int steps, Completion done) {
    if (!signedIn_ || achievementId.empty() || steps <= 0) {
        Answer(std::move(done), false);
        return;
    }
    profiles_[settings_.player].achievements[std::string(achievementId)].steps += steps;
    Answer(std::move(done), Save());
}

void LocalGamesService::ShowLeaderboardUI() {
    if (!signedIn_) return Debug("leaderboards not shown: not signed in");
    if (ScreenPresenter* p = Presenter()) p->ShowLeaderboards(Boards());
}

void LocalGamesService::ShowAchievementsUI() {
    if (!signedIn_) return Debug("achievements not shown: not signed in");
    if (ScreenPresenter* p = Presenter()) p->ShowAchievements(Achievements());
}

std::vector<BoardStanding> LocalGamesService::Boards() const {
    std::vector<BoardStanding> out;
    const auto self = profiles_.find(settings_.player);
    for (const BoardInfo& b : settings_.boards) {
        BoardStanding s{b.id, b.displayName};
        std::optional<int64_t> mine;
        if (self != profiles_.end())
            if (auto e = self->second.boards.find(b.id); e != self->second.boards.end()) {
                mine = e->second.best;
                s.date = e->second.date;
            }
        int better = 0;
        for (const auto& [name, profile] : profiles_) {
            auto e = profile.boards.find(b.id);
            if (e == profile.boards.end()) continue;
            ++s.players;
            if (mine && e->second.best > *mine) ++better;
        }
        s.best = mine;
        s.rank = mine ? better + 1 : 0;
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<AchievementStanding> LocalGamesService::Achievements() const {
    std::vector<AchievementStanding> out;
    const auto self = profiles_.find(settings_.player);
    if (self == profiles_.end()) return out;
    for (const auto& [id, p] : self->second.achievements) out.push_back({id, p.percent, p.steps, p.percent >= 100.0});
    return out;
}

}  // namespace eng::services
