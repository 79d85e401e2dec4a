/*
 * Talks to a scores server through an asynchronous HTTP client. Authenticate comes first: until it
 * succeeds, no run is begun and no score is taken. BeginRun then asks for a run token, ReportScore
 * turns the run into a post in queue_, and SendNext sends the posts one at a time, called from
 * Poll, which also supplies the clock that pauses and run lengths are measured on. Load and Save
 * keep the queue and the best delivered scores on disk under the server's address. If the server
 * cannot be used at sign-in, FallBack hands sign-in, runs, scores and board pages to a second
 * service, while the queue is still retried.
 */
#include "engine/services/HttpGamesService.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/services/FileAside.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/services/MainThread.h"

namespace eng::services {
namespace {

using nlohmann::json;

// A board's name inside a URL path: unreserved characters as they are, the
// rest percent-encoded.
std::string PathPart(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned: std::isalnum is undefined for negative values, and the shift
    // below must give an index from 0 to 15. Text outside ASCII is encoded byte by byte.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else {
            // The high half of the byte comes first: "a b/c" becomes "a%20b%2Fc", the space being
            // 0x20 and the slash 0x2F.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Any span other than week or day is asked for as "all", so a new BoardSpan value needs its own
// case here.
const char* SpanName(BoardSpan span) {
    switch (span) {
        case BoardSpan::Week: return "week";
        case BoardSpan::Day: return "day";
        default: return "all";
    }
}

// The server's {"error": "..."} text, for a log line; never holds a token.
std::string ErrorText(const HttpResponse& r) {
    if (!r.Reached()) return r.error.empty() ? std::string("not reached") : r.error;
    // With exceptions off, a body that is not JSON parses to a discarded value. It is not an
    // object, so the checks fall through to the bare status. The other answers in this file are
    // parsed the same way.
    json body = json::parse(r.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        return Str("status ", r.status, ": ", body["error"].get<std::string>());
    return Str("status ", r.status);
}

// Decides whether a post stays in the queue. No answer, a 5xx or a 429 means try again later; any
// other status is final, and SendNext takes the post out.
bool Transient(const HttpResponse& r) { return !r.Reached() || r.status >= 500 || r.status == 429; }

// Names the server takes for a board entry (the same rule it checks).
bool FitName(const std::string& name) {
    // Length is counted in bytes, 1 to 20, and a space may stand only inside the name.
    if (name.empty() || name.size() > 20 || name.front() == ' ' || name.back() == ' ') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_' || c == '.';
    });
}

}  // namespace

std::string HttpGamesService::TokenKey(const std::string& url) { return "scoresToken " + url; }

// The order matters. The queue file's path is settled before it is locked, trailing slashes go
// before Load looks the address up in the file, and the lock is taken before Load, which moves a
// broken file aside only when it holds the lock.
HttpGamesService::HttpGamesService(Settings settings)
    : settings_(std::move(settings)), alive_(std::make_shared<bool>(true)) {
    if (settings_.queueFile.empty()) settings_.queueFile = DataFolder::File(kQueueFile);
    while (!settings_.url.empty() && settings_.url.back() == '/') settings_.url.pop_back();
    // One writer per data folder: a second copy of the game sends what it
    // scores but keeps its queue in memory.
    lock_ = DataFolder::LockFor(settings_.queueFile);
    if (!lock_)
        Log::Warning("Another copy of the game is using the data folder of ", settings_.queueFile.string(),
                     "; this one reads the score queue but saves nothing (scores not sent before it closes are lost).");
    Load();
}

HttpGamesService::~HttpGamesService() = default;

void HttpGamesService::Debug(std::string_view line) const {
    if (debugLogging_) Log::Info("Scores service: ", line);
}

// The pointer leads into settings_.boards, so it holds as long as that vector is unchanged; null
// means the board is not configured.
const BoardInfo* HttpGamesService::Find(std::string_view boardId) const {
    for (const BoardInfo& b : settings_.boards)
        if (b.id == boardId) return &b;
    return nullptr;
}

// Read from the store at each use, so a token saved during sign-in serves the very next request.
// SendNext takes an empty one to mean there is no account yet.
std::string HttpGamesService::Bearer() const {
    return KeyValueStore::Current().GetString(TokenKey(settings_.url));
}

// The path must begin with a slash, since the address has had its trailing ones removed. Pass
// authorised only once a token is stored: the bearer is read here, not when the request goes out.
void HttpGamesService::Request(std::string method, const std::string& path, std::string body, bool authorised,
                               std::function<void(HttpResponse)> then) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = settings_.url + path;
    r.body = std::move(body);
    if (authorised) r.bearer = Bearer();
    // The callbacks handed in capture the service itself. alive_ ends with the service, so an
    // answer that comes later finds the weak pointer expired and is dropped without touching it.
    std::weak_ptr<bool> alive = alive_;
    auto answer = [alive, then = std::move(then)](HttpResponse response) {
        if (!alive.expired()) then(std::move(response));
    };
    if (!settings_.http) {
        HttpResponse none;
        none.error = "no HTTP client in this build";
        // Posted rather than called, so the caller has finished its own work before the answer
        // arrives.
        MainThread::Post([answer, none] { answer(none); });
        return;
    }
    settings_.http->Send(std::move(r), std::move(answer));
}

