// Time zone rules: a POSIX TZ string parses to nothing or to fields inside
// their ranges, which written out as a rule again parse to the same fields;
// the footer of zone file bytes is one line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/timezone/timezone.h"

namespace z = platform::timezone;

namespace {

std::string Name(const std::string& name) {
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return "<" + name + ">";
    return name;
}

std::string Time(int32_t seconds) {
    char out[32];
    const int32_t a = std::abs(seconds);
    std::snprintf(out, sizeof out, "%s%d:%02d:%02d", seconds < 0 ? "-" : "", a / 3600, a / 60 % 60, a % 60);
    return out;
}

std::string Change(const z::PosixRule::Change& c) {
    using K = z::PosixRule::Kind;
    std::string out = c.kind == K::MonthWeekDay ? "M" + std::to_string(c.month) + "." + std::to_string(c.week) + "." +
                                                      std::to_string(c.weekday)
                      : c.kind == K::Julian1 ? "J" + std::to_string(c.day)
                                             : std::to_string(c.day);
    return out + "/" + Time(c.seconds);
}

void CheckChange(const z::PosixRule::Change& c) {
    using K = z::PosixRule::Kind;
    if (c.kind == K::MonthWeekDay)
        Require(c.month >= 1 && c.month <= 12 && c.week >= 1 && c.week <= 5 && c.weekday >= 0 && c.weekday <= 6,
                "month, week and weekday in range");
    else
        Require(c.day >= (c.kind == K::Julian1 ? 1 : 0) && c.day <= 365, "day in range");
    Require(std::abs(c.seconds) <= 167 * 3600 + 59 * 60 + 59, "change time in range");
}

bool SameChange(const z::PosixRule::Change& a, const z::PosixRule::Change& b) {
    return a.kind == b.kind && a.month == b.month && a.week == b.week && a.weekday == b.weekday && a.day == b.day &&
           a.seconds == b.seconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto footer = z::ZoneFileFooter(text)) {
        Require(footer->find('\n') == std::string::npos, "a footer is one line");
        z::ParsePosixRule(*footer);
    }
    const auto rule = z::ParsePosixRule(text);
    if (!rule) return 0;
    const int32_t longest = 24 * 3600 + 59 * 60 + 59;
    Require(std::abs(rule->standardOffset) <= longest && std::abs(rule->daylightOffset) <= longest, "offsets in range");
    Require(rule->standardName.size() >= 3 && (!rule->hasDaylight || rule->daylightName.size() >= 3), "names");
    Require(rule->hasDaylight || !rule->hasRule, "a rule needs daylight time");
    std::string again = Name(rule->standardName) + Time(-rule->standardOffset);
    if (rule->hasDaylight) again += Name(rule->daylightName) + Time(-rule->daylightOffset);
    if (rule->hasRule) {
        CheckChange(rule->start);
        CheckChange(rule->end);
        again += "," + Change(rule->start) + "," + Change(rule->end);
    }
    const auto reread = z::ParsePosixRule(again);
    Require(reread.has_value(), "a written rule parses");
    Require(reread->standardName == rule->standardName && reread->daylightName == rule->daylightName &&
                reread->standardOffset == rule->standardOffset && reread->daylightOffset == rule->daylightOffset &&
                reread->hasDaylight == rule->hasDaylight && reread->hasRule == rule->hasRule,
            "the same zone");
    if (rule->hasRule)
        Require(SameChange(reread->start, rule->start) && SameChange(reread->end, rule->end), "the same changes");
    return 0;
}
