/*
 * Keeps leaderboards and achievements for the players of one data folder in a JSON file, with no
 * server. Load reads all profiles into profiles_ at construction, reports change them after
 * Authenticate, and Save writes the whole file again. Each board entry holds the best ever and one
 * best for each day, from which InSpan works out day and week boards. Completions and pages are
 * posted to the main thread, so callers see the same delayed answers as from a remote service.
 */
#include "engine/services/LocalGamesService.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/core/Log.h"
#include "engine/services/FileAside.h"
#include "engine/services/MainThread.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"

namespace eng::services {
namespace {

using nlohmann::json;

// Days since 1970-01-01 of "YYYY-MM-DD"; nullopt for anything else.
std::optional<int64_t> DayNumber(std::string_view date) {
    // The length and both dashes are checked first, so the digit loop below can index without
    // going past the end.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    int64_t parts[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i)
        for (size_t k = starts[i]; k < starts[i] + lengths[i]; ++k) {
            if (date[k] < '0' || date[k] > '9') return std::nullopt;
            parts[i] = parts[i] * 10 + (date[k] - '0');
        }
    int64_t y = parts[0];
    const int64_t m = parts[1], d = parts[2];
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
    // era 4, year 369 of the era and day 306 of the year, so doe is 135080, and 4 * 146097 +
    // 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Weeks turn on Mondays; 1 January 1970 was a Thursday.
int64_t WeekOf(int64_t day) { return (day + 3 >= 0 ? day + 3 : day - 3) / 7; }

// The day number of a moment in seconds since 1970 (UTC).
int64_t DayOf(int64_t now) { return now >= 0 ? now / 86400 : (now - 86399) / 86400; }

// How long after midnight a run may still be begun for the day before.
constexpr int64_t kDailyGraceSeconds = 10 * 60;

}  // namespace

LocalGamesService::LocalGamesService(Settings settings) : settings_(std::move(settings)) {
    if (settings_.file.empty()) settings_.file = DefaultFile();
    // One writer per data folder, as for the stored preferences: a second
    // copy of the game reads the boards and writes nothing.
    lock_ = DataFolder::LockFor(settings_.file);
    if (!lock_)
        Log::Warning("Another copy of the game is using the data folder of ", settings_.file.string(),
                     "; this one reads the games service's boards but saves nothing (scores set here are not kept).");
    Load();
}

std::filesystem::path LocalGamesService::DefaultFile() { return DataFolder::File(kFileName); }

// Profiles are gathered in a local map and taken over only if no problem was found. A fault in a
// best, a date or an achievement's shape condemns the file; a bad day or a percent out of range is
// only warned about, and the rest is kept.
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
            // Named copies, because items() refers to the object it walks and a temporary would be
            // gone before the loop ended.
            const json boards = p.value("boards", json::object());
            const json achievements = p.value("achievements", json::object());
            for (const auto& [id, e] : boards.items()) {
                if (!e.is_object() || !e.contains("best") || !e["best"].is_number_integer() ||
                    !e.value("date", json()).is_string()) {
                    problem = Str("board \"", id, "\" of player \"", name, "\" needs an integer best and a date");
                    // Leaves the boards loop only; the check of problem after the achievements
                    // stops the walk over players.
                    break;
                }
                Entry entry{e["best"].get<int64_t>(), e["date"].get<std::string>(), {}};
                // Each day's best; a file from before they were kept has the
                // best ever, which is its own day's best too.
                const json days = e.value("days", json::object());
                if (!days.is_object())
                    Log::Warning("Games service boards ", settings_.file.string(), ": the days of board \"", id,
                                 "\" of player \"", name, "\" are not an object; only the best ever is kept.");
                else
                    for (const auto& [day, score] : days.items()) {
                        if (!DayNumber(day) || !score.is_number_integer()) {
                            Log::Warning("Games service boards ", settings_.file.string(), ": day \"", day,
                                         "\" of board \"", id, "\" of player \"", name,
                                         "\" needs a YYYY-MM-DD date and an integer best; left out.");
                            continue;
                        }
                        entry.days[day] = score.get<int64_t>();
                    }
                if (DayNumber(entry.date)) {
                    // A day not yet in the map starts at 0, so a best of 900 dated 2024-05-01 with
                    // no days gives that day 900. A higher score already kept for the day stays.
                    int64_t& day = entry.days[entry.date];
                    day = std::max(day, entry.best);
                }
                profile.boards[id] = std::move(entry);
            }
            for (const auto& [id, a] : achievements.items()) {
                if (!a.is_object() || !a.value("percent", json()).is_number() ||
                    !a.value("steps", json()).is_number_integer()) {
                    problem = Str("achievement \"", id, "\" of player \"", name, "\" needs a percent and steps");
                    break;
                }
                double percent = a["percent"].get<double>();
                // Written as a negated range so that a value that compares false with everything
                // is caught too. 150 becomes 100 and -5 becomes 0.
                if (!(percent >= 0 && percent <= 100)) {
                    Log::Warning("Games service boards ", settings_.file.string(), ": achievement \"", id, "\" of player \"",
                                 name, "\" has a percent of ", percent, ", held to 0-100.");
                    percent = percent > 100 ? 100.0 : 0.0;
                }
                profile.achievements[id] = {percent, a["steps"].get<int64_t>()};
            }
            if (!problem.empty()) break;
            loaded[name] = std::move(profile);
        }
    }
    if (problem.empty()) {
        profiles_ = std::move(loaded);
        return;
    }
    // Only the copy that writes the file may move it.
    if (!lock_) {
        Log::Warning("Games service boards ", settings_.file.string(), " are unusable (", problem,
                     "); left as they are for the copy of the game that writes them, the boards start empty.");
        return;
    }
    auto aside = KeepFileAside(settings_.file);
    Log::Warning("Games service boards ", settings_.file.string(), " are unusable (", problem, "); ",
                 aside ? Str("kept aside as ", aside->string()) : std::string("could not move them aside"),
                 ", the boards start empty.");
}

