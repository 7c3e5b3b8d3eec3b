#pragma once
// Local date and time. The game reads "now" from the engine's clock so that tests and
// scripted runs can stand on any day (the 24-hour advertisement gate, date windows).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local calendar date and time with no time zone attached.
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  // Seconds since 1970-01-01 00:00:00 of the same (local) calendar.
  int64_t ToSeconds() const;
  static DateTime FromSeconds(int64_t seconds);
  DateTime AddSeconds(double seconds) const { return FromSeconds(ToSeconds() + static_cast<int64_t>(seconds)); }
  // "2025-08-20 10:00:00"
  std::string ToString() const;
  // Accepts "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DDTHH:MM:SS" and "YYYY-MM-DD"; rejects
  // anything else, including impossible dates.
  static std::optional<DateTime> Parse(std::string_view text);
  // The machine's local time.
  static DateTime SystemNow();

  bool operator==(const DateTime&) const = default;
  auto operator<=>(const DateTime& o) const { return ToSeconds() <=> o.ToSeconds(); }
};

// The engine's local clock: a base date plus the real time that passed since it was
// set. On the desktop it starts at the machine's local time; headless runs and tests
// set it.
class LocalClock {
 public:
  // `realNow` is the engine's real time in seconds at the moment of the call.
  void Set(const DateTime& now, double realNow);
  DateTime Now(double realNow) const;

 private:
  DateTime base_ = DateTime::SystemNow();
  double baseReal_ = 0;
};

// Facade over the current engine's clock.
namespace Clock {
DateTime Now();
void Set(const DateTime& now);
}  // namespace Clock

}  // namespace engine
