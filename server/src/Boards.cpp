#include "Boards.h"

#include <algorithm>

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
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
}  // namespace

// 1 January 1970 was a Thursday: three days on, weeks turn on Mondays.
std::int64_t WeekOfDay(std::int64_t day) { return FloorDiv(day + 3, 7); }

std::int64_t PeriodOf(View v, std::int64_t nowMs) {
  std::int64_t day = FloorDiv(nowMs, 86'400'000);
  switch (v) {
    case View::Day: return day;
    case View::Week: return WeekOfDay(day);
    default: return 0;
  }
}

bool ParseDay(std::string_view t, std::int64_t& day) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  int part[3] = {0, 0, 0};
  const int from[3] = {0, 5, 8}, width[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i)
    for (int k = from[i]; k < from[i] + width[i]; ++k) {
      if (t[std::size_t(k)] < '0' || t[std::size_t(k)] > '9') return false;
      part[i] = part[i] * 10 + (t[std::size_t(k)] - '0');
    }
  const int y = part[0], m = part[1], d = part[2];
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1970 || m < 1 || m > 12 || d < 1 || d > (m == 2 && leap ? 29 : kDays[m - 1])) return false;
  // Days from the epoch (Howard Hinnant's days_from_civil, years from 1970 on).
  const std::int64_t yy = y - (m <= 2);
  const std::int64_t era = yy / 400, yoe = yy - era * 400;
  const std::int64_t doy = (153 * ((m + 9) % 12) + 2) / 5 + d - 1;
  day = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
  return true;
}

}  // namespace scores
