/*
 * Turns checked calendar and clock fields into a day number and a day fraction, which add up to
 * one date-time value.
 */
#include "platform/datetime/DateTime.h"

#include "platform/exceptions/Exceptions.h"

#include <string>

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    // The month is tested before DaysInMonth, which indexes its table with month - 1.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw EConvertError("Invalid date: year " + std::to_string(year) + ", month " + std::to_string(month) +
                            ", day " + std::to_string(day));
    long days = day;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    // Adds the completed years with their leap days. For 1900-01-01, y is 1899: 693135 + 474 - 18
    // + 4 + 1 = 693596, which gives 2.
    const long y = year - 1;
    days += y * 365 + y / 4 - y / 100 + y / 400;
    // Day 693594 since 0001-01-01 (counting that day as 1) is 1899-12-30.
    return static_cast<TDateTime>(days - 693594);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw EConvertError("Invalid time: " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                            std::to_string(second) + "." + std::to_string(millisecond));
    // Noon is 43200000 ms, or 0.5; the largest value, 86399999, stays below one day.
    const long ms = ((hour * 60L + minute) * 60L + second) * 1000L + millisecond;
    return static_cast<TDateTime>(ms) / 86400000.0;
}
