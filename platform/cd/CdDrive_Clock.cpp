// The drive's real-time clock: in virtual time it starts at a fixed date and runs with
// machine time; in real time it reads the host's local time. The calendar is
// <chrono>'s; the clock holds local time, in binary-coded decimal as the console reads it.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/cd/CdDrive.h"
#include "platform/cd/CdDrive_local.h"
#include "platform/machine/Machine.h"

namespace host::cd {
namespace {

std::mutex g_clockMutex;
std::int64_t g_clockStart = 0;  // local seconds since 1970-01-01 00:00:00
bool g_clockSet = false;

std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10 % 10) << 4 | value % 10); }

}  // namespace

bool ParseClockStart(const std::string& text, std::int64_t* seconds, std::string* error) {
  int y, mo, d, h, mi, s;
  char sep;
  int used = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s, &used) != 7 ||
      static_cast<std::size_t>(used) != text.size() || (sep != ' ' && sep != 'T')) {
    *error = "clock start \"" + text + "\" is not a date and time \"YYYY-MM-DD HH:MM:SS\"";
    return false;
  }
  const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                         std::chrono::day{static_cast<unsigned>(d)}};
  if (y < 1900 || y > 2099 || !date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
    *error = "clock start \"" + text + "\" is not a valid date and time between 1900 and 2099";
    return false;
  }
  const std::chrono::sys_seconds at = std::chrono::sys_days{date} + std::chrono::hours{h} +
                                      std::chrono::minutes{mi} + std::chrono::seconds{s};
  *seconds = at.time_since_epoch().count();
  return true;
}

bool SetClockStart(const std::string& text, std::string* error) {
  std::int64_t seconds;
  if (!ParseClockStart(text.empty() ? kDefaultClockStart : text, &seconds, error)) return false;
  std::lock_guard<std::mutex> lock(g_clockMutex);
  g_clockStart = seconds;
  g_clockSet = true;
  return true;
}

namespace detail {

void ReadClock(sceCdCLOCK* rtc) {
  std::int64_t local;  // local seconds since 1970-01-01 00:00:00
  if (VirtualTime()) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (!g_clockSet) {
      std::string ignored;
      ParseClockStart(kDefaultClockStart, &g_clockStart, &ignored);
      g_clockSet = true;
    }
    local = g_clockStart + static_cast<std::int64_t>(Now() / 1'000'000'000ull);
  } else {
    // The host's local time: its UTC seconds moved by the host zone's offset.
    const std::time_t now = std::time(nullptr);
    std::tm zone{};
    localtime_r(&now, &zone);
    local = static_cast<std::int64_t>(now) + zone.tm_gmtoff;
  }
  const std::chrono::sys_seconds at{std::chrono::seconds{local}};
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(at);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss time{at - day};
  rtc->stat = 0;
  rtc->second = Bcd(static_cast<int>(time.seconds().count()));
  rtc->minute = Bcd(static_cast<int>(time.minutes().count()));
  rtc->hour = Bcd(static_cast<int>(time.hours().count()));
  rtc->pad = 0;
  rtc->day = Bcd(static_cast<int>(static_cast<unsigned>(date.day())));
  rtc->month = Bcd(static_cast<int>(static_cast<unsigned>(date.month())));
  rtc->year = Bcd(static_cast<int>(date.year()) % 100);
}

}  // namespace detail
}  // namespace host::cd
