#pragma once
// The boards the service keeps: one per level, the total, which only the
// service writes (the sum of a player's level bests), and the daily run's.
// Each board keeps every player's best in three views: all time, the current
// week and the current day (UTC; weeks start on Monday). A level score falls
// in the week and day it was posted; a daily score in those of its run's day,
// the day whose shared world it played, and the total never counts it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scores {

inline constexpr std::array<std::string_view, 8> kLevelBoards = {
    "leaderboard_easy",  "leaderboard_normal",    "leaderboard_expert",     "leaderboard_marathon",
    "leaderboard_zoom",  "leaderboard_birds_eye", "leaderboard_impossible", "leaderboard_dash"};
inline constexpr std::string_view kTotalBoard = "leaderboard_total";
inline constexpr std::string_view kDailyBoard = "leaderboard_daily";

bool IsLevelBoard(std::string_view board);
// The boards a run token is issued for and a score posted to: levels and the daily run.
bool IsRunBoard(std::string_view board);
bool IsBoard(std::string_view board);

enum class View { All, Week, Day };
inline constexpr std::array<View, 3> kViews = {View::All, View::Week, View::Day};

const char* ViewName(View v);
bool ParseView(std::string_view text, View& out);
// The period a moment falls in: 0 for all time, else the day or week number
// counted from the Unix epoch.
std::int64_t PeriodOf(View v, std::int64_t nowMs);
// The week number of a day number.
std::int64_t WeekOfDay(std::int64_t day);

// "YYYY-MM-DD" (a real day from 2000 on) as its day number; false otherwise.
bool ParseDay(std::string_view text, std::int64_t& day);

}  // namespace scores
