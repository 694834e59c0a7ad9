#pragma once
// Calendar date-times of the CODIS export and the one formatter of their
// texts, with the month names and the clock replaceable for tests.

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

struct St_CodisDateTime {
    int Year = 1900;
    int Month = 1; // 1 to 12
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

// The month names the formatter uses for "mmm".
struct St_CodisLocale {
    std::array<std::string, 12> ShortMonthNames;
};

// "Jan" ... "Dec".
const St_CodisLocale &EnglishCodisLocale();

// Formats by the pattern: "yyyy" year, "mmm" short month name, "mm"/"m"
// month (minute when it follows an hour), "dd"/"d" day, "hh"/"h" hour,
// "nn"/"n" minute, "ss"/"s" second, "zzz" milliseconds; the doubled forms
// keep leading zeros. Text in single quotes is copied without its quotes;
// every other character is copied as it is.
std::string FormatCodisDateTime(const St_CodisDateTime &value, std::string_view pattern,
                                const St_CodisLocale &locale = EnglishCodisLocale());

// The local time of seconds since 1970-01-01 00:00 UTC (a leap second as
// second 59). A time whose year an int cannot hold gives the int's largest
// (or, before the epoch, smallest) year: a date no export accepts.
St_CodisDateTime CodisDateTimeFromTime(std::time_t seconds);

// The clock of the export; by default the local time of the system clock.
using TCodisClock = std::function<St_CodisDateTime()>;
// Installs a clock (an empty one restores the system clock); returns the previous one.
TCodisClock SetCodisClock(TCodisClock clock);
St_CodisDateTime CodisNow();
