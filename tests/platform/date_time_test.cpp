/*
 * Tests the date-time serial, in which day 0 is 30 December 1899 and the fraction is the time
 * after midnight. The tests cover encoding, decoding, the valid range, two-digit year expansion,
 * formatting with picture strings per locale, and parsing dates and times under locale rules. The
 * helpers Locale, Date and Time record a test failure on bad input but still return a value, so a
 * loop over cases continues.
 */
#include "platform/date_time.h"
#include "platform/unicode_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tabulora {
namespace {

TFormatSettings Locale(const char* name) {
  auto settings = TFormatSettings::ForLocale(name);
  EXPECT_TRUE(settings) << name;
  // An unknown locale name falls back to default settings after the failure is recorded.
  return settings ? *settings : TFormatSettings{};
}

TDateTime Date(int y, int m, int d) {
  // The value starts as NaN, so if encoding fails and leaves it untouched, the result can never
  // equal an expected serial.
  TDateTime value = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(TryEncodeDate(y, m, d, value)) << y << "-" << m << "-" << d;
  return value;
}

TDateTime Time(int h, int n, int s = 0, int ms = 0) {
  TDateTime value = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(TryEncodeTime(h, n, s, ms, value));
  return value;
}

// Serials and weekdays checked against an independent calendar.
TEST(DateSerial, KnownDays) {
  // The weekday numbers run from 1 for Sunday to 7 for Saturday; serial 0 is a Saturday and gives
  // 7.
  struct Case { int y, m, d; double serial; int dayOfWeek; };
  const Case cases[] = {
      {1899, 12, 30, 0, 7},        {1899, 12, 31, 1, 1},       {1900, 1, 1, 2, 2},
      {1900, 3, 1, 61, 5},         {2005, 3, 4, 38415, 6},     {2000, 2, 29, 36585, 3},
      {1600, 3, 1, -109511, 4},    {1, 1, 1, -693593, 2},      {9999, 12, 31, 2958465, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_EQ(Date(c.y, c.m, c.d), c.serial);
    TDateParts parts;
    ASSERT_TRUE(DecodeDate(c.serial, parts));
    EXPECT_EQ(parts.Year, c.y);
    EXPECT_EQ(parts.Month, c.m);
    EXPECT_EQ(parts.Day, c.d);
    // Adding 0.75 shows that the time of day does not change the weekday.
    EXPECT_EQ(DayOfWeek(c.serial + 0.75), c.dayOfWeek);
  }
}

TEST(DateSerial, EncodeRejectsDaysThatDoNotExist) {
  struct Case { int y, m, d; };
  const Case bad[] = {{2005, 2, 29}, {1900, 2, 29}, {2005, 4, 31}, {2005, 13, 1}, {2005, 0, 1},
                      {2005, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1}};
  // Valid years run from 1 to 9999, months from 1 to 12, and days up to the real length of the
  // month.
  for (const Case& c : bad) {
    TDateTime value = 123;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, value)) << c.y << "-" << c.m << "-" << c.d;
    // A rejected date leaves the output variable unchanged.
    EXPECT_EQ(value, 123);
  }
  struct TimeCase { int h, n, s, ms; };
  // Hours must be in 0..23, minutes and seconds in 0..59, and milliseconds in 0..999.
  const TimeCase badTimes[] = {{24, 0, 0, 0}, {23, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const TimeCase& c : badTimes) {
    TDateTime value = 0;
    EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, value)) << c.h << ":" << c.n << ":" << c.s;
  }
}

TEST(DateSerial, EveryDayAndSecondRoundTrips) {
  // Steps 37 days at a time from the first valid serial to the last, checking that each sampled
  // day decodes and encodes back to the same serial.
  for (double serial = kMinDateTime; serial < kMaxDateTime; serial += 37) {
    TDateParts parts;
    ASSERT_TRUE(DecodeDate(serial, parts)) << serial;
    EXPECT_EQ(Date(parts.Year, parts.Month, parts.Day), serial);
  }
  // Every second of one day, added to 4 March 2005, must decode to the same second with zero
  // milliseconds.
  for (int second = 0; second < 86400; ++second) {
    const TDateTime time = Time(second / 3600, second / 60 % 60, second % 60);
    TTimeParts parts;
    ASSERT_TRUE(DecodeTime(38415 + time, parts));
    ASSERT_EQ(parts.Hour * 3600 + parts.Minute * 60 + parts.Second, second);
    ASSERT_EQ(parts.MilliSecond, 0);
  }
}

