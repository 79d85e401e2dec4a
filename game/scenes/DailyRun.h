#pragma once
// The daily run: one world a calendar day (UTC) that every player shares.
// The date alone gives the seed (a fixed hash of its "YYYY-MM-DD" text, the
// same on every build), the seed gives the level and, through
// SessionManager::sharedWorld, the level's content, chunk template and noise
// offset. A run's time goes to the daily board of the games service (the
// same service calls as the level boards) and the device keeps the best of
// the day. "Today" comes from one clock that tests replace.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/CalendarDate.h"

namespace tarrowin::daily {

using eng::CivilFromDays;
using eng::Date;
using eng::DateText;
using eng::DaysFromCivil;
using eng::ParseDate;

// The day's seed: FNV-1a over the date's text, mixed by splitmix64.
uint64_t Seed(const Date& d);
// The level the day plays, 0 to 7.
int LevelIndex(const Date& d);

// Seconds since 1970-01-01 UTC. Empty: the system clock.
using Clock = std::function<int64_t()>;
void SetClock(Clock clock);
int64_t Now();
Date Today();
// Seconds from now until the next day's run (1 to 86400).
int64_t SecondsUntilNext();
// "5h 12m", "12m", "under a minute".
std::string UntilText(int64_t seconds);

// Makes the next level scene the day's world; returns its level index.
int Begin(const Date& d);
// Back to worlds of their own (the menu calls it).
void End();
// The day of the run under way, if one is.
std::optional<Date> Current();

// The device's best time of that day, if any.
std::optional<float> BestOn(const Date& d);
// Keeps a run of the day under way: the day's best on the device and a post
// to the daily board. True when it is a new best of the day.
bool RecordRun(float seconds);

// Hooks the daily run into the round (GameManager::OnSharedWorldRunEnded);
// made once per launch.
void Install();

}  // namespace tarrowin::daily