// Completions go through the main thread's queue and so never run inside the call that caused
// them: a completion that calls back into the service cannot disturb a loop over queue_ or
// waitingSignIns_. A null completion is allowed.
void HttpGamesService::Finish(Completion done, bool success) {
    if (done) MainThread::Post([done = std::move(done), success] { done(success); });
}

void HttpGamesService::Initialize(const ClientConfiguration& configuration) {
    configuration_ = configuration;
    Debug(Str("talking to ", settings_.url));
}

void HttpGamesService::SetDebugLogging(bool on) {
    debugLogging_ = on;
    if (settings_.fallback) settings_.fallback->SetDebugLogging(on);
}

bool HttpGamesService::IsAuthenticated() const {
    return onFallback_ ? settings_.fallback->IsAuthenticated() : signedIn_;
}

// Calls made while a sign-in is under way join waitingSignIns_ and share its one request. A stored
// token leads to a health check, no token to a new account.
void HttpGamesService::Authenticate(Completion done) {
    if (onFallback_) return settings_.fallback->Authenticate(std::move(done));
    if (signedIn_) return Finish(std::move(done), true);
    // A null completion is queued too. The unreachable path calls FallBack once for each entry, so
    // an empty list would leave the service without its switch to the fallback.
    waitingSignIns_.push_back(std::move(done));
    if (signingIn_) return;
    signingIn_ = true;
    auto answerAll = [this](bool success) {
        signingIn_ = false;
        signedIn_ = success;
        for (Completion& d : waitingSignIns_) Finish(std::move(d), success);
        waitingSignIns_.clear();
    };
    auto unreachable = [this](const HttpResponse& r) {
        signingIn_ = false;
        std::vector<Completion> waiting;
        // The list is emptied before FallBack runs, so a sign-in asked for from there starts a
        // list of its own instead of growing the one being walked.
        waiting.swap(waitingSignIns_);
        // With a fallback set, the first call makes the switch and writes the log line, so only it
        // needs the reason.
        for (size_t i = 0; i < waiting.size(); ++i)
            FallBack(i == 0 ? ErrorText(r) : std::string(), std::move(waiting[i]));
    };
    const std::string token = Bearer();
    if (!token.empty()) {
        // The player's id is the part of the token before its first dot; a token without a dot is
        // taken whole, since find then gives npos.
        player_ = token.substr(0, token.find('.'));
        // The account exists: the server only has to be there.
        Request("GET", "/v1/health", "", false, [this, answerAll, unreachable](HttpResponse r) {
            if (r.status != 200) return unreachable(r);
            answerAll(true);
            Debug("signed in");
            // Drops a pause left from earlier failures, so waiting posts go out at the next Poll.
            nextTry_ = now_;
        });
        return;
    }
    Request("POST", "/v1/players", "{}", false, [this, answerAll, unreachable](HttpResponse r) {
        // Not there, or no scores service there (a page served by another
        // server answers 404): the launch goes on with the local boards.
        if (r.status != 201 && r.status != 429) return unreachable(r);
        json body = json::parse(r.body, nullptr, false);
        // value() with a null default makes a missing field fail the type check instead of
        // throwing, but it needs an object, so is_object is tested first. A 429 also ends here:
        // the sign-in fails, with no move to the fallback, and may be tried again.
        if (r.status != 201 || !body.is_object() || !body.value("token", json()).is_string() ||
            !body.value("player", json()).is_string()) {
            Log::Warning("The scores service at ", settings_.url, " did not make an account (", ErrorText(r), ").");
            return answerAll(false);
        }
        KeyValueStore& store = KeyValueStore::Current();
        // Stored before the name is sent, because that request reads its bearer back from the
        // store. SaveNow comes at once because the token is what the next launch finds the account
        // by.
        store.SetString(TokenKey(settings_.url), body["token"].get<std::string>());
        store.SaveNow();
        player_ = body["player"].get<std::string>();
        Debug("made a new account");
        // The name is a courtesy: sign-in succeeds without waiting for this answer, and a refusal
        // only reaches the debug log.
        if (FitName(settings_.playerName))
            Request("PUT", "/v1/players/me", json{{"name", settings_.playerName}}.dump(), true, [this](HttpResponse n) {
                if (n.status != 200) Debug(Str("the name was not taken (", ErrorText(n), ")"));
            });
        answerAll(true);
        nextTry_ = now_;
    });
}

