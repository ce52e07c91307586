#pragma once
// The locale conventions the engine formats and parses with: separators,
// currency, date and time formats, month and day names. A book holds one;
// defaults are en-US. The GUI fills it from the desktop locale, the CLI from
// --locale or the environment, tests set it explicitly.
//
// Date and time formats use the classic picture language: d dd ddd dddd, m mm
// mmm mmmm (an m right after h or hh means minutes), yy yyyy, h hh, n nn
// (minutes), s ss, z zzz, am/pm, a/p, ampm (the locale's AM/PM strings),
// "/" the date separator, ":" the time separator, and quoted literal text.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tabulora {

struct TFormatSettings {
  std::string LocaleName = "en-US";

  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
  char16_t ListSeparator = u',';
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';

  std::u16string CurrencyString = u"$";
  // Placement of the currency symbol: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  int CurrencyFormat = 0;
  // Negative currency layout, 0 "($1)" ... 15, as in the classic regional settings.
  int NegCurrFormat = 0;
  int CurrencyDecimals = 2;

  std::u16string ShortDateFormat = u"M/d/yyyy";
  std::u16string LongDateFormat = u"dddd, MMMM d, yyyy";
  std::u16string ShortTimeFormat = u"h:mm AMPM";
  std::u16string LongTimeFormat = u"h:mm:ss AMPM";
  std::u16string TimeAMString = u"AM";
  std::u16string TimePMString = u"PM";

  std::array<std::u16string, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<std::u16string, 12> LongMonthNames{
      u"January", u"February", u"March",     u"April",   u"May",      u"June",
      u"July",    u"August",   u"September", u"October", u"November", u"December"};
  std::array<std::u16string, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed",
                                               u"Thu", u"Fri", u"Sat"};
  std::array<std::u16string, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                              u"Thursday", u"Friday", u"Saturday"};

  // A two-digit year is placed in the century that puts it within this many
  // years before the current year (0 means: always the current century).
  int TwoDigitYearCenturyWindow = 50;

  // The settings of a named locale ("en-US", "de-DE", "en-GB"; also accepts
  // the POSIX form "de_DE.UTF-8"; "C" and "POSIX" mean en-US). Empty for an
  // unknown name.
  static std::optional<TFormatSettings> ForLocale(std::string_view name);
  // The settings named by LC_ALL, LC_NUMERIC or LANG, falling back to en-US.
  static TFormatSettings FromEnvironment();
  // The names ForLocale accepts, for help texts.
  static std::string_view KnownLocaleNames();
};

} // namespace tabulora
