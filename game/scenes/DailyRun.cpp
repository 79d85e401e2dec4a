/*
 * Derives a world seed and a level from a date, so that a given day gives the same run everywhere.
 * Begin puts the seed and the date text into SessionManager::sharedWorld, End clears it, and
 * Current reads the date back from there, which is how RecordRun knows the day a run belongs to.
 * Install connects recording and best-time lookup to GameManager.
 */
#include "game/scenes/DailyRun.h"

#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "game/services/Leaderboards.h"
#include "game/snake/GameManager.h"
#include "game/world/SessionManager.h"

namespace tarrowin::daily {

namespace {

constexpr int64_t kDay = 86400;
// The device's best of the daily run: the day it belongs to, and the time.
constexpr std::string_view kBestDayKey = "DailyBestDay";
constexpr std::string_view kBestKey = "DailyBest";

// A static inside the function exists from its first use, whatever the start-up order. An empty
// clock means that Now reads the system clock.
Clock& TheClock() {
    static Clock clock;
    return clock;
}

// Rounds down where plain division rounds towards zero: -1 / 86400 gives 0, but this gives -1, the
// day before the epoch.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// The hash runs over the date's text, so a change to the format of DateText would change the world
// and level of every day.
uint64_t Seed(const Date& d) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
    for (char c : DateText(d)) {
        h ^= uint8_t(c);
        h *= 1099511628211ull;
    }
    // splitmix64's finaliser spreads neighbouring days apart.
    h += 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// Takes the upper half of the seed and gives 0 to 7. Changing the 8 would reassign the levels of
// existing days.
int LevelIndex(const Date& d) { return int((Seed(d) >> 32) % 8u); }

void SetClock(Clock clock) { TheClock() = std::move(clock); }

int64_t Now() {
    if (TheClock()) return TheClock()();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Days are counted in UTC from the system clock, so the daily run changes at the same moment in
// all time zones.
Date Today() { return CivilFromDays(FloorDiv(Now(), kDay)); }

int64_t SecondsUntilNext() {
    const int64_t now = Now();
    // At second 86399 this gives 1; at 86400 the new day has begun and it gives a full 86400, so
    // the result is never 0.
    return (FloorDiv(now, kDay) + 1) * kDay - now;
}

// Leftover seconds are dropped: 3700 is 61 minutes and reads "1h 1m".
std::string UntilText(int64_t seconds) {
    if (seconds < 60) return "under a minute";
    const int64_t minutes = seconds / 60;
    if (minutes < 60) return std::to_string(minutes) + "m";
    return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
}

int Begin(const Date& d) {
    SessionManager::sharedWorld = SessionManager::SharedWorld{Seed(d), DateText(d)};
    const int level = LevelIndex(d);
    // Without a session manager the shared world is still set and the level still returned.
    if (SessionManager* s = SessionManager::Instance.Get()) {
        s->levelPlayed = false;
        s->lastLevelPlayed = level;
    }
    eng::Log::Info("Daily run of ", DateText(d), ": level ", level + 1, ", seed ", Seed(d));
    return level;
}

void End() { SessionManager::sharedWorld.reset(); }

std::optional<Date> Current() {
    if (!SessionManager::sharedWorld) return std::nullopt;
    return ParseDate(SessionManager::sharedWorld->name);
}

std::optional<float> BestOn(const Date& d) {
    const eng::KeyValueStore& store = eng::KeyValueStore::Current();
    // Just one day is kept, so a time stored under another date counts as no best and needs no
    // clearing at midnight.
    if (store.GetString(kBestDayKey) != DateText(d) || !store.HasKey(kBestKey)) return std::nullopt;
    const float best = store.GetFloat(kBestKey);
    // Written as a negation so that NaN is refused along with negative times.
    if (!(best >= 0)) return std::nullopt;
    return best;
}

bool RecordRun(float seconds) {
    // The day comes from the run, not the clock: a run begun before midnight and ended after it
    // counts for the day it began.
    const std::optional<Date> day = Current();
    if (!day || !(seconds >= 0)) return false;
    // Sent before the comparison with the device's best, so runs that set no record reach the
    // board too.
    if (Leaderboards* boards = Leaderboards::Instance.Get())
        boards->OnAddScoreToBoard(Leaderboards::SecondsToMillis(seconds), boards->dailyLevelID);
    const std::optional<float> best = BestOn(*day);
    // A longer time is better and a tie is no record: with a best of 61.5, a run of 61.5 returns
    // false and one of 62 is stored.
    if (best && seconds <= *best) return false;
    eng::KeyValueStore& store = eng::KeyValueStore::Current();
    // Day and time belong together: BestOn accepts the time only under its matching day.
    store.SetString(kBestDayKey, DateText(*day));
    store.SetFloat(kBestKey, seconds);
    store.SaveNow();
    return true;
}

void Install() {
    GameManager::OnSharedWorldRunEnded = [](float seconds) { return RecordRun(seconds); };
    GameManager::SharedWorldBest = []() -> std::optional<float> {
        const std::optional<Date> day = Current();
        return day ? BestOn(*day) : std::nullopt;
    };
}

}  // namespace tarrowin::daily
