#pragma once
// The 4-byte run date and time records of run files and their texts. Dates
// follow the DateTimeStyle setting.

#include "platform/datetime/DateTime.h"

#include <cstdint>
#include <string>

// A record whose day or month is 0 holds no date.
struct St_RunDate {
    uint8_t Day = 0;
    uint8_t Month = 0; // 1 to 12
    uint16_t Year = 0; // full year
};

struct St_RunTime {
    uint8_t Hundredths = 0;
    uint8_t Second = 0;
    uint8_t Minute = 0;
    uint8_t Hour = 0;
};

static_assert(sizeof(St_RunDate) == 4);
static_assert(sizeof(St_RunTime) == 4);

// "%02d/%02d/%d" month/day/year (style 0 and unknown styles) or day/month/year
// (1), "%d/%02d/%02d" year/month/day (2); empty without a date.
std::string FormatRunDate(const St_RunDate &date);
// "%02d:%02d:%02d" of hour, minute and second.
std::string FormatRunTime(const St_RunTime &time);
// Local date and time of seconds since 1970-01-01 00:00 UTC; the hundredths
// are left as they are. Both records stay unchanged when the conversion fails.
void SplitTimeStamp(int64_t timeStamp, St_RunDate &date, St_RunTime &time);
// FormatRunDate + " - " + FormatRunTime of the split time stamp.
std::string FormatTimeStamp(int64_t timeStamp);
// Date and time without the hundredths; throws EConvertError when the records
// do not form a valid date and time.
TDateTime EncodeRunDateTime(const St_RunDate &date, const St_RunTime &time);