// With no fallback the sign-in fails and onFallback_ stays false, so a later Authenticate asks the
// server again. With one, the switch lasts as long as this object: nothing sets onFallback_ back.
void HttpGamesService::FallBack(const std::string& why, Completion done) {
    if (!onFallback_) {
        if (!settings_.fallback) {
            Log::Warning("The scores service at ", settings_.url, " cannot be reached (", why, "); not signed in.");
            return Finish(std::move(done), false);
        }
        Log::Warning("The scores service at ", settings_.url, " cannot be reached (", why,
                     "); this launch keeps its boards on this device.");
        onFallback_ = true;
        // Our own Initialize only kept the configuration, so the fallback gets it now, before it
        // is asked to sign in.
        settings_.fallback->Initialize(configuration_);
        settings_.fallback->SetDebugLogging(debugLogging_);
    }
    settings_.fallback->Authenticate(std::move(done));
}

// Starts a run and asks for its token without waiting for it; the run can be played and its score
// reported before the answer comes. Computed boards take no posts and so need no run.
void HttpGamesService::BeginRun(std::string_view boardId, std::string_view worldDay) {
    if (onFallback_) return settings_.fallback->BeginRun(boardId, worldDay);
    const BoardInfo* board = Find(boardId);
    if (!signedIn_ || !board || board->computed) return;
    Run& run = runs_[std::string(boardId)];
    // A new run replaces an earlier one on the same board. The fresh serial tells their answers
    // apart, and now_ is the time of the last Poll.
    run = {nextSerial_++, "", now_};
    const int serial = run.serial;
    const std::string id(boardId);
    json ask{{"board", board->ServiceId()}};
    // The server places the run's score on that day's board (and refuses a day that is over).
    if (!worldDay.empty()) ask["day"] = std::string(worldDay);
    Request("POST", "/v1/runs", ask.dump(), true, [this, id, serial](HttpResponse r) {
        // Looked up again by id, because ReportScore may have erased the run since, or a newer
        // BeginRun replaced it. If run 1's answer comes after run 2 began, the serials differ and
        // run 2 is left alone.
        auto it = runs_.find(id);
        const bool current = it != runs_.end() && it->second.serial == serial;
        json body = json::parse(r.body, nullptr, false);
        const bool ok = r.status == 201 && body.is_object() && body.value("run", json()).is_string();
        if (!ok) Debug(Str("no run token for ", id, " (", ErrorText(r), ")"));
        if (ok && current) it->second.token = body["run"].get<std::string>();
        else if (current) runs_.erase(it);
        // A post made while the token was on its way takes it now, or fails.
        bool changed = false;
        // Runs even when the run itself is gone: a score reported early sits in queue_ under the
        // run's serial. Posts read from the file have serial 0 and a token already, and serials
        // given here start at 1, so those are passed over.
        for (auto p = queue_.begin(); p != queue_.end();) {
            if (p->runSerial != serial || !p->run.empty()) {
                ++p;
                continue;
            }
            if (ok) {
                p->run = body["run"].get<std::string>();
                changed = true;
                ++p;
            } else {
                // Without a token the post can never be sent, so its caller hears of the failure
                // now.
                Finish(std::move(p->done), false);
                p = queue_.erase(p);
            }
        }
        // Save leaves out posts without a token, so this is the first time these reach the file.
        // The next Poll sends them.
        if (changed) Save();
    });
}

