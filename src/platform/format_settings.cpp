/*
 * Maps locale names to filled TFormatSettings. A name is first cut to its language-region part and
 * then matched against a few known locales. The matching builder starts from a fresh
 * TFormatSettings, which holds the en-US defaults, and overrides part of it. FromEnvironment takes
 * the first non-empty locale variable and falls back to en-US.
 */
#include "platform/format_settings.h"

#include <cstdlib>

namespace tabulora {

namespace {

// German conventions: comma decimals, period grouping, semicolon lists, and CurrencyFormat 3,
// which puts the symbol after the amount with a space ("1 €").
TFormatSettings GermanSettings() {
  TFormatSettings s;
  s.LocaleName = "de-DE";
  s.DecimalSeparator = u',';
  s.ThousandSeparator = u'.';
  s.ListSeparator = u';';
  s.DateSeparator = u'.';
  s.TimeSeparator = u':';
  s.CurrencyString = u"€";
  s.CurrencyFormat = 3;
  s.NegCurrFormat = 8;
  s.ShortDateFormat = u"dd.MM.yyyy";
  s.LongDateFormat = u"dddd, d. MMMM yyyy";
  s.ShortTimeFormat = u"hh:mm";
  s.LongTimeFormat = u"hh:mm:ss";
  s.TimeAMString = u"";
  s.TimePMString = u"";
  s.ShortMonthNames = {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun",
                       u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
  s.LongMonthNames = {u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                      u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
  s.ShortDayNames = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};
  s.LongDayNames = {u"Sonntag",    u"Montag", u"Dienstag", u"Mittwoch",
                    u"Donnerstag", u"Freitag", u"Samstag"};
  return s;
}

// Overrides only currency, the negative-currency layout, date and time formats and the AM/PM
// strings; separators and month and day names keep the en-US defaults.
TFormatSettings BritishSettings() {
  TFormatSettings s;
  s.LocaleName = "en-GB";
  s.CurrencyString = u"£";
  s.NegCurrFormat = 1;
  s.ShortDateFormat = u"dd/MM/yyyy";
  s.LongDateFormat = u"dd MMMM yyyy";
  s.ShortTimeFormat = u"HH:mm";
  s.LongTimeFormat = u"HH:mm:ss";
  s.TimeAMString = u"am";
  s.TimePMString = u"pm";
  return s;
}

// "de_DE.UTF-8@euro" -> "de-DE"
std::string NormaliseLocaleName(std::string_view name) {
  // Cuts at the first '.' or '@', dropping encoding and modifier; with neither, npos keeps the
  // whole name. Case is left as is, so "de_de" matches no locale.
  std::string result(name.substr(0, name.find_first_of(".@")));
  for (char& c : result)
    if (c == '_') c = '-';
  return result;
}

} // namespace

std::optional<TFormatSettings> TFormatSettings::ForLocale(std::string_view name) {
  const std::string normal = NormaliseLocaleName(name);
  // An empty result also means en-US, e.g. for a value such as ".UTF-8".
  if (normal == "en-US" || normal == "en" || normal == "C" || normal == "POSIX" || normal.empty())
    return TFormatSettings{};
  if (normal == "de-DE" || normal == "de") return GermanSettings();
  if (normal == "en-GB") return BritishSettings();
  return std::nullopt;
}

TFormatSettings TFormatSettings::FromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      if (auto settings = ForLocale(value)) return *settings;
      // The first variable that is set decides alone: an unknown value in LC_ALL gives en-US
      // rather than falling through to LANG.
      break;
    }
  }
  return TFormatSettings{};
}

std::string_view TFormatSettings::KnownLocaleNames() { return "en-US, de-DE, en-GB"; }

} // namespace tabulora