// The day is the floor of the serial; the fraction is always the time after
// midnight, so date + time composes also before 1899.
TEST(DateSerial, NegativeSerialsAndRounding) {
  // The day is the floor of the serial: floor(-1.25) is -2, which is 28 December 1899. The
  // fraction -1.25 - (-2) = 0.75 gives 18:00.
  TDateTimeParts parts;
  ASSERT_TRUE(DecodeDateTime(-1.25, parts));
  EXPECT_EQ(parts.Date.Year, 1899);
  EXPECT_EQ(parts.Date.Day, 28);
  EXPECT_EQ(parts.Time.Hour, 18);
  // Day -1 (29 December 1899) plus 0.25 for 06:00 gives -0.75.
  EXPECT_EQ(Date(1899, 12, 29) + Time(6, 0), -0.75);

  // A time that rounds to 24:00 belongs to the next day.
  ASSERT_TRUE(DecodeDateTime(Date(2005, 3, 4) - 1e-10, parts));
  EXPECT_EQ(parts.Date.Day, 4);
  EXPECT_EQ(parts.Time.Hour, 0);
  EXPECT_EQ(parts.Time.Minute, 0);
}

// The valid range is kMinDateTime inclusive to kMaxDateTime exclusive. Outside it, decoding fails,
// DayOfWeek returns 0 and FormatDateTime returns no text.
TEST(DateSerial, InvalidSerialsFailCleanly) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        kMinDateTime - 0.5,
                        kMaxDateTime,
                        kMaxDateTime - 1e-12,  // rounds up to year 10000
                        1e300,
                        -1e300,
                        std::numeric_limits<double>::max()};
  const TFormatSettings settings;
  for (double value : bad) {
    TDateTimeParts parts;
    EXPECT_FALSE(IsValidDateTime(value)) << value;
    EXPECT_FALSE(DecodeDateTime(value, parts)) << value;
    EXPECT_EQ(DayOfWeek(value), 0) << value;
    EXPECT_FALSE(FormatDateTime(u"dd/mm/yyyy hh:nn:ss", value, settings)) << value;
  }
  EXPECT_TRUE(IsValidDateTime(kMinDateTime));
  EXPECT_TRUE(IsValidDateTime(kMaxDateTime - 1e-6));
}

// ExpandTwoDigitYear(year, window, current) places the year in the hundred years starting at
// current minus window. With 50 in 2026 that range is 1976 to 2075, so 76 becomes 1976 and 75
// becomes 2075. A window of 0 keeps the current century, so 99 becomes 2099.
TEST(DateSerial, TwoDigitYearWindow) {
  struct Case { int year, window, current, expected; };
  const Case cases[] = {{5, 50, 2026, 2005},  {76, 50, 2026, 1976}, {75, 50, 2026, 2075},
                        {99, 50, 2026, 1999}, {0, 50, 2026, 2000},  {5, 0, 2026, 2005},
                        {99, 0, 2026, 2099},  {30, 20, 2010, 2030}, {90, 20, 2010, 1990}, {89, 20, 2010, 2089}};
  for (const Case& c : cases)
    EXPECT_EQ(ExpandTwoDigitYear(c.year, c.window, c.current), c.expected)
        << c.year << " window " << c.window << " in " << c.current;
}

struct PictureCase {
  const char* locale;
  const char16_t* picture;
  double value;
  const char16_t* expected;
};

// Shows the picture rules. m right after h means minutes, and n always means minutes. am/pm keeps
// the case written in the picture, while ampm uses the locale strings; de-DE has none, which
// leaves the trailing blank. c, ddddd, dddddd, t and tt expand to the locale's own formats, and c
// drops the time when the fraction is zero. Text in double or single quotes is copied as written,
// and a / is replaced by the locale's date separator.
TEST(FormatDateTime, PictureLanguage) {
  const double friday = 38415;               // 4 March 2005
  const double morning = friday + 0.4375;    // 10:30
  const double evening = friday + 0.9375;    // 22:30
  // 13:05:09.007 written in milliseconds and divided by the number of milliseconds in a day.
  const double withMs = friday + (((13 * 60 + 5) * 60 + 9) * 1000 + 7) / 86400000.0;
  const PictureCase cases[] = {
      {"en-US", u"d/m/yyyy", friday, u"4/3/2005"},
      {"en-US", u"dd-mm-yy", friday, u"04-03-05"},
      {"en-US", u"ddd dddd", friday, u"Fri Friday"},
      {"en-US", u"mmm mmmm", friday, u"Mar March"},
      {"en-US", u"yyyy-MM-dd", friday, u"2005-03-04"},
      {"en-US", u"h:mm", morning, u"10:30"},           // m after h is minutes
      {"en-US", u"hh:mm mmm", morning, u"10:30 Mar"},
      {"en-US", u"hh:nn:ss", morning, u"10:30:00"},
      {"en-US", u"h:nn am/pm", morning, u"10:30 am"},
      {"en-US", u"h:nn AM/PM", evening, u"10:30 PM"},
      {"en-US", u"h:nn Am/Pm", evening, u"10:30 Pm"},
      {"en-US", u"hh a/p", evening, u"10 p"},
      {"en-US", u"h ampm", friday, u"12 AM"},
      {"en-US", u"H:NN", evening, u"22:30"},
      {"en-US", u"h:n:s.zzz z", withMs, u"13:5:9.007 7"},
      {"en-US", u"\"day\" d 'of' mmmm", friday, u"day 4 of March"},
      {"en-US", u"c", morning, u"3/4/2005 10:30:00 AM"},
      {"en-US", u"c", friday, u"3/4/2005"},
      {"en-US", u"ddddd", friday, u"3/4/2005"},
      {"en-US", u"dddddd", friday, u"Friday, March 4, 2005"},
      {"en-US", u"t|tt", morning, u"10:30 AM|10:30:00 AM"},
      {"en-US", u"d-mmmm-yy", -693593, u"1-January-01"},
      {"de-DE", u"dd/mm/yyyy", friday, u"04.03.2005"},
      {"de-DE", u"dddd, d. mmmm yyyy", friday, u"Freitag, 4. März 2005"},
      {"de-DE", u"hh:nn ampm", evening, u"22:30 "},
      {"de-DE", u"tt", morning, u"10:30:00"},
  };
  for (const PictureCase& c : cases) {
    const auto text = FormatDateTime(c.picture, c.value, Locale(c.locale));
    ASSERT_TRUE(text) << Utf16ToUtf8(c.picture);
    EXPECT_EQ(Utf16ToUtf8(*text), Utf16ToUtf8(c.expected)) << c.locale << " " << Utf16ToUtf8(c.picture);
  }
}