// The completion gets true once the server holds the score, or at once for a computed board. It
// may be a long wait: while the server is away the post stays queued and the caller hears nothing.
void HttpGamesService::ReportScore(int64_t score, std::string_view boardId, Completion done) {
    if (onFallback_) return settings_.fallback->ReportScore(score, boardId, std::move(done));
    const BoardInfo* board = Find(boardId);
    if (!signedIn_ || !board) {
        Debug(signedIn_ ? Str("no board \"", boardId, "\"") : std::string("score refused: not signed in"));
        return Finish(std::move(done), false);
    }
    if (board->computed) {
        // The server sums the level bests itself; a posted figure would be refused.
        Debug(Str(board->ServiceId(), " is worked out by the service"));
        return Finish(std::move(done), true);
    }
    auto run = runs_.find(boardId);
    // A run's token fits only a score no longer than the run so far: a best
    // reposted at sign-in must not take the token of the run under way.
    const bool fits = run != runs_.end() && static_cast<double>(score) <= (now_ - run->second.began) * 1000.0 + 2000.0;
    if (!fits) {
        // A best reposted at sign-in: already on the server, or on its way
        // there in the queue (then it is told with that post), or not postable.
        auto waiting = std::find_if(queue_.begin(), queue_.end(), [&](const Post& p) {
            return p.board == board->ServiceId() && p.score >= score;
        });
        if (waiting != queue_.end()) {
            // Both callers hang on the one post: the earlier completion is moved into the new one
            // and told first, and either may be null.
            waiting->done = [first = std::move(waiting->done), done = std::move(done)](bool ok) {
                if (first) first(ok);
                if (done) done(ok);
            };
            return;
        }
        // A daily best is of its day: another day's on the server does not hold this one.
        auto d = delivered_.find(board->ServiceId());
        const bool held = !board->daily && d != delivered_.end() && d->second >= score;
        Debug(Str("a score of ", score, " on ", board->ServiceId(), held ? " is already there" : " has no run token"));
        return Finish(std::move(done), held);
    }
    // The token may still be empty here. The serial lets BeginRun's answer find the post and fill
    // it in.
    queue_.push_back({board->ServiceId(), run->second.token, score, run->second.serial, std::move(done)});
    // The token goes with the post and serves once. A second score on this board before the next
    // BeginRun finds no run and is treated as a repost.
    runs_.erase(run);
    if (!queue_.back().run.empty()) Save();
    SendNext();
}

