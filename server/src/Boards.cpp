/*
 * Matches board and view names against fixed lists and turns UTC milliseconds into the day or week
 * number that scores are filed under.
 */
#include "Boards.h"

#include <algorithm>
#include <optional>

#include "engine/core/CalendarDate.h"

namespace scores {

bool IsLevelBoard(std::string_view board) {
  return std::find(kLevelBoards.begin(), kLevelBoards.end(), board) != kLevelBoards.end();
}

bool IsRunBoard(std::string_view board) { return board == kDailyBoard || IsLevelBoard(board); }

bool IsBoard(std::string_view board) { return board == kTotalBoard || IsRunBoard(board); }

const char* ViewName(View v) {
  switch (v) {
    case View::Week: return "week";
    case View::Day: return "day";
    default: return "all";
  }
}

bool ParseView(std::string_view text, View& out) {
  for (View v : kViews)
    if (text == ViewName(v)) {
      out = v;
      return true;
    }
  return false;
}

namespace {
// C++ division truncates toward zero, so an inexact negative quotient is lowered by one: -1 over 7
// gives -1 rather than 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
}  // namespace

// 1 January 1970 was a Thursday: three days on, weeks turn on Mondays.
std::int64_t WeekOfDay(std::int64_t day) { return FloorDiv(day + 3, 7); }

std::int64_t PeriodOf(View v, std::int64_t nowMs) {
  // 345,600,000 ms is day 4, a Monday, and (4 + 3) / 7 opens week 1; day 3 still gives 6 / 7, week
  // 0.
  std::int64_t day = FloorDiv(nowMs, 86'400'000);
  switch (v) {
    case View::Day: return day;
    case View::Week: return WeekOfDay(day);
    default: return 0;
  }
}

bool ParseDay(std::string_view t, std::int64_t& day) {
  const std::optional<eng::Date> date = eng::ParseDate(t);
  if (!date) return false;
  day = eng::DaysFromCivil(*date);
  return true;
}

}  // namespace scores