// Here c expands to the short date format, which is c again, and tt points to itself. Formatting
// must still end, and the length bound shows that the expansion is not repeated without limit.
TEST(FormatDateTime, SelfReferringLocaleFormatsTerminate) {
  TFormatSettings settings;
  settings.ShortDateFormat = u"c";
  settings.LongTimeFormat = u"tt";
  const auto text = FormatDateTime(u"c ddddd", 38415.5, settings);
  ASSERT_TRUE(text);
  EXPECT_LT(text->size(), 200u);
}

struct DateParseCase {
  const char* locale;
  const char16_t* text;
  // The -1 case is compared against CurrentYear() at run time.
  int y, m, d;  // y == 0: must fail; y == -1: the current year
};

// In en-US the month comes first. Blanks around numbers and a trailing separator are allowed, a
// missing year means the current year, and a month name sets the month wherever it appears. Month
// and year alone mean day 1. Numbers of three digits for the day or month are rejected, as are
// five-digit years, a wrong separator between numbers, a trailing time and two month names.
TEST(TryStrToDate, LocaleOrderSeparatorsAndNames) {
  const DateParseCase cases[] = {
      {"en-US", u"3/4/2005", 2005, 3, 4},
      {"en-US", u" 3 / 4 / 2005 ", 2005, 3, 4},
      {"en-US", u"12/31/1999", 1999, 12, 31},
      {"en-US", u"3/4/2005/", 2005, 3, 4},
      {"en-US", u"3/4/05", 2005, 3, 4},
      {"en-US", u"3/4", -1, 3, 4},
      {"en-US", u"April 4, 2005", 2005, 4, 4},
      {"en-US", u"4-Apr-2005", 2005, 4, 4},
      {"en-US", u"4-april", -1, 4, 4},
      {"en-US", u"April 2005", 2005, 4, 1},
      {"en-US", u"04.March.05", 2005, 3, 4},
      {"en-US", u"2/29/2005", 0, 0, 0},
      {"en-US", u"13/1/2005", 0, 0, 0},
      {"en-US", u"3-4-2005", 0, 0, 0},
      {"en-US", u"1.5", 0, 0, 0},
      {"en-US", u"3//4", 0, 0, 0},
      {"en-US", u"3 4 2005", 0, 0, 0},
      {"en-US", u"3/4/2005/1", 0, 0, 0},
      {"en-US", u"3/4/2005 10:30", 0, 0, 0},
      {"en-US", u"003/4/2005", 0, 0, 0},
      {"en-US", u"3/4/20005", 0, 0, 0},
      {"en-US", u"Apr May 2005", 0, 0, 0},
      {"en-US", u"Aprill 4", 0, 0, 0},
      {"en-US", u"", 0, 0, 0},
      {"en-US", u"12", 0, 0, 0},
      {"de-DE", u"4.3.2005", 2005, 3, 4},
      {"de-DE", u"04.03.05", 2005, 3, 4},
      {"de-DE", u"4.3.", -1, 3, 4},
      {"de-DE", u"4. März 2005", 2005, 3, 4},
      {"de-DE", u"4-Mrz-2005", 2005, 3, 4},
      {"de-DE", u"31.4.2005", 0, 0, 0},
      {"de-DE", u"3/4/2005", 0, 0, 0},
      {"de-DE", u"1,5", 0, 0, 0},
      {"en-GB", u"04/03/2005", 2005, 3, 4},
  };
  for (const DateParseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.locale << " \"" << Utf16ToUtf8(c.text) << "\"");
    // The sentinel shows that a failed parse leaves the value unchanged.
    TDateTime value = -12345;
    const bool ok = TryStrToDate(c.text, Locale(c.locale), value);
    if (c.y == 0) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(value, -12345);
    } else {
      ASSERT_TRUE(ok);
      EXPECT_EQ(value, Date(c.y < 0 ? CurrentYear() : c.y, c.m, c.d));
    }
  }
}