void HttpGamesService::Poll(double realSeconds) {
    // The clock is set first, since SendNext compares it with nextTry_. On the fallback the queue
    // is still tried, using the stored token.
    now_ = realSeconds;
    if (onFallback_) settings_.fallback->Poll(realSeconds);
    SendNext();
}

// Sends the first post that is ready, if nothing is on its way and the pause is over. Calling it
// at any time is harmless, so callers need not check first.
void HttpGamesService::SendNext() {
    if (sending_ || now_ < nextTry_ || Bearer().empty()) return;
    // Posts still waiting for a token are skipped, so one slow run does not hold up the posts
    // behind it.
    auto next = std::find_if(queue_.begin(), queue_.end(), [](const Post& p) { return !p.run.empty(); });
    if (next == queue_.end()) return;
    sending_ = true;
    // The post is remembered by its token, not by position: while the request is out, ReportScore
    // may append to queue_ and BeginRun's answer may erase from it.
    const std::string run = next->run;
    Request("POST", "/v1/scores", json{{"board", next->board}, {"run", next->run}, {"score", next->score}}.dump(), true,
            [this, run](HttpResponse r) {
                // Cleared before anything can return, or no further post would ever be sent.
                sending_ = false;
                auto post = std::find_if(queue_.begin(), queue_.end(), [&](const Post& p) { return p.run == run; });
                if (post == queue_.end()) return;
                if (Transient(r)) {
                    ++failures_;
                    // The pause doubles with each failure in a row up to the ceiling. With the
                    // default 2 and 120 seconds it runs 2, 4, 8, 16, 32, 64, then 120 in place of
                    // 128.
                    const double pause = std::min(settings_.firstRetrySeconds * std::pow(2.0, failures_ - 1),
                                                  settings_.maxRetrySeconds);
                    nextTry_ = now_ + pause;
                    // Logged at the first failure of a row only, so a long outage does not fill
                    // the log.
                    if (failures_ == 1)
                        Log::Info("The scores service is away (", ErrorText(r), "); ", queue_.size(),
                                  " score(s) wait to be sent.");
                    return;
                }
                failures_ = 0;
                // What is needed later is taken out first, since erasing destroys the post.
                const int64_t score = post->score;
                const std::string board = post->board;
                Completion done = std::move(post->done);
                queue_.erase(post);
                json body = json::parse(r.body, nullptr, false);
                // 409: the server took this run's score before (its answer was lost on the way).
                const bool delivered = r.status == 200 || r.status == 409;
                if (delivered) {
                    // The server may already hold a better score from this player: posting 900 and
                    // being told a best of 1200 records 1200. An answer without a best, or with a
                    // lower one, records the posted score.
                    int64_t best = score;
                    if (body.is_object() && body.value("best", json()).is_number_integer())
                        best = std::max(best, body["best"].get<int64_t>());
                    int64_t& held = delivered_[board];
                    held = std::max(held, best);
                } else {
                    Log::Warning("The scores service refused a score on ", board, " (", ErrorText(r), "); it is dropped.");
                }
                // Saved before the caller is told. If the game ends before this write, the next
                // launch posts the same run again, and a 409 then counts as delivered.
                Save();
                Finish(std::move(done), delivered);
                // The server has just answered, so the next ready post follows at once instead of
                // waiting for Poll.
                SendNext();
            });
}

