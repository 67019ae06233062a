// POSIX TZ strings and the footer of TZif files, without the C library.
#include <cctype>

#include "platform/timezone/timezone.h"

namespace platform::timezone {
namespace {

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    bool AtEnd() const { return i_ == s_.size(); }
    char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++i_;
        return true;
    }

    // "CET" (three or more letters) or "<+0530>" (letters, digits, + and -).
    bool Name(std::string& out) {
        if (Take('<')) {
            const size_t start = i_;
            while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '+' || Peek() == '-')) ++i_;
            out = std::string(s_.substr(start, i_ - start));
            return out.size() >= 3 && Take('>');
        }
        const size_t start = i_;
        while (!AtEnd() && std::isalpha(static_cast<unsigned char>(Peek()))) ++i_;
        out = std::string(s_.substr(start, i_ - start));
        return out.size() >= 3;
    }

    bool Number(int& out, int maxDigits, int limit) {
        int digits = 0;
        out = 0;
        while (digits < maxDigits && std::isdigit(static_cast<unsigned char>(Peek()))) {
            out = out * 10 + (s_[i_++] - '0');
            ++digits;
        }
        return digits > 0 && out <= limit;
    }

    // [+-]hh[:mm[:ss]]; hours up to 24 for offsets, 167 for change times.
    bool Time(int32_t& seconds, int maxHours) {
        int sign = 1;
        if (Take('-')) sign = -1;
        else Take('+');
        int h = 0, m = 0, sec = 0;
        if (!Number(h, 3, maxHours)) return false;
        if (Take(':')) {
            if (!Number(m, 2, 59)) return false;
            if (Take(':') && !Number(sec, 2, 59)) return false;
        }
        seconds = sign * (h * 3600 + m * 60 + sec);
        return true;
    }

    bool Change(PosixRule::Change& c) {
        if (Take('M')) {
            c.kind = PosixRule::Kind::MonthWeekDay;
            if (!Number(c.month, 2, 12) || c.month < 1 || !Take('.') || !Number(c.week, 1, 5) || c.week < 1 ||
                !Take('.') || !Number(c.weekday, 1, 6))
                return false;
        } else if (Take('J')) {
            c.kind = PosixRule::Kind::Julian1;
            if (!Number(c.day, 3, 365) || c.day < 1) return false;
        } else {
            c.kind = PosixRule::Kind::Julian0;
            if (!Number(c.day, 3, 365)) return false;
        }
        c.seconds = 7200;
        return !Take('/') || Time(c.seconds, 167);
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

// What [+-]hh[:mm[:ss]] with hours up to 24 can say.
constexpr int32_t kLongestOffset = 24 * 3600 + 59 * 60 + 59;

std::optional<PosixRule> ParsePosixRule(std::string_view text) {
    Reader r(text);
    PosixRule rule;
    int32_t west = 0;
    if (!r.Name(rule.standardName) || !r.Time(west, 24)) return std::nullopt;
    rule.standardOffset = -west;
    if (r.AtEnd()) return rule;
    if (!r.Name(rule.daylightName)) return std::nullopt;
    rule.hasDaylight = true;
    rule.daylightOffset = rule.standardOffset + 3600;
    if (r.Peek() != ',' && !r.AtEnd()) {
        if (!r.Time(west, 24)) return std::nullopt;
        rule.daylightOffset = -west;
    } else if (rule.daylightOffset > kLongestOffset) {
        return std::nullopt;  // an hour ahead of +24:59:59 is no offset a rule can hold
    }
    if (r.Take(',')) {
        if (!r.Change(rule.start) || !r.Take(',') || !r.Change(rule.end)) return std::nullopt;
        rule.hasRule = true;
    }
    if (!r.AtEnd()) return std::nullopt;
    return rule;
}

std::optional<std::string> ZoneFileFooter(std::string_view bytes) {
    if (bytes.size() < 46 || bytes.substr(0, 4) != "TZif" || bytes[4] < '2' || bytes.back() != '\n')
        return std::nullopt;
    const size_t open = bytes.rfind('\n', bytes.size() - 2);
    if (open == std::string_view::npos) return std::nullopt;
    return std::string(bytes.substr(open + 1, bytes.size() - open - 2));
}

}  // namespace platform::timezone
