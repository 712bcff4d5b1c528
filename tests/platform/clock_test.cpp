#include "platform/clock.h"

#include <time.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/scoped_env.h"

namespace qrlogo::platform {
namespace {

// Sets the time zone for one scope and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_zone(std::in_place, "TZ", zone) { tzset(); }
    ~ScopedTimeZone() {
        m_zone.reset();
        tzset();
    }

private:
    std::optional<test::ScopedEnv> m_zone;
};

std::int64_t WholeSeconds(std::chrono::system_clock::time_point time) {
    return std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
}

// Read just after the fine clock has passed into a new second, the count already shows it. The
// kernel's coarse clock (std::time) still shows the last second for up to a tick, a few
// milliseconds, so it fails here at almost every boundary.
TEST(UnixSecondsNow, CountsWholeSecondsSince1970FromTheFineClock) {
    using std::chrono::system_clock;
    for (int boundary = 0; boundary < 3; ++boundary) {
        const std::int64_t second = WholeSeconds(system_clock::now());
        std::this_thread::sleep_until(system_clock::time_point(std::chrono::seconds(second + 1)) -
                                      std::chrono::milliseconds(2));
        system_clock::time_point fine;
        do {
            fine = system_clock::now();
        } while (WholeSeconds(fine) == second);
        const std::int32_t now = UnixSecondsNow();
        const std::int64_t after = WholeSeconds(system_clock::now());
        EXPECT_GE(now, WholeSeconds(fine)) << "boundary " << boundary;
        EXPECT_LE(now, after) << "boundary " << boundary;
    }
}

TEST(ToLocalCalendarTime, AppliesTheZoneAndDaylightSaving) {
    struct Case {
        const char* name;
        const char* zone;
        std::int32_t seconds;
        LocalCalendarTime expected;
    };
    const Case cases[] = {
        {"epoch", "UTC0", 0, {1970, 1, 1, 0, 0, 0}},
        {"a second before the epoch", "UTC0", -1, {1969, 12, 31, 23, 59, 59}},
        {"earliest count",
         "UTC0",
         std::numeric_limits<std::int32_t>::min(),
         {1901, 12, 13, 20, 45, 52}},
        {"latest count", "UTC0", std::numeric_limits<std::int32_t>::max(), {2038, 1, 19, 3, 14, 7}},
        {"China, eight hours ahead", "CST-8", 1370891103, {2013, 6, 11, 3, 5, 3}},
        {"New York in summer", "EST5EDT,M3.2.0,M11.1.0", 1370952000, {2013, 6, 11, 8, 0, 0}},
        {"New York in winter", "EST5EDT,M3.2.0,M11.1.0", 1358251200, {2013, 1, 15, 7, 0, 0}},
    };
    for (const Case& c : cases) {
        const ScopedTimeZone zone(c.zone);
        const auto local = ToLocalCalendarTime(c.seconds);
        ASSERT_TRUE(local.has_value()) << "case: " << c.name;
        const auto& e = c.expected;
        EXPECT_EQ((std::array{local->year, local->month, local->day, local->hour, local->minute,
                              local->second}),
                  (std::array{e.year, e.month, e.day, e.hour, e.minute, e.second}))
            << "case: " << c.name;
    }
}

}  // namespace
}  // namespace qrlogo::platform
