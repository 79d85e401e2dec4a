#pragma once
// What play reports to the journal: named hooks that the snake, the round and
// the store call as things happen, turned into the journal's own operations
// (Journal::Increment) on the achievements that data/journal/JournalFeed.json
// names for each event. The journal decides completion and grants; the feed
// only counts. Two kinds of entry:
//
//   counts   grow by what happened (a pickup: 1, a run: its seconds)
//   reaches  rise to a level reached (the longest run, the balance) and never fall
//
// Counters that never complete are entries whose need is kUnbounded.
// A name the file lacks feeds nothing; an id the journal lacks is the
// journal's own warning.
#include <array>
#include <climits>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tarrowin {

class JournalFeed {
public:
    static constexpr int kUnbounded = INT_MAX;
    static constexpr int kLevels = 8;

    struct Ids {
        std::vector<int> pickups, lastSecondPickups, runs, timeTotal, longestRun, longestBody, balance, levelsTried,
            levelsWithBest, looksBought, looksOwned, dailyRuns, nearMisses, selfHits, distance;
        std::array<std::vector<int>, kLevels> timeOnLevel, minuteOnLevel;
    };

    struct RunEnd {
        int levelIndex = -1;
        float seconds = 0;     // time survived
        bool selfHit = false;  // ran into its own body
        int pieces = 0;        // body pieces at the end
        int levelsWithBest = 0;
        bool daily = false;
    };

    // The ids in use: loaded from "journal/JournalFeed" on first use.
    static const Ids& Current();
    // Replaces the ids (tests, and a second load after a data change).
    static void Use(Ids ids);
    // Reads the feed's file; a missing or broken one logs a line naming it and feeds nothing.
    static Ids Load(std::string_view resource = "journal/JournalFeed");
    // The ids of a feed document; `source` names it in the log lines.
    static Ids FromJson(const nlohmann::json& root, std::string_view source);

    // A pickup taken with `secondsLeft` on the clock before its bonus, the
    // body `pieces` long after it and the balance `balance` after its coin.
    static void PickupTaken(float secondsLeft, int pieces, int balance);
    // The head passed close by an enemy or its own body without a hit.
    static void NearMiss();
    // World units the head travelled; kept until the run ends (no journal
    // work inside the physics step).
    static void Travelled(float units);
    // The run ended; counts it, its time and its distance, then saves.
    static void RunEnded(const RunEnd& run);
    // A look was bought; `owned` looks of the catalogue are now owned.
    static void LookBought(int owned);

    // Rises the achievement to `value` (never lowers it).
    static void Reach(int id, int value);

private:
    static float travelled_;
};

}  // namespace tarrowin
