#include "Boards.h"

#include <algorithm>

namespace scores {

bool IsLevelBoard(std::string_view board) {
  return std::find(kLevelBoards.begin(), kLevelBoards.end(), board) != kLevelBoards.end();
}

bool IsBoard(std::string_view board) { return board == kTotalBoard || IsLevelBoard(board); }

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

std::int64_t PeriodOf(View v, std::int64_t nowMs) {
  std::int64_t day = FloorDiv(nowMs, 86'400'000);
  switch (v) {
    case View::Day: return day;
    // 1 January 1970 was a Thursday: three days on, weeks turn on Mondays.
    case View::Week: return FloorDiv(day + 3, 7);
    default: return 0;
  }
}

}  // namespace scores
