// Date (REALbasic's: settable fields, TotalSeconds from 1904) and DateTime
// (Xojo's: fixed once made, SecondsFrom1970), both in the local time zone.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "builtin_classes.h"

namespace rbhost {
namespace {

// Seconds from 1904-01-01 to 1970-01-01.
constexpr double kFrom1904 = 2082844800.0;

struct DateState : BuiltinState {
    double seconds = 0;  // since 1970, UTC
};

Runtime& RT() { return Runtime::current(); }

DateState& StateOf(const Value& self) {
    auto* st = BuiltinOf<DateState>(self.object());
    if (!st) RT().raise("NilObjectException", "not a Date");
    return *st;
}

// Years 1 to 9999.
constexpr double kFirst = -62135596800.0, kLast = 253402300799.0;

std::tm Fields(double seconds) {
    if (!(seconds >= kFirst && seconds <= kLast))
        RT().raise("OutOfBoundsException", "the date is outside the years 1 to 9999");
    std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// The local time of the fields given (out-of-range ones carry over: day 32 is the 1st of the next month).
double FromFields(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(y - 1900);
    tm.tm_mon = static_cast<int>(mo - 1);
    tm.tm_mday = static_cast<int>(d);
    tm.tm_hour = static_cast<int>(h);
    tm.tm_min = static_cast<int>(mi);
    tm.tm_sec = static_cast<int>(s);
    tm.tm_isdst = -1;
    if (y < 1 || y > 9999 || mo < -120000 || mo > 120000 || d < -4000000 || d > 4000000 || h < -100000000 || h > 100000000 ||
        mi < -1000000000 || mi > 1000000000 || s < -2000000000 || s > 2000000000)
        RT().raise("OutOfBoundsException", "the date is outside the years 1 to 9999");
    return static_cast<double>(std::mktime(&tm));
}

std::string Text(const char* fmt, double seconds) {
    std::tm tm = Fields(seconds);
    char buf[64];
    std::strftime(buf, sizeof buf, fmt, &tm);
    return buf;
}

double GmtOffset(double seconds) { return static_cast<double>(Fields(seconds).tm_gmtoff); }

// yyyy-mm-dd [hh:mm[:ss]]
double ParseSQL(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    if (n < 3) RT().raise("UnsupportedFormatException", "expected a date as YYYY-MM-DD [HH:MM:SS], found \"" + text + "\"");
    return FromFields(y, mo, d, h, mi, s);
}

using Getter = int (*)(const std::tm&);

void AddField(ClassInfo* cls, const char* name, Getter get, int which, bool settable) {
    auto read = [get](const Value& self) { return Value::Integer(get(Fields(StateOf(self).seconds))); };
    if (!settable) {
        AddBuiltinProperty(cls, std::string(name) + " as Integer", read);
        return;
    }
    AddBuiltinProperty(cls, std::string(name) + " as Integer", read, [which](const Value& self, Value v) {
        DateState& st = StateOf(self);
        std::tm tm = Fields(st.seconds);
        int64_t f[6] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
        f[which] = v.asInt64();
        st.seconds = FromFields(f[0], f[1], f[2], f[3], f[4], f[5]);
    });
}

void AddCommon(ClassInfo* cls, bool settable) {
    AddField(cls, "Year", [](const std::tm& t) { return t.tm_year + 1900; }, 0, settable);
    AddField(cls, "Month", [](const std::tm& t) { return t.tm_mon + 1; }, 1, settable);
    AddField(cls, "Day", [](const std::tm& t) { return t.tm_mday; }, 2, settable);
    AddField(cls, "Hour", [](const std::tm& t) { return t.tm_hour; }, 3, settable);
    AddField(cls, "Minute", [](const std::tm& t) { return t.tm_min; }, 4, settable);
    AddField(cls, "Second", [](const std::tm& t) { return t.tm_sec; }, 5, settable);
    AddField(cls, "DayOfWeek", [](const std::tm& t) { return t.tm_wday + 1; }, 0, false);  // 1 is Sunday
    AddField(cls, "DayOfYear", [](const std::tm& t) { return t.tm_yday + 1; }, 0, false);
    AddBuiltinProperty(cls, "SQLDate as String", [](const Value& self) { return Value::Text(Text("%Y-%m-%d", StateOf(self).seconds)); },
                       settable ? [](const Value& self, Value v) { StateOf(self).seconds = ParseSQL(std::string(v.bytes())); }
                                : std::function<void(const Value&, Value)>());
    AddBuiltinProperty(cls, "SQLDateTime as String",
                       [](const Value& self) { return Value::Text(Text("%Y-%m-%d %H:%M:%S", StateOf(self).seconds)); },
                       settable ? [](const Value& self, Value v) { StateOf(self).seconds = ParseSQL(std::string(v.bytes())); }
                                : std::function<void(const Value&, Value)>());
    AddBuiltinProperty(cls, "ShortDate as String", [](const Value& self) { return Value::Text(Text("%m/%d/%Y", StateOf(self).seconds)); });
    AddBuiltinProperty(cls, "LongDate as String", [](const Value& self) { return Value::Text(Text("%A, %B %d, %Y", StateOf(self).seconds)); });
    AddBuiltinProperty(cls, "ShortTime as String", [](const Value& self) { return Value::Text(Text("%H:%M", StateOf(self).seconds)); });
    AddBuiltinProperty(cls, "LongTime as String", [](const Value& self) { return Value::Text(Text("%H:%M:%S", StateOf(self).seconds)); });
    AddBuiltinProperty(cls, "GMTOffset as Double", [](const Value& self) { return Value::Double(GmtOffset(StateOf(self).seconds) / 3600); });
}

Value Now(const char* cls) {
    Value d = RT().newObject(cls);
    std::timespec ts{};
    std::timespec_get(&ts, TIME_UTC);
    StateOf(d).seconds = static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
    return d;
}

void AddConstructors(ClassInfo* cls, const std::string& self) {
    AddBuiltinMethod(cls, "Constructor()", [](const Value& me, std::vector<Value>&) {
        std::timespec ts{};
        std::timespec_get(&ts, TIME_UTC);
        StateOf(me).seconds = static_cast<double>(ts.tv_sec);
        return Value();
    });
    AddBuiltinMethod(cls, "Constructor(year as Integer, month as Integer, day as Integer, hour as Integer = 0, minute as Integer = 0, second as Integer = 0)",
                     [](const Value& me, std::vector<Value>& a) {
                         int64_t f[6] = {0, 1, 1, 0, 0, 0};
                         for (size_t i = 0; i < a.size() && i < 6; ++i) f[i] = a[i].asInt64();
                         StateOf(me).seconds = FromFields(f[0], f[1], f[2], f[3], f[4], f[5]);
                         return Value();
                     });
    AddBuiltinMethod(cls, "Constructor(other as " + self + ")", [](const Value& me, std::vector<Value>& a) {
        StateOf(me).seconds = StateOf(a[0]).seconds;
        return Value();
    });
}

}  // namespace

void RegisterDateClasses(Runtime& rt) {
    Runtime::Impl& impl = rt.impl();
    auto init = [](HostObjectRecord* o) { o->builtin = std::make_unique<DateState>(); };

    ClassInfo* date = NewBuiltinClass(impl, "Date", "Object");
    date->initBuiltin = init;
    AddConstructors(date, "Date");
    AddCommon(date, true);
    AddBuiltinProperty(
        date, "TotalSeconds as Double",
        [](const Value& self) {
            double s = StateOf(self).seconds;
            return Value::Double(s + GmtOffset(s) + kFrom1904);
        },
        [](const Value& self, Value v) {
            // Local seconds from 1904: the offset of the moment they name.
            double local = v.asDouble() - kFrom1904;
            double utc = local - GmtOffset(local);
            StateOf(self).seconds = local - GmtOffset(utc);
        });

    ClassInfo* dt = NewBuiltinClass(impl, "DateTime", "Object");
    dt->initBuiltin = init;
    AddConstructors(dt, "DateTime");
    AddBuiltinMethod(dt, "Constructor(secondsFrom1970 as Double)", [](const Value& me, std::vector<Value>& a) {
        StateOf(me).seconds = a[0].asDouble();
        return Value();
    });
    AddCommon(dt, false);
    AddSharedMethod(dt, "Now() as DateTime", [](const Value&, std::vector<Value>&) { return Now("DateTime"); });
    AddBuiltinProperty(dt, "SecondsFrom1970 as Double", [](const Value& self) { return Value::Double(StateOf(self).seconds); });
    AddBuiltinMethod(dt, "ToString() as String", [](const Value& self, std::vector<Value>&) {
        return Value::Text(Text("%Y-%m-%d %H:%M:%S", StateOf(self).seconds));
    });
    AddBuiltinMethod(dt, "AddInterval(years as Integer, months as Integer = 0, days as Integer = 0, hours as Integer = 0, minutes as Integer = 0, seconds as Integer = 0) as DateTime",
                     [](const Value& self, std::vector<Value>& a) {
                         std::tm tm = Fields(StateOf(self).seconds);
                         int64_t add[6] = {0, 0, 0, 0, 0, 0};
                         for (size_t i = 0; i < a.size() && i < 6; ++i) add[i] = a[i].asInt64();
                         Value r = RT().newObject("DateTime");
                         StateOf(r).seconds = FromFields(tm.tm_year + 1900 + add[0], tm.tm_mon + 1 + add[1], tm.tm_mday + add[2],
                                                         tm.tm_hour + add[3], tm.tm_min + add[4], tm.tm_sec + add[5]);
                         return r;
                     });
    AddBuiltinGlobal(impl, "Now() as Date", [](const Value&, std::vector<Value>&) { return Now("Date"); });
}

}  // namespace rbhost
