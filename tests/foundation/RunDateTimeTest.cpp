/*
 * Checks how run dates and times become text, how a time stamp is split into the two records, and
 * how the records are encoded as a day number. Date text depends on the global DateTimeStyle, so
 * the fixture puts it back to 0 after each test. Time stamps are read in the local time zone, so
 * those checks run inside WithTimeZone, which swaps TZ and then restores it. Encoding is covered
 * in two halves: valid records against exact day counts, invalid ones against EConvertError.
 */
#include "model/base/RunDateTime.h"

#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

class RunDateTimeTest : public ::testing::Test {
protected:
    // DateTimeStyle is global; without this reset a style left by one test would change the text
    // expected by the next.
    void TearDown() override { DateTimeStyle = 0; }
};

TEST_F(RunDateTimeTest, DateFollowsDateTimeStyle)
{
    struct Case {
        St_RunDate date;
        uint8_t style;
        std::string text;
    };
    // Style 0 puts the month first, 1 the day, 2 the year, and other values such as 5 and 255 act
    // as 0. The year is not padded, and a zero day or month gives an empty text. Too large values
    // are printed as they are, as in 99/200/2004.
    const Case cases[] = {
        {{7, 3, 2004}, 0, "03/07/2004"}, {{7, 3, 2004}, 1, "07/03/2004"}, {{7, 3, 2004}, 2, "2004/03/07"},
        {{7, 3, 2004}, 5, "03/07/2004"}, {{7, 3, 2004}, 255, "03/07/2004"},
        {{31, 12, 5}, 0, "12/31/5"},     {{31, 12, 5}, 2, "5/12/31"},      {{1, 1, 65535}, 1, "01/01/65535"},
        {{0, 3, 2004}, 0, ""},           {{7, 0, 2004}, 2, ""},            {{0, 0, 0}, 1, ""},
        {{200, 99, 2004}, 0, "99/200/2004"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + " style " + std::to_string(c.style));
        DateTimeStyle = c.style;
        EXPECT_EQ(FormatRunDate(c.date), c.text);
    }
}

TEST_F(RunDateTimeTest, TimeShowsNoHundredths)
{
    struct Case {
        St_RunTime time;
        std::string text;
    };
    // The fields run from hundredths up to hours, so {99, 3, 5, 9} is 09:05:03. Out-of-range
    // values are printed, not refused.
    const Case cases[] = {{{99, 3, 5, 9}, "09:05:03"}, {{0, 0, 0, 0}, "00:00:00"}, {{0, 59, 59, 23}, "23:59:59"},
                          {{0, 255, 255, 255}, "255:255:255"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatRunTime(c.time), c.text);
}

// Runs the body with the local time zone set to tz.
template <class F>
void WithTimeZone(const char *tz, F body)
{
    const char *old = std::getenv("TZ");
    // The text is copied because the pointer from getenv may no longer hold the old value once
    // setenv has run.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", tz, 1);
    tzset();
    body();
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(RunDateTimeTest, TimeStamps)
{
    WithTimeZone("UTC0", [] {
        St_RunDate date;
        St_RunTime time;
        // A time stamp holds whole seconds, so SplitTimeStamp must leave this 42 alone.
        time.Hundredths = 42;
        SplitTimeStamp(1078661103, date, time); // 2004-03-07 12:05:03 UTC
        EXPECT_EQ(date.Year, 2004);
        EXPECT_EQ(date.Month, 3);
        EXPECT_EQ(date.Day, 7);
        EXPECT_EQ(FormatRunTime(time), "12:05:03");
        EXPECT_EQ(time.Hundredths, 42);
        EXPECT_EQ(FormatTimeStamp(1078661103), "03/07/2004 - 12:05:03");
        DateTimeStyle = 2;
        EXPECT_EQ(FormatTimeStamp(0), "1970/01/01 - 00:00:00");

        // Beyond what the records hold: both are left unchanged.
        St_RunDate untouched{1, 2, 3};
        St_RunTime untouchedTime{4, 5, 6, 7};
        SplitTimeStamp(INT64_MAX, untouched, untouchedTime);
        // This many seconds is about 70,145 years, which lands past year 72,000. The cast keeps
        // the product from overflowing int.
        SplitTimeStamp(int64_t(70000) * 366 * 86400, untouched, untouchedTime);
        EXPECT_EQ(untouched.Day, 1);
        EXPECT_EQ(untouched.Year, 3);
        EXPECT_EQ(untouchedTime.Hour, 7);
        EXPECT_EQ(FormatTimeStamp(INT64_MAX), " - 00:00:00");
    });
    // EST5 is five hours behind UTC, so 12:05:03 becomes 07:05:03 on the same day.
    WithTimeZone("EST5", [] {
        St_RunDate date;
        St_RunTime time;
        SplitTimeStamp(1078661103, date, time);
        EXPECT_EQ(date.Day, 7);
        EXPECT_EQ(time.Hour, 7);
    });
}

TEST_F(RunDateTimeTest, EncodeRunDateTime)
{
    struct Case {
        St_RunDate date;
        St_RunTime time;
        double value;
    };
    // Day zero is 30 December 1899 and the time is the fraction of a day: 06:00 on day 2 gives
    // 2.25, its 99 hundredths dropped. Before day zero the fraction is subtracted, so noon on day
    // -1 is -1.5 and not -0.5.
    const Case cases[] = {
        {{30, 12, 1899}, {0, 0, 0, 0}, 0.0},
        {{31, 12, 1899}, {0, 0, 0, 12}, 1.5},
        {{1, 1, 1900}, {99, 0, 0, 6}, 2.25},
        {{7, 3, 2004}, {0, 3, 5, 9}, 38053.0 + (9 * 3600 + 5 * 60 + 3) / 86400.0},
        {{29, 2, 2000}, {0, 0, 0, 0}, 36585.0},
        {{29, 12, 1899}, {0, 0, 0, 12}, -1.5},
        {{1, 1, 1}, {0, 0, 0, 0}, -693593.0},
        {{31, 12, 9999}, {0, 59, 59, 23}, 2958465.0 + 86399 / 86400.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.date.Day) << "/" << int(c.date.Month) << "/" << c.date.Year);
        EXPECT_DOUBLE_EQ(EncodeRunDateTime(c.date, c.time), c.value);
    }
}

TEST_F(RunDateTimeTest, EncodeRunDateTimeRejectsInvalidRecords)
{
    struct Case {
        St_RunDate date;
        St_RunTime time;
    };
    // Each record breaks one limit: 1900 is no leap year, the last year is 9999, and hour 24,
    // minute 60 and second 60 are all one too many.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0, 0}},         {{30, 2, 2004}, {0, 0, 0, 0}}, {{29, 2, 1900}, {0, 0, 0, 0}},
        {{31, 4, 2004}, {0, 0, 0, 0}},     {{1, 13, 2004}, {0, 0, 0, 0}}, {{1, 1, 10000}, {0, 0, 0, 0}},
        {{1, 1, 2004}, {0, 0, 0, 24}},     {{1, 1, 2004}, {0, 0, 60, 0}}, {{1, 1, 2004}, {0, 60, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.date.Day) << "/" << int(c.date.Month) << "/" << c.date.Year << " "
                                        << int(c.time.Hour) << ":" << int(c.time.Minute) << ":"
                                        << int(c.time.Second));
        EXPECT_THROW(EncodeRunDateTime(c.date, c.time), EConvertError);
    }
    // Hundredths are dropped, never checked.
    EXPECT_NO_THROW(EncodeRunDateTime({1, 1, 2004}, {250, 0, 0, 0}));
}

} // namespace
