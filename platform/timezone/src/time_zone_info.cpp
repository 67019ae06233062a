// GetTimeZoneInformation: the yearly rule of the zone's POSIX string where
// it describes this year, else this year's transitions found by bisecting
// localtime_r, as absolute dates. CheckZone runs first: the C library opens
// and reads zone files blocking, so a zone it could hang on never reaches it.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/timezone/timezone.h"

namespace platform::timezone {
namespace {

struct State {
    long offset;  // seconds east of UTC
    bool daylight;
    std::string name;
};

State StateAt(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    return {tm.tm_gmtoff, tm.tm_isdst > 0, tm.tm_zone ? tm.tm_zone : ""};
}

// Zone files are small regular files. TZ may name anything else (a pipe
// nobody writes to, a terminal), which the C library would open and read
// without end: such a zone is refused before it ever sees it.
constexpr off_t kLargestZoneFile = 1 << 20;

enum class ZoneFile { Missing, Zone, NotZone, Refused };

// Only a regular file is opened (opening a device can have effects of its
// own), without blocking, and judged again through the descriptor.
ZoneFile ReadZoneFile(const std::string& path, std::string& bytes) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return ZoneFile::Missing;  // the C library cannot open it either
    if (!S_ISREG(st.st_mode)) return ZoneFile::Refused;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return ZoneFile::Missing;
    ZoneFile kind = ZoneFile::Refused;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestZoneFile) {
        std::string s(static_cast<size_t>(st.st_size), '\0');
        if (pread(fd, s.data(), s.size(), 0) == static_cast<ssize_t>(s.size())) {
            kind = s.compare(0, 4, "TZif") == 0 ? ZoneFile::Zone : ZoneFile::NotZone;
            bytes = std::move(s);
        }
    }
    close(fd);
    return kind;
}

std::string ZoneFolder() {
    const char* dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

// A rule with daylight saving but no dates takes them from the zone
// folder's "posixrules" file; text this parser cannot read might as well.
bool MayReadPosixRules(const std::optional<PosixRule>& rule) {
    return !rule || (rule->hasDaylight && !rule->hasRule);
}

bool PosixRulesPass() {
    std::string ignored;
    return ReadZoneFile(ZoneFolder() + "/posixrules", ignored) != ZoneFile::Refused;
}

}  // namespace

// A file swapped for a pipe between this check and tzset is not caught;
// only someone who may write the zone's folder could do that.
// Follows the C library's order: TZ unset reads /etc/localtime, an empty TZ
// the zone folder's "Universal", ":" nothing (UTC); a leading ':' is
// dropped, a relative name is looked up in TZDIR, and when no zone file
// answers, the text itself is read as a POSIX rule.
CheckedZone CheckZone() {
    const char* tz = std::getenv("TZ");
    std::string name = !tz ? "/etc/localtime" : *tz ? tz : "Universal";
    if (name[0] == ':') name.erase(0, 1);
    if (name.empty()) return {true, ParsePosixRule("UTC0")};
    const std::string file = name[0] == '/' ? name : ZoneFolder() + "/" + name;
    std::string bytes;
    switch (ReadZoneFile(file, bytes)) {
    case ZoneFile::Refused:
        return {false, std::nullopt};
    case ZoneFile::Zone: {
        const auto footer = ZoneFileFooter(bytes);
        auto rule = footer ? ParsePosixRule(*footer) : std::nullopt;
        if (footer && MayReadPosixRules(rule) && !PosixRulesPass()) return {false, std::nullopt};
        return {true, std::move(rule)};
    }
    case ZoneFile::Missing:
    case ZoneFile::NotZone:
        break;
    }
    if (!tz || !*tz) return {true, ParsePosixRule("UTC0")};  // no zone file: UTC
    auto rule = ParsePosixRule(name);
    if (!rule || (MayReadPosixRules(rule) && !PosixRulesPass())) return {false, std::nullopt};
    return {true, std::move(rule)};
}

