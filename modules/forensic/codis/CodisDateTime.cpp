/*
 * Supplies the export's date-times and turns them into text. CodisNow asks the installed clock or,
 * without one, SystemNow, which splits the system time into local calendar fields through
 * CodisDateTimeFromTime. FormatCodisDateTime then reads a pattern from left to right, one run of
 * equal letters at a time. The clock is state shared by the whole process, so a replacement stays
 * in force until SetCodisClock is called again.
 */
#include "modules/forensic/codis/CodisDateTime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

TCodisClock &Clock()
{
    static TCodisClock clock;
    return clock;
}

St_CodisDateTime SystemNow()
{
    // Read once for both parts: with a second reading, the milliseconds could belong to another
    // second than the calendar fields.
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    St_CodisDateTime value = CodisDateTimeFromTime(std::chrono::system_clock::to_time_t(now));
    value.Millisecond = static_cast<int>(ms);
    return value;
}

void AppendNumber(std::string &out, int value, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
    out += buffer;
}

// Length of the run of c at pattern[i].
std::size_t RunLength(std::string_view pattern, std::size_t i)
{
    std::size_t n = 1;
    // Setting bit 0x20 folds letter case, so "YYYY" and "Yyyy" are runs of four just like "yyyy".
    while (i + n < pattern.size() && (pattern[i + n] | 0x20) == (pattern[i] | 0x20))
        ++n;
    return n;
}

} // namespace

const St_CodisLocale &EnglishCodisLocale()
{
    static const St_CodisLocale locale{
        {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}};
    return locale;
}

std::string FormatCodisDateTime(const St_CodisDateTime &value, std::string_view pattern, const St_CodisLocale &locale)
{
    std::string out;
    bool afterHour = false;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = static_cast<char>(pattern[i] | 0x20);
        if (pattern[i] == '\'') {
            const std::size_t end = pattern.find('\'', i + 1);
            // Without a closing quote the rest of the pattern is copied, and i then lies past the
            // end, which stops the loop.
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        if (c != 'y' && c != 'm' && c != 'd' && c != 'h' && c != 'n' && c != 's' && c != 'z') {
            out += pattern[i++];
            continue;
        }
        const std::size_t n = RunLength(pattern, i);
        const int digits = n >= 2 ? 2 : 1;
        switch (c) {
        case 'y':
            // For 2024, one or two letters give "24", three or more give "2024".
            AppendNumber(out, n >= 3 ? value.Year : value.Year % 100, n >= 3 ? 4 : 2);
            break;
        case 'm':
            // In "yyyy-mm-dd hh:mm" the first "mm" follows the year and is the month, the second
            // follows the hour and is the minute. Three or more letters mean the month even after
            // an hour.
            if (afterHour && n <= 2)
                AppendNumber(out, value.Minute, digits);
            else if (n >= 3 && value.Month >= 1 && value.Month <= 12)
                out += locale.ShortMonthNames[static_cast<std::size_t>(value.Month - 1)];
            else
                AppendNumber(out, value.Month, digits);
            break;
        case 'd':
            AppendNumber(out, value.Day, digits);
            break;
        case 'h':
            AppendNumber(out, value.Hour, digits);
            break;
        case 'n':
            AppendNumber(out, value.Minute, digits);
            break;
        case 's':
            AppendNumber(out, value.Second, digits);
            break;
        default:
            AppendNumber(out, value.Millisecond, n >= 3 ? 3 : 1);
            break;
        }
        // Separators and quoted text leave the loop body earlier and do not touch the flag, so it
        // survives the colon in "hh:mm"; the next field resets it.
        afterHour = c == 'h';
        i += n;
    }
    return out;
}

St_CodisDateTime CodisDateTimeFromTime(std::time_t seconds)
{
    St_CodisDateTime value;
    std::tm parts{};
    // Past the years an int holds the time cannot be converted; the year is
    // then the int's end on that side, beyond every bound of an export.
    if (!localtime_r(&seconds, &parts)) {
        value.Year = seconds < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        return value;
    }
    // Added as long long because a tm_year near the int's end would overflow.
    const long long year = parts.tm_year + 1900LL;
    value.Year = static_cast<int>(std::min<long long>(year, std::numeric_limits<int>::max()));
    value.Month = parts.tm_mon + 1;
    value.Day = parts.tm_mday;
    value.Hour = parts.tm_hour;
    value.Minute = parts.tm_min;
    // A time zone with leap seconds gives second 60, which no calendar time
    // holds: the moment is taken as the second before.
    value.Second = std::min(parts.tm_sec, 59);
    value.Millisecond = 0;
    return value;
}

TCodisClock SetCodisClock(TCodisClock clock)
{
    // Handing back the old clock lets a caller put it back afterwards.
    return std::exchange(Clock(), std::move(clock));
}

St_CodisDateTime CodisNow()
{
    // An empty std::function tests false; calling it would throw.
    return Clock() ? Clock()() : SystemNow();
}