// A refused request still gets its page, with ok left unset, through the main thread's queue. The
// player_ check matters because "around me" needs an id to name in the path.
void HttpGamesService::LoadBoardPage(const BoardPageQuery& query, PageDone done) {
    if (onFallback_) return settings_.fallback->LoadBoardPage(query, std::move(done));
    BoardPage page{query};
    page.online = true;
    const BoardInfo* board = Find(query.boardId);
    if (!signedIn_ || !board || (query.aroundMe && player_.empty())) {
        if (done) MainThread::Post([done = std::move(done), page = std::move(page)]() mutable { done(std::move(page)); });
        return;
    }
    page.displayName = board->displayName;
    // The limit is held to 1-100, so 0 asks for one row and 500 for a hundred.
    std::string path = Str("/v1/boards/", PathPart(board->ServiceId()), "?view=", SpanName(query.span),
                           "&limit=", std::clamp(query.limit, 1, 100));
    if (query.aroundMe) path += "&around=" + PathPart(player_);
    Request("GET", path, "", false, [this, page = std::move(page), done = std::move(done)](HttpResponse r) mutable {
        json body = json::parse(r.body, nullptr, false);
        page.ok = r.status == 200 && body.is_object() && body.value("entries", json()).is_array();
        if (!page.ok) Debug(Str("board page not read (", ErrorText(r), ")"));
        // A page that could not be read walks an empty array and goes back without rows. An entry
        // without a whole score is skipped, and the others still count.
        for (const json& e : page.ok ? body["entries"] : json::array()) {
            if (!e.is_object() || !e.value("score", json()).is_number_integer()) continue;
            BoardRow row;
            // Rank 0 stands for an entry the server gave no rank.
            row.rank = e.value("rank", json()).is_number_integer() ? e["rank"].get<int>() : 0;
            const std::string id = e.value("player", json()).is_string() ? e["player"].get<std::string>() : "";
            row.name = e.value("name", json()).is_string() ? e["name"].get<std::string>() : "";
            // A nameless player is shown by the first four characters of the id: "ab12cd" gives
            // "Player ab12".
            if (row.name.empty()) row.name = "Player " + id.substr(0, 4);
            row.score = e["score"].get<int64_t>();
            // The server's time is in milliseconds and UtcDate takes seconds: 86400000 becomes
            // 86400, the second of January 1970.
            if (e.value("at", json()).is_number_integer()) row.date = UtcDate(e["at"].get<int64_t>() / 1000);
            // An entry without an id must not match a player_ that is itself empty.
            row.mine = !id.empty() && id == player_;
            page.rows.push_back(std::move(row));
        }
        if (done) done(std::move(page));
    });
}

void HttpGamesService::ShowLeaderboardUI() {
    if (onFallback_) return settings_.fallback->ShowLeaderboardUI();
    if (!signedIn_) return Debug("leaderboards not shown: not signed in");
    // The player's own entry on every board, read together, shown once all are in.
    auto standings = std::make_shared<std::vector<BoardStanding>>();
    // Shared with the callbacks, because the answers come after this function has returned.
    auto left = std::make_shared<size_t>(settings_.boards.size());
    for (const BoardInfo& b : settings_.boards) standings->push_back({b.id, b.displayName});
    for (size_t i = 0; i < settings_.boards.size(); ++i) {
        // The daily board's standing is today's, as the menu's "best today".
        BoardPageQuery q{settings_.boards[i].id, settings_.boards[i].daily ? BoardSpan::Day : BoardSpan::AllTime, true, 1};
        LoadBoardPage(q, [standings, left, i](BoardPage page) {
            for (const BoardRow& row : page.rows)
                if (row.mine) {
                    (*standings)[i].best = row.score;
                    (*standings)[i].rank = row.rank;
                    (*standings)[i].date = row.date;
                }
            // A page that failed counts down as well; its board is then shown without a score
            // instead of holding back the whole screen.
            if (--*left == 0)
                if (ScreenPresenter* p = Presenter()) p->ShowLeaderboards(*standings);
        });
    }
}

void HttpGamesService::ReportProgress(std::string_view achievementId, double percent, Completion done) {
    // Achievements stay on this device: the server keeps scores only.
    if (settings_.fallback) return settings_.fallback->ReportProgress(achievementId, percent, std::move(done));
    Finish(std::move(done), false);
}

void HttpGamesService::IncrementAchievement(std::string_view achievementId, int steps, Completion done) {
    if (settings_.fallback) return settings_.fallback->IncrementAchievement(achievementId, steps, std::move(done));
    Finish(std::move(done), false);
}

