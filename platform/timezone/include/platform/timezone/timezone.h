// The time zone as Windows describes it, from the C library and tzdata:
// the current offset and state from localtime_r, the yearly rule from the
// zone's POSIX TZ string (TZ itself or the zone file's footer), and, for
// zones one yearly rule cannot describe, this year's transitions as
// absolute dates. Names are the C library's abbreviations.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::timezone {

using DWORD = uint32_t;
using LONG = int32_t;
using WORD = uint16_t;

struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

struct TIME_ZONE_INFORMATION {
    LONG Bias;  // minutes; UTC = local time + bias
    char16_t StandardName[32];
    SYSTEMTIME StandardDate;  // wYear 0: yearly rule (wDay = week 1..5, 5 = last)
    LONG StandardBias;
    char16_t DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;  // no daylight saving
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// Reads TZ afresh on every call. A zone CheckZone refuses is UTC.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info);

// A parsed POSIX TZ string: "std offset [dst [offset] [,start[/time],end[/time]]]".
struct PosixRule {
    enum class Kind { MonthWeekDay, Julian1, Julian0 };  // Mm.w.d, Jn, n
    struct Change {
        Kind kind = Kind::MonthWeekDay;
        int month = 0, week = 0, weekday = 0, day = 0;
        int32_t seconds = 7200;  // local time of the change, may lie outside 0..24 h
    };
    std::string standardName, daylightName;
    int32_t standardOffset = 0;  // seconds east of UTC (POSIX writes west)
    int32_t daylightOffset = 0;
    bool hasDaylight = false;
    bool hasRule = false;
    Change start, end;  // into and out of daylight
};

// The zone TZ (or /etc/localtime) names, checked as the C library would
// load it: every file tzset may open (the zone file, TZDIR's "Universal" or
// "posixrules") is missing or a small regular file, never a pipe, device or
// folder whose reading could block; text read as a rule is a valid rule.
// Anything that makes the C library load the zone (tzset, localtime_r,
// mktime, strftime) runs only after CheckZone() found it safe.
struct CheckedZone {
    bool safe = false;
    std::optional<PosixRule> rule;  // the zone's POSIX rule, where it has one
};
CheckedZone CheckZone();

// nullopt unless the whole text is one valid rule.
std::optional<PosixRule> ParsePosixRule(std::string_view text);

// The POSIX rule at the end of a TZif file (version 2 or later), or nullopt.
std::optional<std::string> ZoneFileFooter(std::string_view fileBytes);

}  // namespace platform::timezone