// A short date format that starts with yyyy makes the first number the year. Two numbers alone are
// read as month and day in the current year.
TEST(TryStrToDate, YearFirstLocale) {
  TFormatSettings settings;
  settings.ShortDateFormat = u"yyyy-MM-dd";
  settings.DateSeparator = u'-';
  TDateTime value = 0;
  ASSERT_TRUE(TryStrToDate(u"2005-03-04", settings, value));
  EXPECT_EQ(value, Date(2005, 3, 4));
  ASSERT_TRUE(TryStrToDate(u"2005-Mar-04", settings, value));
  EXPECT_EQ(value, Date(2005, 3, 4));
  ASSERT_TRUE(TryStrToDate(u"03-04", settings, value));
  EXPECT_EQ(value, Date(CurrentYear(), 3, 4));
}

struct TimeParseCase {
  const char* locale;
  const char16_t* text;
  bool ok;
  int h, n, s, ms;
};

// AM or PM may come before or after the time, with or without a blank. With AM or PM the hour must
// be 1 to 12, and 12 AM is 0:00. A bare hour needs AM or PM. In de-DE the fraction of a second
// follows a comma, and PM is still accepted there.
TEST(TryStrToTime, TwentyFourAndTwelveHourClock) {
  const TimeParseCase cases[] = {
      {"en-US", u"10:30", true, 10, 30, 0, 0},
      {"en-US", u" 10:30:15 ", true, 10, 30, 15, 0},
      {"en-US", u"10:30:15.5", true, 10, 30, 15, 500},
      {"en-US", u"10:30 PM", true, 22, 30, 0, 0},
      {"en-US", u"10:30pm", true, 22, 30, 0, 0},
      {"en-US", u"PM 10:30", true, 22, 30, 0, 0},
      {"en-US", u"12:00 AM", true, 0, 0, 0, 0},
      {"en-US", u"12:15 PM", true, 12, 15, 0, 0},
      {"en-US", u"10 pm", true, 22, 0, 0, 0},
      {"en-US", u"0:00", true, 0, 0, 0, 0},
      {"en-US", u"23:59:59", true, 23, 59, 59, 0},
      {"en-US", u"10", false, 0, 0, 0, 0},
      {"en-US", u"24:00", false, 0, 0, 0, 0},
      {"en-US", u"10:60", false, 0, 0, 0, 0},
      {"en-US", u"10:30:60", false, 0, 0, 0, 0},
      {"en-US", u"13:00 PM", false, 0, 0, 0, 0},
      {"en-US", u"0:30 AM", false, 0, 0, 0, 0},
      {"en-US", u"10.30", false, 0, 0, 0, 0},
      {"en-US", u"10:", false, 0, 0, 0, 0},
      {"en-US", u"10:30 xyz", false, 0, 0, 0, 0},
      {"en-US", u"100:30", false, 0, 0, 0, 0},
      {"en-US", u"", false, 0, 0, 0, 0},
      {"de-DE", u"10:30", true, 10, 30, 0, 0},
      {"de-DE", u"10:30:15,25", true, 10, 30, 15, 250},
      {"de-DE", u"10:30 PM", true, 22, 30, 0, 0},
      {"en-GB", u"10:30 pm", true, 22, 30, 0, 0},
  };
  for (const TimeParseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.locale << " \"" << Utf16ToUtf8(c.text) << "\"");
    TDateTime value = -1;
    const bool ok = TryStrToTime(c.text, Locale(c.locale), value);
    ASSERT_EQ(ok, c.ok);
    if (ok) {
      TTimeParts parts;
      ASSERT_TRUE(DecodeTime(value, parts));
      EXPECT_EQ(parts.Hour, c.h);
      EXPECT_EQ(parts.Minute, c.n);
      EXPECT_EQ(parts.Second, c.s);
      EXPECT_EQ(parts.MilliSecond, c.ms);
      // Parsed times are only the fraction of a day, with no date part.
      EXPECT_LT(value, 1.0);
    }
  }
}

} // namespace
} // namespace tabulora
