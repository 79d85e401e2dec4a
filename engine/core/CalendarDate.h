#pragma once
// Calendar days in UTC, proleptic Gregorian: the "YYYY-MM-DD" text and the
// count of days since 1970-01-01. The daily run's world and the scores
// server's daily boards both name their day this way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct Date {
    int year = 1970, month = 1, day = 1;
    bool operator==(const Date&) const = default;
};

// "YYYY-MM-DD" naming a real day from 2000-01-01 to 9999-12-31; nullopt otherwise.
std::optional<Date> ParseDate(std::string_view text);
std::string DateText(const Date& d);
// Days since 1970-01-01 and back.
int64_t DaysFromCivil(const Date& d);
Date CivilFromDays(int64_t days);

}  // namespace eng
