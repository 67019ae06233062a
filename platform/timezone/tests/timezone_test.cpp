// The time zone against `date` and `zdump` for zones of every kind: no
// daylight saving, half-hour offsets, half-hour daylight saving, negative
// daylight saving, changes at -1 h, and explicit yearly transitions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/timezone/timezone.h"
#include "rbtest/run_command.h"

namespace {

namespace z = platform::timezone;

std::string Narrow(const char16_t* s) {
    std::string out;
    for (; *s; ++s) out += static_cast<char>(*s);
    return out;
}

// A change as zdump lists it: the wall-clock time on the old clock, and the
// offset after it.
struct Change {
    struct tm local;
    long newOffset;
};

std::vector<Change> ZdumpChanges(const std::string& zone, int year) {
    std::istringstream in(
        rbtest::CommandOutput("zdump -v -c " + std::to_string(year) + "," + std::to_string(year + 1) + " " + zone));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("isdst=") != std::string::npos) lines.push_back(line);
    std::vector<Change> out;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        struct tm before {};
        const std::string local = lines[i].substr(lines[i].find(" = ") + 3);
        if (!strptime(local.c_str(), "%a %b %d %H:%M:%S %Y", &before)) continue;
        time_t t = timegm(&before) + 1;
        Change c{};
        gmtime_r(&t, &c.local);
        c.newOffset = std::stol(lines[i + 1].substr(lines[i + 1].find("gmtoff=") + 7));
        out.push_back(c);
    }
    return out;
}

// A Windows date for `year`: absolute, or the rule's weekday in its week.
struct tm Resolve(const z::SYSTEMTIME& st, int year) {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    if (st.wYear != 0) {
        tm.tm_mday = st.wDay;
        return tm;
    }
    tm.tm_mday = 1;
    time_t first = timegm(&tm);
    struct tm f {};
    gmtime_r(&first, &f);
    int day = 1 + (st.wDayOfWeek - f.tm_wday + 7) % 7 + 7 * (st.wDay - 1);
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    while (day > kDays[tm.tm_mon] + (tm.tm_mon == 1 && leap)) day -= 7;
    tm.tm_mday = day;
    return tm;
}

bool Listed(const std::vector<Change>& changes, const struct tm& when, long newOffset) {
    for (const auto& c : changes)
        if (c.newOffset == newOffset && c.local.tm_mon == when.tm_mon && c.local.tm_mday == when.tm_mday &&
            c.local.tm_hour == when.tm_hour && c.local.tm_min == when.tm_min)
            return true;
    return false;
}

struct Zone {
    const char* name;
    bool yearlyRule;   // daylight saving described by one yearly rule
    bool hasDaylight;  // any daylight saving this year
    int bias;          // standard bias in minutes
};

const Zone kZones[] = {
    {"UTC", false, false, 0},
    {"Europe/Berlin", true, true, -60},
    {"Asia/Kolkata", false, false, -330},
    {"America/St_Johns", true, true, 210},
    {"Australia/Lord_Howe", true, true, -630},
    {"Europe/Dublin", true, true, 0},
    {"America/Nuuk", false, true, 120},
};

class TimeZone : public ::testing::TestWithParam<Zone> {
protected:
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};

