/*
 * Turns run date and time records into display text, fills them from second counts and joins them
 * into one TDateTime. FormatTimeStamp chains the others: SplitTimeStamp fills two fresh records,
 * which FormatRunDate and FormatRunTime then print. The order of day, month and year is looked up
 * in the display settings on each call.
 */
#include "model/base/RunDateTime.h"

#include "model/base/DisplaySettings.h"

#include <cstdio>
#include <ctime>
#include <limits>

std::string FormatRunDate(const St_RunDate &date)
{
    if (date.Day == 0 || date.Month == 0)
        return std::string();
    char text[32];
    switch (GetDisplaySettings().DateTimeStyle()) {
    case 1:
        std::snprintf(text, sizeof text, "%02d/%02d/%d", date.Day, date.Month, date.Year);
        break;
    case 2:
        std::snprintf(text, sizeof text, "%d/%02d/%02d", date.Year, date.Month, date.Day);
        break;
    default:
        std::snprintf(text, sizeof text, "%02d/%02d/%d", date.Month, date.Day, date.Year);
        break;
    }
    return text;
}

std::string FormatRunTime(const St_RunTime &time)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.Hour, time.Minute, time.Second);
    return text;
}

void SplitTimeStamp(int64_t timeStamp, St_RunDate &date, St_RunTime &time)
{
    // The value must fit time_t before the cast, and the year is checked before the first field is
    // written, so a failure leaves both records whole.
    if (timeStamp < std::numeric_limits<std::time_t>::min() || timeStamp > std::numeric_limits<std::time_t>::max())
        return;
    const auto seconds = static_cast<std::time_t>(timeStamp);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return;
    const long year = local.tm_year + 1900L;
    if (year < 0 || year > std::numeric_limits<uint16_t>::max())
        return;
    date.Year = static_cast<uint16_t>(year);
    date.Month = static_cast<uint8_t>(local.tm_mon + 1);
    date.Day = static_cast<uint8_t>(local.tm_mday);
    time.Hour = static_cast<uint8_t>(local.tm_hour);
    time.Minute = static_cast<uint8_t>(local.tm_min);
    time.Second = static_cast<uint8_t>(local.tm_sec);
}

std::string FormatTimeStamp(int64_t timeStamp)
{
    // The records start at zero, so a stamp that cannot be split gives an empty date and the text
    // " - 00:00:00".
    St_RunDate date;
    St_RunTime time;
    SplitTimeStamp(timeStamp, date, time);
    return FormatRunDate(date) + " - " + FormatRunTime(time);
}

TDateTime EncodeRunDateTime(const St_RunDate &date, const St_RunTime &time)
{
    // The two parts are encoded separately because the sign of the day decides how the clock is
    // joined.
    const TDateTime day = EncodeDate(date.Year, date.Month, date.Day);
    const TDateTime clock = EncodeTime(time.Hour, time.Minute, time.Second, 0);
    // Before the epoch day the time still counts away from it.
    return day >= 0 ? day + clock : day - clock;
}
