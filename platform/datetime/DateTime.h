#pragma once
// Calendar date-time values as days since 1899-12-30 with the time of day as
// the fraction, the form the program's stored and exported dates use.

#include "platform/exceptions/Exceptions.h"

using TDateTime = double;

// Throws EConvertError for a year outside 1..9999, a month outside 1..12 or a
// day outside the month.
TDateTime EncodeDate(int year, int month, int day);
// Throws EConvertError for an hour above 23, a minute or second above 59 or
// milliseconds above 999.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
