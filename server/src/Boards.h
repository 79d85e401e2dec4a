#pragma once
// The boards the service keeps: one per level and the total, which only the
// service writes (the sum of a player's level bests). Each board keeps every
// player's best in three views: all time, the current week and the current
// day (UTC; weeks start on Monday).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scores {

inline constexpr std::array<std::string_view, 8> kLevelBoards = {
    "leaderboard_easy",  "leaderboard_normal",    "leaderboard_expert",     "leaderboard_marathon",
    "leaderboard_zoom",  "leaderboard_birds_eye", "leaderboard_impossible", "leaderboard_dash"};
inline constexpr std::string_view kTotalBoard = "leaderboard_total";

bool IsLevelBoard(std::string_view board);
bool IsBoard(std::string_view board);

enum class View { All, Week, Day };
inline constexpr std::array<View, 3> kViews = {View::All, View::Week, View::Day};

const char* ViewName(View v);
bool ParseView(std::string_view text, View& out);
// The period a moment falls in: 0 for all time, else the day or week number
// counted from the Unix epoch.
std::int64_t PeriodOf(View v, std::int64_t nowMs);

}  // namespace scores