void HttpGamesService::ShowAchievementsUI() {
    if (settings_.fallback) settings_.fallback->ShowAchievementsUI();
}

// Reads into locals and takes them over only when the whole file is sound, so a broken file never
// leaves half a queue. A missing file is the normal first launch.
void HttpGamesService::Load() {
    if (!files::FileExists(settings_.queueFile)) return;
    std::string problem;
    auto text = files::ReadWholeFile(settings_.queueFile);
    JsonError error;
    std::optional<json> root;
    if (!text) problem = "it cannot be read";
    else if (!(root = TryParseJson(*text, error)))
        problem = Str("parse error at line ", error.line, ", column ", error.column, ": ", error.message);
    else if (!root->is_object() || !root->value("servers", json()).is_object())
        problem = "it holds no \"servers\" object";
    std::vector<Post> posts;
    std::map<std::string, int64_t, std::less<>> delivered;
    if (problem.empty()) {
        // The file holds queues for several addresses. Those of other servers are kept here
        // untouched, so that Save can write them back.
        otherServers_ = (*root)["servers"];
        if (otherServers_.contains(settings_.url)) {
            // A copy, not a reference: the entry is erased on the next line and must still be
            // readable afterwards.
            const json mine = otherServers_[settings_.url];
            otherServers_.erase(settings_.url);
            const json queued = mine.value("posts", json::array());
            for (const json& p : queued) {
                if (!p.is_object() || !p.value("board", json()).is_string() || !p.value("run", json()).is_string() ||
                    !p.value("score", json()).is_number_integer()) {
                    // One bad post condemns the whole file, which is then kept aside for
                    // inspection, not written over at the next Save.
                    problem = "a post needs a board, a run and a whole score";
                    break;
                }
                posts.push_back({p["board"].get<std::string>(), p["run"].get<std::string>(), p["score"].get<int64_t>()});
            }
            const json held = mine.value("delivered", json::object());
            // A delivered best that is not a whole number is just left out: it only serves to
            // answer reposts.
            for (const auto& [board, best] : held.items())
                if (best.is_number_integer()) delivered[board] = best.get<int64_t>();
        }
    }
    if (problem.empty()) {
        queue_ = std::move(posts);
        delivered_ = std::move(delivered);
        return;
    }
    // It may have been filled before the problem was found, and must not keep parts of a file
    // judged unusable.
    otherServers_ = json::object();
    if (!lock_) {
        Log::Warning("The score queue ", settings_.queueFile.string(), " is unusable (", problem,
                     "); left as it is for the copy of the game that writes it, no score waits to be sent.");
        return;
    }
    // Only the copy holding the lock may move the file; it also clears the way for the next Save
    // to write a new one.
    auto aside = KeepFileAside(settings_.queueFile);
    Log::Warning("The score queue ", settings_.queueFile.string(), " is unusable (", problem, "); ",
                 aside ? Str("kept aside as ", aside->string()) : std::string("could not move it aside"),
                 ", no score waits to be sent.");
}

// Writes the whole file anew each time. False means the change lives in memory only; the callers
// here carry on regardless.
bool HttpGamesService::Save() {
    json posts = json::array();
    for (const Post& p : queue_)
        if (!p.run.empty()) posts.push_back({{"board", p.board}, {"run", p.run}, {"score", p.score}});
    if (!lock_) return false;  // said once, at the start
    json servers = otherServers_;
    // This server's entry goes in beside the others, as {"servers": {address: {"posts": [...],
    // "delivered": {...}}}}, the shape Load expects.
    servers[settings_.url] = {{"posts", posts}, {"delivered", delivered_}};
    files::CreateFolder(settings_.queueFile.parent_path());
    if (files::WriteWholeFile(settings_.queueFile, DumpJson(json{{"servers", servers}}))) return true;
    Log::Warning("The score queue ", settings_.queueFile.string(), " could not be written; waiting scores are kept in memory.");
    return false;
}

}  // namespace eng::services
