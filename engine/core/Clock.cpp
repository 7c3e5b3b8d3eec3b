/*
 * Converts between calendar dates and seconds since 1970, and derives the game's time from a base
 * date plus elapsed real time. Adding and ordering dates both go through the seconds count. The
 * Clock facade passes the engine's realtimeSinceStartup to both Set and Now, so the two readings
 * share one timeline.
 */
#include "engine/core/Clock.h"

#include <cstdio>
#include <ctime>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last: 2024-02-29 becomes day index 365
  // of year 2023.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // Moves day 0 from 1970-01-01 to 0000-03-01, undoing the shift in DaysFromCivil.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}
}  // namespace

int64_t DateTime::ToSeconds() const {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
         minute * 60 + second;
}

DateTime DateTime::FromSeconds(int64_t s) {
  // Rounds down for negative input so the remainder stays in 0..86399: -1 gives day -1 and 86399,
  // which is 1969-12-31 23:59:59.
  int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  int64_t rem = s - days * 86400;
  DateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rem / 3600);
  t.minute = static_cast<int>(rem % 3600 / 60);
  t.second = static_cast<int>(rem % 60);
  return t;
}

std::string DateTime::ToString() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  std::string s(text);
  DateTime t;
  char sep = 0;
  int consumed = 0;
  int n = std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &sep, &t.hour,
                      &t.minute, &t.second, &consumed);
  if (n == 7) {
    if (sep != ' ' && sep != 'T') return std::nullopt;
    // %n stored how many characters matched, so trailing text is rejected.
    if (static_cast<size_t>(consumed) != s.size()) return std::nullopt;
  } else {
    consumed = 0;
    // The failed attempt may have filled some fields, so start clean. "2025-08-20 10:00" also
    // lands here and fails, as only 10 of its 16 characters match.
    t = DateTime{};
    n = std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &t.year, &t.month, &t.day, &consumed);
    if (n != 3 || static_cast<size_t>(consumed) != s.size()) return std::nullopt;
  }
  // The month is checked first because DaysInMonth uses it as an array index.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return std::nullopt;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  return t;
}

DateTime DateTime::SystemNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec};
}

void LocalClock::Set(const DateTime& now, double realNow) {
  base_ = now;
  baseReal_ = realNow;
}

// AddSeconds drops the fraction, so 1.9 s adds 1. Working from the unchanged base each time keeps
// those losses from adding up.
DateTime LocalClock::Now(double realNow) const { return base_.AddSeconds(realNow - baseReal_); }

namespace Clock {
DateTime Now() {
  Engine& e = Engine::Get();
  return e.clock().Now(e.time().realtimeSinceStartup);
}
void Set(const DateTime& now) {
  Engine& e = Engine::Get();
  e.clock().Set(now, e.time().realtimeSinceStartup);
}
}  // namespace Clock

}  // namespace engine