TEST_P(TimeZone, AgreesWithDateAndZdump) {
    const Zone zone = GetParam();
    setenv("TZ", zone.name, 1);
    z::TIME_ZONE_INFORMATION info{};
    const z::DWORD result = z::GetTimeZoneInformation(&info);
    const bool daylightNow = result == z::TIME_ZONE_ID_DAYLIGHT;
    // The offset and name in force now, as date(1) shows them.
    const long offset = -(info.Bias + (daylightNow ? info.DaylightBias : info.StandardBias)) * 60;
    std::istringstream date(rbtest::CommandOutput(std::string("TZ=") + zone.name + " date '+%z %Z'"));
    std::string numeric, abbreviation;
    date >> numeric >> abbreviation;
    const long dateOffset = (numeric[0] == '-' ? -1 : 1) * (std::stol(numeric.substr(1, 2)) * 3600 + std::stol(numeric.substr(3, 2)) * 60);
    EXPECT_EQ(offset, dateOffset);
    EXPECT_EQ(Narrow(daylightNow ? info.DaylightName : info.StandardName), abbreviation);
    EXPECT_EQ(info.Bias, zone.bias);
    EXPECT_EQ(result != z::TIME_ZONE_ID_UNKNOWN, zone.hasDaylight);
    if (!zone.hasDaylight) return;
    EXPECT_EQ(info.DaylightDate.wYear == 0, zone.yearlyRule);
    // Both changes of this year are where zdump has them.
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    const auto changes = ZdumpChanges(zone.name, year);
    EXPECT_TRUE(Listed(changes, Resolve(info.DaylightDate, year), -(info.Bias + info.DaylightBias) * 60L));
    EXPECT_TRUE(Listed(changes, Resolve(info.StandardDate, year), -info.Bias * 60L));
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeZone, ::testing::ValuesIn(kZones), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(TimeZoneRules, HalfHourAndNegativeDaylightAreDescribedAsWindowsDoes) {
    z::TIME_ZONE_INFORMATION info{};
    setenv("TZ", "Australia/Lord_Howe", 1);
    z::GetTimeZoneInformation(&info);
    EXPECT_EQ(info.DaylightBias, -30);
    EXPECT_EQ(info.DaylightDate.wMonth, 10);
    EXPECT_EQ(info.StandardDate.wMonth, 4);
    setenv("TZ", "Europe/Dublin", 1);
    z::GetTimeZoneInformation(&info);
    // Ireland's winter time is the standard time, summer time the daylight time.
    EXPECT_EQ(Narrow(info.StandardName), "GMT");
    EXPECT_EQ(Narrow(info.DaylightName), "IST");
    EXPECT_EQ(info.DaylightBias, -60);
    EXPECT_EQ(info.DaylightDate.wMonth, 3);
    EXPECT_EQ(info.DaylightDate.wHour, 1);
    EXPECT_EQ(info.StandardDate.wMonth, 10);
    EXPECT_EQ(info.StandardDate.wHour, 2);
    unsetenv("TZ");
}

TEST(TimeZoneRules, ExplicitTransitionsThisYearWinOverAFooterWithoutDaylight) {
    setenv("TZ", "Africa/Casablanca", 1);
    z::TIME_ZONE_INFORMATION info{};
    const z::DWORD result = z::GetTimeZoneInformation(&info);
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    const auto changes = ZdumpChanges("Africa/Casablanca", year);
    if (changes.empty()) {
        EXPECT_EQ(result, z::TIME_ZONE_ID_UNKNOWN);
    } else {
        EXPECT_NE(result, z::TIME_ZONE_ID_UNKNOWN);
        EXPECT_EQ(info.DaylightDate.wYear, year);
        EXPECT_TRUE(Listed(changes, Resolve(info.DaylightDate, year), -(info.Bias + info.DaylightBias) * 60L));
        EXPECT_TRUE(Listed(changes, Resolve(info.StandardDate, year), -info.Bias * 60L));
    }
    unsetenv("TZ");
}

TEST(TimeZoneRules, PosixStrings) {
    struct Case {
        const char* text;
        bool ok;
        int32_t standard, daylight;
        bool rule;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", true, 3600, 7200, true},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", true, 37800, 39600, true},
        {"NST3:30NDT,M3.2.0,M11.1.0", true, -12600, -9000, true},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", true, -7200, -3600, true},
        {"EST5EDT", true, -18000, -14400, false},
        {"UTC0", true, 0, 0, false},
        {"IST-5:30", true, 19800, 0, false},
        {"XYZ", false, 0, 0, false},
        {"AB1", false, 0, 0, false},
        {"CET-1CEST,M13.5.0,M10.5.0", false, 0, 0, false},
        {"CET-1CEST,M3.5.0", false, 0, 0, false},
        {"CET-1CEST,J60/2,300", true, 3600, 7200, true},
        {"<+01>-1 trailing", false, 0, 0, false},
        {"<+24>-24<+25>", false, 0, 0, false},  // daylight an hour past what an offset can say
        {"<+24>-24<+23>-23", true, 86400, 82800, false},
    };
    for (const auto& c : cases) {
        const auto r = z::ParsePosixRule(c.text);
        ASSERT_EQ(r.has_value(), c.ok) << c.text;
        if (!r) continue;
        EXPECT_EQ(r->standardOffset, c.standard) << c.text;
        if (r->hasDaylight) {
            EXPECT_EQ(r->daylightOffset, c.daylight) << c.text;
        }
        EXPECT_EQ(r->hasRule, c.rule) << c.text;
    }
    EXPECT_EQ(z::ZoneFileFooter(std::string("TZif2") + std::string(41, '\0') + "\nCET-1CEST,M3.5.0,M10.5.0/3\n"),
              "CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_FALSE(z::ZoneFileFooter("TZif\0short").has_value());
}

TEST(TimeZoneRules, ATzNamingAPipeIsNotReadAsAZoneFile) {
    // The pipe stays open for writing in the child itself, so reading it to
    // its end would never return: the alarm ends such a child.
    char folder[] = "/tmp/rbtzXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string pipe = std::string(folder) + "/zone";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        const int fd = open(pipe.c_str(), O_RDWR);
        const std::string junk(64, 'x');
        if (fd < 0 || write(fd, junk.data(), junk.size()) != static_cast<ssize_t>(junk.size())) _exit(2);
        setenv("TZ", pipe.c_str(), 1);
        z::TIME_ZONE_INFORMATION info{};
        _exit(z::GetTimeZoneInformation(&info) == z::TIME_ZONE_ID_UNKNOWN && info.Bias == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    unlink(pipe.c_str());
    rmdir(folder);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Every file the C library may open for a zone (the TZ file, the
// TZDIR/Universal of an empty TZ, the TZDIR/posixrules of a rule without
// dates) made a pipe nobody writes to or another thing no zone file is:
// opening or reading it would never return. Each case runs in a child of its
// own with an alarm, so a hang fails the case instead of the run.
TEST(TimeZoneRules, ZoneFilesThatAreNoRegularFilesAreRefusedAsUtcWithoutBlocking) {
    char tmpl[] = "/tmp/rbtzXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    for (const char* name : {"pipe", "Universal", "posixrules"}) ASSERT_EQ(mkfifo((dir + "/" + name).c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0700), 0);
    const std::string copy = dir + "/Kolkata";
    ASSERT_EQ(std::system(("cp /usr/share/zoneinfo/Asia/Kolkata " + copy).c_str()), 0);
    struct Case {
        std::string tz;
        const char* tzdir;  // null: the system's zone folder
        int bias;           // what a sane zone gives; refused ones give UTC
        bool refused;
    } cases[] = {
        {dir + "/pipe", nullptr, 0, true},
        {":" + dir + "/pipe", nullptr, 0, true},
        {"pipe", dir.c_str(), 0, true},
        {"", dir.c_str(), 0, true},               // the empty TZ reads TZDIR/Universal
        {"EST5EDT", dir.c_str(), 0, true},        // daylight without dates reads TZDIR/posixrules
        {"/dev/zero", nullptr, 0, true},
        {dir + "/folder", nullptr, 0, true},
        {"no rule at all!", nullptr, 0, true},
        {"IST-5:30", dir.c_str(), -330, false},   // a whole rule needs no posixrules
        {copy, dir.c_str(), -330, false},
        {"Kolkata", dir.c_str(), -330, false},
    };
    std::vector<pid_t> children;
    for (const Case& c : cases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(10);
            setenv("TZ", c.tz.c_str(), 1);
            if (c.tzdir) setenv("TZDIR", c.tzdir, 1);
            z::TIME_ZONE_INFORMATION info{};
            const z::DWORD result = z::GetTimeZoneInformation(&info);
            const bool utcNamed = Narrow(info.StandardName) == "UTC" && Narrow(info.DaylightName) == "UTC";
            _exit(result == z::TIME_ZONE_ID_UNKNOWN && info.Bias == c.bias && utcNamed == c.refused ? 0 : 1);
        }
        children.push_back(child);
    }
    for (size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        if (WIFSIGNALED(status)) ADD_FAILURE() << "TZ=\"" << cases[i].tz << "\" hung (signal " << WTERMSIG(status) << ")";
        else EXPECT_EQ(WEXITSTATUS(status), 0) << "TZ=\"" << cases[i].tz << "\"";
    }
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
