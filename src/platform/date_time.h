#pragma once
// Date-time serial numbers and their text forms, in place of the platform's
// date routines.
//
// A serial (TDateTime) counts days since 30 December 1899; the fraction is the
// time of day. The day is the floor of the serial, so the fraction is always the
// time after midnight of that day, also before 1899: -1.25 is 29 December 1899,
// 18:00, and a date plus a time of day is simply their sum. Times are resolved
// to the nearest millisecond (a time that rounds up to 24:00 belongs to the
// next day).
//
// Valid serials lie in [kMinDateTime, kMaxDateTime): 1 January 0001 to the last
// millisecond of 31 December 9999. Every decoder fails (returns false or an
// empty optional) for values outside that range, NaN and infinities; nothing
// throws.

#include "platform/format_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulora {

using TDateTime = double;

inline constexpr TDateTime kMinDateTime = -693593.0;  // 0001-01-01
inline constexpr TDateTime kMaxDateTime = 2958466.0;  // 10000-01-01, excluded
inline constexpr std::int64_t kMSecsPerDay = 86400000;

struct TDateParts {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
};

struct TTimeParts {
  int Hour = 0;  // 0..23
  int Minute = 0;
  int Second = 0;
  int MilliSecond = 0;
};

struct TDateTimeParts {
  TDateParts Date;
  TTimeParts Time;
  int DayOfWeek = 0;  // 1 = Sunday .. 7 = Saturday
};

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// The serial of midnight of a calendar day; false (value untouched) for a day
// that does not exist or a year outside 1..9999.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
// The fraction of a day; false for hour > 23, minute or second > 59, ms > 999
// or a negative part.
bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& value);

// A finite serial in [kMinDateTime, kMaxDateTime) that does not round up to
// kMaxDateTime.
bool IsValidDateTime(TDateTime value);

// Splits a serial; false for an invalid serial (see above).
bool DecodeDateTime(TDateTime value, TDateTimeParts& parts);
bool DecodeDate(TDateTime value, TDateParts& parts);
bool DecodeTime(TDateTime value, TTimeParts& parts);
// 1 = Sunday .. 7 = Saturday; 0 for an invalid serial.
int DayOfWeek(TDateTime value);

// The current local date and time as a serial.
TDateTime CurrentDateTime();
int CurrentYear();

// A year written with at most two digits, placed by the locale's century
// window: within TwoDigitYearCenturyWindow years before currentYear (window 0:
// in the century of currentYear).
int ExpandTwoDigitYear(int year, int centuryWindow, int currentYear);

// The value written with a date-time picture (the language is described in
// platform/format_settings.h). Empty for an invalid serial.
std::optional<std::u16string> FormatDateTime(std::u16string_view picture, TDateTime value,
                                             const TFormatSettings& settings);

// Reads a date in the order of the locale's ShortDateFormat (day, month and
// year, month first or year first), numbers separated by the locale's date
// separator with optional blanks around it and one optional trailing separator.
// Two numbers mean a day and a month of the current year. Years of one or two
// digits are expanded with the century window. A month may also be written as
// a long or short month name of the locale (then '-', '.', ',' and blanks also
// separate: "4-April-2005", "4. März 2005", "April 4, 2005"). Surrounding blanks
// are ignored. The result has no time part.
bool TryStrToDate(std::u16string_view text, const TFormatSettings& settings, TDateTime& value);

// Reads a time: hour, then the locale's time separator and minutes, optionally
// seconds and a decimal fraction of a second after the locale's decimal
// separator; an AM/PM marker (the locale's strings or "AM"/"PM", any case)
// before or after makes it a twelve-hour time (then the hour is 1..12), and an
// hour alone is accepted only with such a marker ("10 PM"). Surrounding blanks
// are ignored. The result is the fraction of a day.
bool TryStrToTime(std::u16string_view text, const TFormatSettings& settings, TDateTime& value);

} // namespace tabulora