namespace {

struct Transition {
    time_t at;  // first second of the new state
    State before, after;
};

// This year's changes of offset or daylight state, each found to the second.
std::vector<Transition> TransitionsOfYear(int year) {
    struct tm jan1 {};
    jan1.tm_year = year - 1900;
    jan1.tm_mday = 1;
    const time_t from = timegm(&jan1) - 14 * 3600;
    jan1.tm_year += 1;
    const time_t to = timegm(&jan1) + 14 * 3600;
    std::vector<Transition> out;
    State last = StateAt(from);
    for (time_t t = from; t < to;) {
        const time_t next = std::min<time_t>(t + 86400, to);
        const State s = StateAt(next);
        if (s.offset != last.offset || s.daylight != last.daylight) {
            time_t lo = t, hi = next;  // state(lo) = last, state(hi) = s
            while (hi - lo > 1) {
                const time_t mid = lo + (hi - lo) / 2;
                const State m = StateAt(mid);
                (m.offset == last.offset && m.daylight == last.daylight ? lo : hi) = mid;
            }
            out.push_back({hi, last, StateAt(hi)});
            last = StateAt(hi);
            t = hi;
            continue;
        }
        t = next;
    }
    return out;
}

void CopyName(char16_t (&out)[32], const std::string& name) {
    std::memset(out, 0, sizeof out);
    for (size_t i = 0; i < name.size() && i < 31; ++i) out[i] = static_cast<unsigned char>(name[i]);
}

SYSTEMTIME RuleDate(const PosixRule::Change& c) {
    SYSTEMTIME st{};
    st.wMonth = static_cast<WORD>(c.month);
    st.wDayOfWeek = static_cast<WORD>(c.weekday);
    st.wDay = static_cast<WORD>(c.week);
    st.wHour = static_cast<WORD>(c.seconds / 3600);
    st.wMinute = static_cast<WORD>(c.seconds / 60 % 60);
    st.wSecond = static_cast<WORD>(c.seconds % 60);
    return st;
}

// The wall-clock time of a change, on the clock that was running before it.
SYSTEMTIME AbsoluteDate(const Transition& t) {
    const time_t local = t.at + t.before.offset;
    struct tm tm {};
    gmtime_r(&local, &tm);
    return SYSTEMTIME{static_cast<WORD>(tm.tm_year + 1900), static_cast<WORD>(tm.tm_mon + 1), static_cast<WORD>(tm.tm_wday),
                      static_cast<WORD>(tm.tm_mday), static_cast<WORD>(tm.tm_hour), static_cast<WORD>(tm.tm_min),
                      static_cast<WORD>(tm.tm_sec), 0};
}

bool YearlyRuleFits(const PosixRule& r) {
    auto fits = [](const PosixRule::Change& c) {
        return c.kind == PosixRule::Kind::MonthWeekDay && c.seconds >= 0 && c.seconds < 86400;
    };
    return r.hasRule && fits(r.start) && fits(r.end);
}

DWORD NoDaylight(TIME_ZONE_INFORMATION* info, const State& now) {
    info->Bias = static_cast<LONG>(-now.offset / 60);
    CopyName(info->StandardName, now.name);
    CopyName(info->DaylightName, now.name);
    return TIME_ZONE_ID_UNKNOWN;
}

DWORD FromRule(TIME_ZONE_INFORMATION* info, const PosixRule& r, const State& now) {
    // Negative daylight saving (Ireland's winter) is described the other way
    // round: the larger offset is daylight time.
    const bool turned = r.daylightOffset < r.standardOffset;
    const int32_t standard = turned ? r.daylightOffset : r.standardOffset;
    const int32_t daylight = turned ? r.standardOffset : r.daylightOffset;
    info->Bias = -standard / 60;
    info->StandardBias = 0;
    info->DaylightBias = -(daylight - standard) / 60;
    CopyName(info->StandardName, turned ? r.daylightName : r.standardName);
    CopyName(info->DaylightName, turned ? r.standardName : r.daylightName);
    info->DaylightDate = RuleDate(turned ? r.end : r.start);
    info->StandardDate = RuleDate(turned ? r.start : r.end);
    return now.daylight != turned ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

DWORD FromTransitions(TIME_ZONE_INFORMATION* info, const std::vector<Transition>& changes, const State& now) {
    const Transition* into = nullptr;
    const Transition* out = nullptr;
    for (const auto& t : changes) {
        if (!into && t.after.daylight && !t.before.daylight) into = &t;
        if (!out && !t.after.daylight && t.before.daylight) out = &t;
    }
    if (!into || !out) return NoDaylight(info, now);
    info->Bias = static_cast<LONG>(-out->after.offset / 60);
    info->StandardBias = 0;
    info->DaylightBias = static_cast<LONG>(-(into->after.offset - out->after.offset) / 60);
    CopyName(info->StandardName, out->after.name);
    CopyName(info->DaylightName, into->after.name);
    info->DaylightDate = AbsoluteDate(*into);
    info->StandardDate = AbsoluteDate(*out);
    return now.daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

}  // namespace

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info) {
    if (!info) return TIME_ZONE_ID_INVALID;
    std::memset(info, 0, sizeof *info);
    // Before tzset: a zone the check refuses never reaches the C library.
    const CheckedZone zone = CheckZone();
    if (!zone.safe) return NoDaylight(info, {0, false, "UTC"});
    tzset();
    const time_t t = time(nullptr);
    const State now = StateAt(t);
    struct tm local {};
    localtime_r(&t, &local);
    const auto changes = TransitionsOfYear(local.tm_year + 1900);
    if (const auto& rule = zone.rule) {
        const long expected = now.daylight ? rule->daylightOffset : rule->standardOffset;
        const bool agrees = expected == now.offset && (rule->hasDaylight || !now.daylight);
        if (agrees && !rule->hasDaylight && changes.empty()) return NoDaylight(info, now);
        if (agrees && rule->hasDaylight && YearlyRuleFits(*rule)) return FromRule(info, *rule, now);
    }
    return FromTransitions(info, changes, now);
}

}  // namespace platform::timezone
