/*
 * Tests the day-count dates of capture/date_time.h. A value counts whole days from midnight of
 * 1899-12-30 and keeps the time of day as its fraction. The tests cover text output in GBK with
 * trailing zero time units dropped, conversion from a local calendar time, and reading the local
 * clock to the whole second. Expected texts are written here in UTF-8 and passed through Gbk
 * before comparing.
 */
#include "capture/date_time.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "tests/support/scoped_env.h"

namespace qrlogo {
namespace {

// One second as a fraction of a day.
constexpr double kSecond = 1.0 / 86400;

// Days of the date at midnight, as written in the cases below.
constexpr double k20130611 = 41436;
// 203 days after k20130611: the 19 days left in June, then July through December
// (31+31+30+31+30+31).
constexpr double k20131231 = 41639;

std::string Gbk(std::string_view utf8) { return platform::Utf8ToCodePage(utf8); }

// Builds a day value from a date and a time of day. For example, At(k20130611, 3, 5, 3) adds 11103
// seconds, giving 41436 + 11103/86400 ≈ 41436.1285.
double At(double day, int hour, int minute, double second) {
    return day + (hour * 3600 + minute * 60 + second) * kSecond;
}

TEST(DateTimeToText, WritesTheDateAndTheShortenedTimeOfDay) {
    struct Case {
        const char* name;
        double days;
        const char* expected;  // UTF-8 here; the text itself is GBK
    };
    // Trailing zero units are left out (15:30:00 ends at 分), but a zero inside is kept (15:00:07
    // keeps 0分). The value is rounded to the nearest second first, so 23:59:59.6 becomes the next
    // midnight. Out-of-range values are held at 100-01-01 or 9999-12-31, and NaN reads as day 0.
    // For negative values the fraction still counts forward from the start of the day, so -1.25 is
    // 6:00 on 1899-12-29.
    const Case cases[] = {
        {"all fields", At(k20130611, 3, 5, 3), "2013年6月11日3时5分3秒"},
        {"no seconds", At(k20130611, 15, 30, 0), "2013年6月11日15时30分"},
        {"whole hour", At(k20130611, 15, 0, 0), "2013年6月11日15时"},
        {"midnight", k20130611, "2013年6月11日"},
        {"seconds only", At(k20130611, 0, 0, 7), "2013年6月11日0时0分7秒"},
        {"minutes only", At(k20130611, 0, 7, 0), "2013年6月11日0时7分"},
        {"zero minute inside", At(k20130611, 15, 0, 7), "2013年6月11日15时0分7秒"},
        {"longest text", At(k20131231, 23, 59, 59), "2013年12月31日23时59分59秒"},
        {"below half a second rounds down", At(k20131231, 23, 59, 59.4),
         "2013年12月31日23时59分59秒"},
        {"half a second and more rounds up", At(k20131231, 23, 59, 59.6), "2014年1月1日"},
        {"day 0", 0.0, "1899年12月30日"},
        {"noon of day 0", 0.5, "1899年12月30日12时"},
        {"one day back", -1.0, "1899年12月29日"},
        {"back a day, forward a quarter", -1.25, "1899年12月29日6时"},
        {"negative value rounds away from zero", -1.25 - 0.6 * kSecond, "1899年12月29日6时0分1秒"},
        {"1900 has no 29 February", 60.0, "1900年2月28日"},
        {"day after 28 February 1900", 61.0, "1900年3月1日"},
        {"2000 has 29 February", 36585.0, "2000年2月29日"},
        {"earliest", -657434.0, "100年1月1日"},
        {"below the earliest is held", -657434.5, "100年1月1日"},
        {"far below", -1e300, "100年1月1日"},
        {"latest", 2958465.0, "9999年12月31日"},
        {"above the latest is held", 2958465.75, "9999年12月31日"},
        {"infinity", std::numeric_limits<double>::infinity(), "9999年12月31日"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "1899年12月30日"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(OleDateToText({c.days}).View()), Gbk(c.expected))
            << "case: " << c.name;
    }
}

TEST(DateTimeToText, UnitsAreGbkBytesAndTheLongestIs26) {
    // Each unit character takes two GBK bytes. The longest text is 4+2 for the year plus 2+2 for
    // each of the five other fields, which is 26.
    const std::string text(OleDateToText({At(k20131231, 23, 59, 59)}).View());
    EXPECT_EQ(text,
              "2013\xC4\xEA"
              "12\xD4\xC2"
              "31\xC8\xD5"
              "23\xCA\xB1"
              "59\xB7\xD6"
              "59\xC3\xEB");
    EXPECT_EQ(text.size(), 26u);
}

// These rows repeat values from the text table in reverse. The 1e-9 tolerance allows for rounding
// in the fraction of a day.
TEST(DateTimeFromCalendar, CountsDaysFrom18991230) {
    struct Case {
        platform::LocalCalendarTime time;
        double days;
    };
    const Case cases[] = {
        {{2013, 6, 11, 3, 5, 3}, At(k20130611, 3, 5, 3)},
        {{1899, 12, 30, 12, 0, 0}, 0.5},
        {{1899, 12, 29, 6, 0, 0}, -1.25},
        {{1900, 3, 1, 0, 0, 0}, 61.0},
        {{100, 1, 1, 0, 0, 0}, -657434.0},
        {{9999, 12, 31, 0, 0, 0}, 2958465.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(OleDateFromCalendar(c.time).days, c.days, 1e-9)
            << "case: " << c.time.year << "-" << c.time.month << "-" << c.time.day;
    }
}

// In the POSIX TZ form, "CST-8" means local time is UTC plus eight hours.
TEST(CurrentDateTime, IsTheLocalClockToTheWholeSecond) {
    // Eight hours ahead of UTC with no daylight saving, so local time is the system clock plus
    // eight hours: day 25569 is 1970-01-01.
    const test::ScopedEnv zone("TZ", "CST-8");
    // tzset makes the C library reread TZ, which the scoped variable has just changed.
    tzset();
    constexpr std::int64_t kAhead = 8 * 3600;
    // The clock is read before and after CurrentOleDate. If a second boundary falls between the
    // two reads, the expected whole second is unknown, so the attempt is repeated, at most five
    // times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto before =
            std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        const OleDate now = CurrentOleDate();
        if (std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) != before) {
            continue;  // a second boundary passed
        }
        const std::int64_t localSeconds = before.time_since_epoch().count() + kAhead;
        // For example, at epoch second 0 the local time is 28800 seconds, giving 25569 +
        // 28800/86400 ≈ 25569.3333.
        const double expected = 25569 + static_cast<double>(localSeconds) / 86400;
        EXPECT_NEAR(now.days, expected, 0.001 * kSecond);
        return;
    }
    FAIL() << "the clock never stayed within one second";
}

}  // namespace
}  // namespace qrlogo