// The result goes on to the callers' completions, so a score that could not be written is reported
// as failed although it stays in memory.
bool LocalGamesService::Save() {
    if (!lock_) return false;  // said once, at the start
    json players = json::object();
    for (const auto& [name, profile] : profiles_) {
        json boards = json::object(), achievements = json::object();
        for (const auto& [id, e] : profile.boards) {
            json days = json::object();
            for (const auto& [day, score] : e.days) days[day] = score;
            boards[id] = {{"best", e.best}, {"date", e.date}, {"days", days}};
        }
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

int64_t LocalGamesService::Now() const {
    // A clock in the settings replaces the system's; like it, it must give seconds since 1970,
    // because DayOf and UtcDate build on that.
    return settings_.clock ? settings_.clock()
                           : std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
}

std::string LocalGamesService::Today() const { return UtcDate(Now()); }

void LocalGamesService::Initialize(const ClientConfiguration&) {
    initialized_ = true;
    Debug("initialised");
}

void LocalGamesService::Authenticate(Completion done) {
    // Lets a failed sign-in be played through by configuration; signedIn_ is then left as it was.
    if (settings_.signInFails) {
        Debug("sign-in refused by the settings");
        Answer(std::move(done), false);
        return;
    }
    signedIn_ = true;
    if (!profiles_.count(settings_.player)) {
        // Indexing creates the empty profile, and saving it puts the player in the file before any
        // score. Sign-in succeeds even if that write fails.
        profiles_[settings_.player];
        Save();
    }
    Debug("signed in the local player");
    Answer(std::move(done), true);
}

// Updates two records that move apart: with 500 as the best ever, a first 300 today leaves the
// best alone but becomes today's best. A 200 after it changes nothing and is answered with true,
// without a write.
void LocalGamesService::ReportScore(int64_t score, std::string_view boardId, Completion done) {
    if (!signedIn_ || !KnowsBoard(boardId)) {
        Debug(signedIn_ ? Str("no board \"", boardId, "\"") : std::string("score refused: not signed in"));
        Answer(std::move(done), false);
        return;
    }
    const bool daily = std::any_of(settings_.boards.begin(), settings_.boards.end(),
                                   [&](const BoardInfo& b) { return b.id == boardId && b.daily; });
    // Only daily boards follow the day of the world being played; the others always use today's
    // date.
    const std::string day = daily && !dailyRunDay_.empty() ? dailyRunDay_ : Today();
    auto [it, fresh] = profiles_[settings_.player].boards.try_emplace(std::string(boardId));
    Entry& e = it->second;
    bool changed = false;
    // fresh makes a first score count whatever its value, even zero or below. An equal score keeps
    // the earlier date.
    if (fresh || score > e.best) {
        e.best = score;
        e.date = day;
        changed = true;
    }
    if (auto [d, first] = e.days.try_emplace(day, score); first || score > d->second) {
        d->second = score;
        changed = true;
    }
    Answer(std::move(done), changed ? Save() : true);
}

void LocalGamesService::BeginRun(std::string_view boardId, std::string_view worldDay) {
    // Cleared before the date is checked, so a run without a valid world day falls back to today
    // and does not inherit the day of the run before. One day is held for the whole service, not
    // one for each board.
    dailyRunDay_.clear();
    const auto named = DayNumber(worldDay);
    if (!named) return;
    // The world is chosen on the menu and the run begun at "GO": a run of
    // yesterday's world begun in the first minutes after midnight is still
    // yesterday's, as the scores server takes it. Any other day's world is
    // played on today's board.
    const int64_t now = Now(), today = DayOf(now);
    // Measured in seconds since UTC midnight: yesterday's world begun at 00:05 is 300, under 600,
    // and keeps its day; at 00:10 it is 600 and counts for today.
    if (*named == today || (*named == today - 1 && now - today * 86400 < kDailyGraceSeconds))
        dailyRunDay_ = std::string(worldDay);
    Debug(Str("a run begins on \"", boardId, "\" for the world of ", worldDay));
}

// Gives the best score of one entry within the span, or nothing if no day falls in it. The week is
// the calendar week from Monday that holds today, not the last seven days.
std::optional<LocalGamesService::SpanBest> LocalGamesService::InSpan(const Entry& e, BoardSpan span, int64_t today) {
    if (span == BoardSpan::AllTime) return SpanBest{e.best, e.date};
    std::optional<SpanBest> out;
    for (const auto& [date, score] : e.days) {
        const auto day = DayNumber(date);
        // A date that does not parse gives an empty optional, which equals no day and is tested
        // before the week is worked out.
        const bool in = span == BoardSpan::Day ? day == today : day && WeekOf(*day) == WeekOf(today);
        // Days run in date order: a tie stays with the earlier day.
        if (in && (!out || score > out->score)) out = SpanBest{score, date};
    }
    return out;
}

void LocalGamesService::ReportProgress(std::string_view achievementId, double percent, Completion done) {
    // The negated comparison refuses NaN along with negative numbers.
    if (!signedIn_ || achievementId.empty() || !(percent >= 0)) {
        Answer(std::move(done), false);
        return;
    }
    Progress& p = profiles_[settings_.player].achievements[std::string(achievementId)];
    bool ok = true;
    // Progress only rises and stops at 100: a report of 250 is stored as 100, and a lower or equal
    // one is answered with true without a write.
    if (std::min(percent, 100.0) > p.percent) {
        p.percent = std::min(percent, 100.0);
        ok = Save();
    }
    Answer(std::move(done), ok);
}

// Counts steps only; the percent, which decides whether an achievement is complete, is left to
// ReportProgress.
void LocalGamesService::IncrementAchievement(std::string_view achievementId, int steps, Completion done) {
    if (!signedIn_ || achievementId.empty() || steps <= 0) {
        Answer(std::move(done), false);
        return;
    }
    // A file may hold any count: the sum stops at the largest one rather
    // than wrapping round.
    int64_t& count = profiles_[settings_.player].achievements[std::string(achievementId)].steps;
    // The room left is compared before adding, as signed overflow is undefined; steps is known to
    // be positive, so the subtraction cannot overflow either. Were the largest value 100, a count
    // of 98 plus 5 would find 98 > 95 and stop at 100.
    count = count > std::numeric_limits<int64_t>::max() - steps ? std::numeric_limits<int64_t>::max() : count + steps;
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

// Builds the page from all profiles: collect, sort, number, then cut. Ranks are given before the
// cut, so a row keeps its place on the whole board.
void LocalGamesService::LoadBoardPage(const BoardPageQuery& query, PageDone done) {
    BoardPage page{query};
    auto info = std::find_if(settings_.boards.begin(), settings_.boards.end(),
                             [&](const BoardInfo& b) { return b.id == query.boardId; });
    page.ok = signedIn_ && info != settings_.boards.end();
    if (page.ok) {
        page.displayName = info->displayName;
        const int64_t today = DayOf(Now());
        for (const auto& [name, profile] : profiles_) {
            auto e = profile.boards.find(query.boardId);
            if (e == profile.boards.end()) continue;
            // A player without a score in the span has no row. The 0 is a placeholder until the
            // ranks are filled in after sorting.
            if (auto best = InSpan(e->second, query.span, today))
                page.rows.push_back({0, name, best->score, best->date, name == settings_.player});
        }
        // Higher first; ties to the earlier day, then by name, as the server orders them.
        std::sort(page.rows.begin(), page.rows.end(), [](const BoardRow& a, const BoardRow& b) {
            if (a.score != b.score) return a.score > b.score;
            // Dates are compared as text, which gives calendar order for the YYYY-MM-DD form.
            if (a.date != b.date) return a.date < b.date;
            return a.name < b.name;
        });
        for (size_t i = 0; i < page.rows.size(); ++i) page.rows[i].rank = static_cast<int>(i) + 1;
        const size_t limit = static_cast<size_t>(std::clamp(query.limit, 1, 100));
        size_t first = 0;
        if (query.aroundMe) {
            auto me = std::find_if(page.rows.begin(), page.rows.end(), [](const BoardRow& r) { return r.mine; });
            // A player with no row gets an empty page that is still ok, so "no score yet" differs
            // from "no such board".
            if (me == page.rows.end()) page.rows.clear();
            else {
                const size_t at = static_cast<size_t>(me - page.rows.begin());
                first = at > limit / 2 ? at - limit / 2 : 0;
                // Keeps a page at the bottom of a long board full: with 50 rows, a limit of 10 and
                // the player at index 48, 43 is held to 40 and ranks 41 to 50 are shown.
                if (page.rows.size() > limit) first = std::min(first, page.rows.size() - limit);
            }
        }
        if (first > 0) page.rows.erase(page.rows.begin(), page.rows.begin() + static_cast<std::ptrdiff_t>(first));
        if (page.rows.size() > limit) page.rows.resize(limit);
    }
    if (done) MainThread::Post([done = std::move(done), page = std::move(page)]() mutable { done(std::move(page)); });
}

// Gives the local player's standing on each configured board, in display order; daily boards are
// judged by today alone.
std::vector<BoardStanding> LocalGamesService::Boards() const {
    std::vector<BoardStanding> out;
    const auto self = profiles_.find(settings_.player);
    const int64_t today = DayOf(Now());
    for (const BoardInfo& b : settings_.boards) {
        BoardStanding s{b.id, b.displayName};
        const BoardSpan span = b.daily ? BoardSpan::Day : BoardSpan::AllTime;
        std::optional<int64_t> mine;
        // Before the first sign-in there may be no profile; the boards are then still listed, with
        // the count of other players.
        if (self != profiles_.end())
            if (auto e = self->second.boards.find(b.id); e != self->second.boards.end())
                if (auto best = InSpan(e->second, span, today)) {
                    mine = best->score;
                    s.date = best->date;
                }
        int better = 0;
        for (const auto& [name, profile] : profiles_) {
            auto e = profile.boards.find(b.id);
            if (e == profile.boards.end()) continue;
            const auto best = InSpan(e->second, span, today);
            if (!best) continue;
            ++s.players;
            // Only strictly higher scores count, so equal scores share a rank: among 900, 700 and
            // 700 both lower players stand second, whereas LoadBoardPage breaks the tie and
            // numbers them 2 and 3.
            if (mine && best->score > *mine) ++better;
        }
        s.best = mine;
        // Rank 0 goes with an empty best: the player has no score in the span.
        s.rank = mine ? better + 1 : 0;
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<AchievementStanding> LocalGamesService::Achievements() const {
    std::vector<AchievementStanding> out;
    const auto self = profiles_.find(settings_.player);
    if (self == profiles_.end()) return out;
    // Complete means a percent of 100 or more; a high step count alone does not complete an
    // achievement.
    for (const auto& [id, p] : self->second.achievements) out.push_back({id, p.percent, p.steps, p.percent >= 100.0});
    return out;
}

}  // namespace eng::services
