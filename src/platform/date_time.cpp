/*
 * Converts between date-time serials, calendar parts and text. Calendar days become counts
 * relative to 1970 through DaysFromCivil and CivilFromDays, which kSerialEpoch shifts to serial
 * days. SplitSerial validates a serial and splits it into a day and rounded milliseconds before
 * any decoding. FormatDateTime decodes once and lets TDateTimeWriter walk the picture, recursing
 * into the locale's own formats. TryStrToDate tokenises the text, assigns the tokens to day, month
 * and year by the locale's short-date order, then encodes; TryStrToTime scans hour, minutes,
 * seconds and an AM/PM marker directly.
 */
#include "platform/date_time.h"

#include "platform/unicode_text.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

namespace tabulora {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (after H. Hinnant's
// civil-date algorithms; exact for every year of the valid range).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the previous year and the leap
  // day falls at the end of each shifted year.
  y -= m <= 2;
  // Floors negative years into 400-year eras (146097 days each); subtracting 399 makes the integer
  // division round down.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the March-based year: March gives month index 0, so doy = d - 1; January gives index
  // 10, (153*10+2)/5 = 306, so 1 January is day 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: z counts days from 1970 and the result is a civil date.
TDateParts CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Removes the leap days accumulated before doe, so that dividing by 365 gives the year of the
  // era, 0..399, even on an era's last day.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  TDateParts parts;
  parts.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  parts.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Months 1 and 2 move back into the following civil year, undoing the March-based shift.
  parts.Year = static_cast<int>(yoe + era * 400 + (parts.Month <= 2));
  return parts;
}

// The serial's day zero as a day count from 1970; a serial's day plus this value gives days since
// 1970.
const std::int64_t kSerialEpoch = DaysFromCivil(1899, 12, 30);

// Splits a valid serial into whole days and milliseconds of the day.
bool SplitSerial(TDateTime value, std::int64_t& day, std::int64_t& msecs) {
  // NaN, infinities and out-of-range values are rejected before any cast to an integer.
  if (!std::isfinite(value) || value < kMinDateTime || value >= kMaxDateTime) return false;
  const double whole = std::floor(value);
  day = static_cast<std::int64_t>(whole);
  // Rounds the fraction to the nearest millisecond: 2.75 gives day 2 and 64800000 ms, i.e. 18:00.
  msecs = static_cast<std::int64_t>(std::floor((value - whole) * kMSecsPerDay + 0.5));
  // A fraction within half a millisecond of 1 rounds to a full day and carries over: 0.9999999999
  // gives day 1 and 0 ms.
  if (msecs >= kMSecsPerDay) {
    ++day;
    msecs -= kMSecsPerDay;
  }
  // A value just below kMaxDateTime can carry into the excluded day; it fails here.
  return day < static_cast<std::int64_t>(kMaxDateTime);
}

// Control characters count as blanks too.
bool IsBlank(char16_t c) { return c <= u' '; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Case-insensitive equality; ASCII is compared directly, anything else by
// full case mapping.
bool SameTextIgnoreCaseFast(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  bool ascii = true;
  for (std::size_t k = 0; k < a.size(); ++k) {
    // ASCII pairs are decided at once, and one mismatch returns false. A non-ASCII character
    // anywhere sends the whole pair through LowerCase instead.
    if (a[k] >= 0x80 || b[k] >= 0x80) ascii = false;
    else if (AsciiLower(a[k]) != AsciiLower(b[k])) return false;
  }
  return ascii || LowerCase(a) == LowerCase(b);
}

bool StartsWithIgnoreCase(std::u16string_view text, std::size_t pos, std::u16string_view what) {
  // An empty pattern never matches, so an empty locale AM or PM string is never found.
  if (what.empty() || text.size() - pos < what.size()) return false;
  return SameTextIgnoreCaseFast(text.substr(pos, what.size()), what);
}

void AppendNumber(std::u16string& out, std::int64_t number, int minDigits) {
  const std::string digits = std::to_string(number);
  // Pads with leading zeros to minDigits without cutting longer numbers: 5 with 2 gives "05", 2005
  // with 2 stays "2005".
  for (int i = static_cast<int>(digits.size()); i < minDigits; ++i) out += u'0';
  for (char c : digits) out += static_cast<char16_t>(c);
}

// ----- Formatting -----

class TDateTimeWriter {
public:
  TDateTimeWriter(const TDateTimeParts& parts, const TFormatSettings& settings)
      : FParts(parts), FSettings(settings) {}

  // Each run of one letter in any case is a single specifier whose length picks the form, e.g.
  // "dddd" a long day name. depth counts nested locale formats.
  void Write(std::u16string_view picture, int depth) {
    // Only specifiers set lastToken, and separators leave it as it is, so in "hh:mm" the ':' keeps
    // 'h' and "mm" means minutes.
    char16_t lastToken = 0;  // 'h' after an hour specifier, for "m" meaning minutes
    std::size_t i = 0;
    while (i < picture.size()) {
      const char16_t c = picture[i];
      const char16_t lower = AsciiLower(c);
      // Quoted text is copied without its quotes; an unterminated quote copies the rest of the
      // picture.
      if (c == u'"' || c == u'\'') {
        const std::size_t end = picture.find(c, i + 1);
        const std::size_t stop = end == std::u16string_view::npos ? picture.size() : end;
        FOut.append(picture.substr(i + 1, stop - i - 1));
        i = stop == picture.size() ? stop : stop + 1;
        continue;
      }
      std::size_t count = 1;
      // Only letters are grouped into runs; any other character is handled one at a time.
      if (lower >= u'a' && lower <= u'z')
        while (i + count < picture.size() && AsciiLower(picture[i + count]) == lower) ++count;
      switch (lower) {
        case u'd': WriteDay(count, depth); lastToken = u'd'; break;
        case u'm':
          if (lastToken == u'h') AppendNumber(FOut, FParts.Time.Minute, count >= 2 ? 2 : 1);
          else WriteMonth(count);
          lastToken = u'm';
          break;
        case u'y':
          // One or two y's give the last two digits padded, e.g. 2005 gives "05"; three or more
          // give the year with at least four digits.
          if (count <= 2) AppendNumber(FOut, FParts.Date.Year % 100, 2);
          else AppendNumber(FOut, FParts.Date.Year, 4);
          lastToken = u'y';
          break;
        case u'h': WriteHour(picture, i + count, count); lastToken = u'h'; break;
        case u'n': AppendNumber(FOut, FParts.Time.Minute, count >= 2 ? 2 : 1); lastToken = u'n'; break;
        case u's': AppendNumber(FOut, FParts.Time.Second, count >= 2 ? 2 : 1); lastToken = u's'; break;
        case u'z': AppendNumber(FOut, FParts.Time.MilliSecond, count >= 3 ? 3 : 1); lastToken = u'z'; break;
        case u'c':
          WriteNested(FSettings.ShortDateFormat, depth);
          // "c" adds the long time only when the value is not exactly midnight.
          if (FParts.Time.Hour || FParts.Time.Minute || FParts.Time.Second || FParts.Time.MilliSecond) {
            FOut += u' ';
            WriteNested(FSettings.LongTimeFormat, depth);
          }
          break;
        case u't': WriteNested(count >= 2 ? FSettings.LongTimeFormat : FSettings.ShortTimeFormat, depth); break;
        case u'a': {
          // When no AM/PM form starts here, the run of a's is copied literally.
          const std::size_t used = WriteAmPm(picture, i);
          if (used) {
            i += used;
            continue;
          }
          FOut.append(count, c);
          break;
        }
        // The neutral '/' and ':' in a picture become the locale's date and time separators.
        case u'/': FOut += FSettings.DateSeparator; break;
        case u':': FOut += FSettings.TimeSeparator; break;
        default: FOut.append(count, c); break;
      }
      i += count;
    }
  }

  std::u16string Take() { return std::move(FOut); }

private:
  // Locale formats may name each other ("ddddd" inside a long date format);
  // the depth limit stops a format that names itself.
  void WriteNested(std::u16string_view picture, int depth) {
    // Nesting deeper than two levels writes nothing, which ends a cycle of formats naming each
    // other.
    if (depth < 2) Write(picture, depth + 1);
  }

  void WriteDay(std::size_t count, int depth) {
    // DayOfWeek 1..7 becomes index 0..6 into the name arrays, Sunday first.
    const int weekDay = FParts.DayOfWeek - 1;
    switch (count) {
      case 1: AppendNumber(FOut, FParts.Date.Day, 1); break;
      case 2: AppendNumber(FOut, FParts.Date.Day, 2); break;
      case 3: FOut += FSettings.ShortDayNames[weekDay]; break;
      case 4: FOut += FSettings.LongDayNames[weekDay]; break;
      // Five d's nest the short date format; six or more nest the long date format.
      case 5: WriteNested(FSettings.ShortDateFormat, depth); break;
      default: WriteNested(FSettings.LongDateFormat, depth); break;
    }
  }

  void WriteMonth(std::size_t count) {
    const int month = FParts.Date.Month - 1;
    // "m" writes March as "3", "mm" as "03".
    if (count <= 2) AppendNumber(FOut, FParts.Date.Month, static_cast<int>(count));
    else if (count == 3) FOut += FSettings.ShortMonthNames[month];
    else FOut += FSettings.LongMonthNames[month];
  }

  // An AM/PM specifier anywhere after the hour makes it a twelve-hour clock;
  // "ampm" only when the locale has AM/PM strings, since without them the
  // hour would be ambiguous.
  void WriteHour(std::u16string_view picture, std::size_t from, std::size_t count) {
    const bool localeHasAmPm = !FSettings.TimeAMString.empty() || !FSettings.TimePMString.empty();
    bool twelveHour = false;
    // Scans the whole rest of the picture, not just the time part that follows.
    for (std::size_t j = from; j < picture.size() && !twelveHour; ++j)
      if (AsciiLower(picture[j]) == u'a')
        twelveHour = StartsWithIgnoreCase(picture, j, u"am/pm") ||
                     StartsWithIgnoreCase(picture, j, u"a/p") ||
                     (localeHasAmPm && StartsWithIgnoreCase(picture, j, u"ampm"));
    int hour = FParts.Time.Hour;
    if (twelveHour) {
      // Twelve-hour clock: hour 0 shows as 12, 13 as 1, 12 stays 12.
      hour %= 12;
      if (hour == 0) hour = 12;
    }
    AppendNumber(FOut, hour, count >= 2 ? 2 : 1);
  }

  // "am/pm" and "a/p" write the half as the picture spells it; "ampm" the
  // locale's strings. Returns the characters used, 0 when none matched.
  std::size_t WriteAmPm(std::u16string_view picture, std::size_t i) {
    const bool pm = FParts.Time.Hour >= 12;
    if (StartsWithIgnoreCase(picture, i, u"am/pm")) {
      // Copies the half as the picture spells it: for "AM/pm" at 15:00 it writes "pm".
      FOut.append(picture.substr(pm ? i + 3 : i, 2));
      return 5;
    }
    if (StartsWithIgnoreCase(picture, i, u"a/p")) {
      // Writes one letter of the picture: the one before the slash for morning, the one after it
      // for afternoon.
      FOut += picture[pm ? i + 2 : i];
      return 3;
    }
    if (StartsWithIgnoreCase(picture, i, u"ampm")) {
      FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
      return 4;
    }
    return 0;
  }

  // Held by reference, so the parts and settings must outlive the writer; FormatDateTime keeps
  // both on its stack.
  const TDateTimeParts& FParts;
  const TFormatSettings& FSettings;
  std::u16string FOut;
};

// ----- Parsing -----

enum class TDateOrder { doMDY, doDMY, doYMD };

// The first d, m or y in the short date format decides the order; a format with none of them reads
// month first.
TDateOrder DateOrder(std::u16string_view shortDateFormat) {
  for (char16_t c : shortDateFormat) {
    switch (AsciiLower(c)) {
      case u'd': return TDateOrder::doDMY;
      case u'm': return TDateOrder::doMDY;
      case u'y': return TDateOrder::doYMD;
      default: break;
    }
  }
  return TDateOrder::doMDY;
}

struct TDateToken {
  int Value = 0;       // number, or month 1..12 for a name
  int Digits = 0;      // 0 for a month name
  bool IsName() const { return Digits == 0; }
};

// For each month the long name is tried before the short one; 0 means no month matched.
int MatchMonthName(std::u16string_view word, const TFormatSettings& settings) {
  for (int m = 0; m < 12; ++m)
    if (SameTextIgnoreCaseFast(word, settings.LongMonthNames[m]) ||
        SameTextIgnoreCaseFast(word, settings.ShortMonthNames[m]))
      return m + 1;
  return 0;
}

bool IsNameSeparator(char16_t c, char16_t dateSeparator) {
  return c == dateSeparator || c == u'-' || c == u'.' || c == u',' || IsBlank(c);
}

// Splits a date text into numbers and month names. Numeric dates allow only
// the locale's separator (with blanks around it); a month name widens the
// choice so that texts like "4-April-05" read back.
bool TokeniseDate(std::u16string_view text, const TFormatSettings& settings,
                  std::vector<TDateToken>& tokens) {
  const char16_t sep = settings.DateSeparator;
  std::vector<std::u16string_view> separators;
  std::size_t i = 0;
  while (i < text.size()) {
    // More than three tokens fail before another one is scanned.
    if (tokens.size() > 3) return false;
    const std::size_t start = i;
    if (IsDigit(text[i])) {
      while (i < text.size() && IsDigit(text[i])) ++i;
      // A number of five or more digits fails the whole date.
      if (i - start > 4) return false;
      TDateToken token;
      token.Digits = static_cast<int>(i - start);
      for (std::size_t j = start; j < i; ++j) token.Value = token.Value * 10 + (text[j] - u'0');
      tokens.push_back(token);
    } else {
      while (i < text.size() && !IsDigit(text[i]) && !IsNameSeparator(text[i], sep)) ++i;
      if (i == start) return false;
      const int month = MatchMonthName(text.substr(start, i - start), settings);
      if (!month) return false;
      tokens.push_back(TDateToken{month, 0});
    }
    const std::size_t sepStart = i;
    while (i < text.size() && IsNameSeparator(text[i], sep)) ++i;
    // Each token records the gap that follows it, which is empty at the end of the text.
    separators.push_back(text.substr(sepStart, i - sepStart));
  }
  if (tokens.empty() || tokens.size() > 3) return false;
  int names = 0;
  for (const TDateToken& token : tokens) names += token.IsName();
  if (names > 1) return false;
  // With a month name, any mix of the allowed separators passes.
  if (names == 1) return true;
  // Numeric date: every gap is one date separator, the last gap may be one or empty.
  for (std::size_t k = 0; k < separators.size(); ++k) {
    const std::u16string_view trimmed = TrimText(separators[k]);
    const bool last = k + 1 == separators.size();
    // The gap, trimmed of blanks, must be exactly the locale separator: with '/', "1 / 2 / 2005"
    // passes and "1-2-2005" fails.
    if (trimmed == std::u16string_view(&sep, 1)) continue;
    if (last && trimmed.empty()) continue;
    return false;
  }
  // A single number is not a date.
  return tokens.size() >= 2;
}

int YearOf(const TDateToken& token, const TFormatSettings& settings) {
  // One or two digits go through the century window, so "5" and "05" expand alike; "0005" stays
  // year 5.
  if (token.Digits <= 2)
    return ExpandTwoDigitYear(token.Value, settings.TwoDigitYearCenturyWindow, CurrentYear());
  return token.Value;
}

bool AssignDate(const std::vector<TDateToken>& tokens, const TFormatSettings& settings, int& year,
                int& month, int& day) {
  const TDateOrder order = DateOrder(settings.ShortDateFormat);
  std::size_t nameAt = tokens.size();
  for (std::size_t k = 0; k < tokens.size(); ++k)
    if (tokens[k].IsName()) nameAt = k;
  // The year used when the text gives none.
  year = CurrentYear();
  if (nameAt == tokens.size()) {
    const TDateToken& a = tokens[0];
    const TDateToken& b = tokens[1];
    if (tokens.size() == 2) {
      // With only two numbers the year stays the current one: in day-first order "4/5" gives day
      // 4, month 5.
      if (order == TDateOrder::doDMY) { day = a.Value; month = b.Value; }
      else { month = a.Value; day = b.Value; }
      return a.Digits <= 2 && b.Digits <= 2;
    }
    const TDateToken& c = tokens[2];
    const TDateToken *d = nullptr, *m = nullptr, *y = nullptr;
    switch (order) {
      case TDateOrder::doMDY: m = &a; d = &b; y = &c; break;
      case TDateOrder::doDMY: d = &a; m = &b; y = &c; break;
      case TDateOrder::doYMD: y = &a; m = &b; d = &c; break;
    }
    // Day and month may have at most two digits; the year may have up to four.
    if (d->Digits > 2 || m->Digits > 2) return false;
    day = d->Value;
    month = m->Value;
    year = YearOf(*y, settings);
    return true;
  }
  month = tokens[nameAt].Value;
  std::vector<TDateToken> numbers;
  for (std::size_t k = 0; k < tokens.size(); ++k)
    if (k != nameAt) numbers.push_back(tokens[k]);
  if (numbers.empty()) return false;
  if (numbers.size() == 1) {
    // "4-April" is a day; after the name, a short number is a day ("April 4")
    // and a long one a year ("April 2005", the first of the month).
    if (nameAt == 0 && numbers[0].Digits > 2) {
      year = numbers[0].Value;
      day = 1;
      return true;
    }
    day = numbers[0].Value;
    return numbers[0].Digits <= 2;
  }
  // Two numbers with a name: they are day and year in the locale's order.
  const bool yearFirst = order == TDateOrder::doYMD;
  const TDateToken& d = yearFirst ? numbers[1] : numbers[0];
  const TDateToken& y = yearFirst ? numbers[0] : numbers[1];
  if (d.Digits > 2) return false;
  day = d.Value;
  year = YearOf(y, settings);
  return true;
}

// Matches an AM/PM marker at pos: 0 for AM, 12 for PM, -1 for none.
int MatchAmPm(std::u16string_view text, std::size_t& pos, const TFormatSettings& settings) {
  // The locale strings are tried before the English ones, and AM before PM.
  const std::u16string_view candidates[4] = {settings.TimeAMString, u"AM", settings.TimePMString, u"PM"};
  for (int k = 0; k < 4; ++k) {
    if (StartsWithIgnoreCase(text, pos, candidates[k])) {
      pos += candidates[k].size();
      return k < 2 ? 0 : 12;
    }
  }
  return -1;
}

void SkipBlanks(std::u16string_view text, std::size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

bool ScanNumber(std::u16string_view text, std::size_t& pos, int maxDigits, int& value, int& digits) {
  value = 0;
  digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    // Too many digits fail rather than being cut off.
    if (++digits > maxDigits) return false;
    value = value * 10 + (text[pos++] - u'0');
  }
  return digits > 0;
}

} // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // February gains one day in a leap year.
  return kDays[month - 1] + (month == 2 && IsLeapYear(year));
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  // DaysInMonth gives 0 for an invalid month, so the day check also rejects that month.
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
  value = static_cast<TDateTime>(DaysFromCivil(year, month, day) - kSerialEpoch);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      milliSecond < 0 || milliSecond > 999)
    return false;
  // Computed in 64-bit: 18:00:00.000 is 64800000 ms, i.e. 0.75 of a day.
  const std::int64_t msecs = ((hour * 60LL + minute) * 60 + second) * 1000 + milliSecond;
  value = static_cast<TDateTime>(msecs) / kMSecsPerDay;
  return true;
}

bool IsValidDateTime(TDateTime value) {
  std::int64_t day = 0, msecs = 0;
  return SplitSerial(value, day, msecs);
}

bool DecodeDateTime(TDateTime value, TDateTimeParts& parts) {
  std::int64_t day = 0, msecs = 0;
  if (!SplitSerial(value, day, msecs)) return false;
  parts.Date = CivilFromDays(day + kSerialEpoch);
  parts.Time.Hour = static_cast<int>(msecs / 3600000);
  parts.Time.Minute = static_cast<int>(msecs / 60000 % 60);
  parts.Time.Second = static_cast<int>(msecs / 1000 % 60);
  parts.Time.MilliSecond = static_cast<int>(msecs % 1000);
  // 30 December 1899 was a Saturday.
  parts.DayOfWeek = static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
  return true;
}

bool DecodeDate(TDateTime value, TDateParts& parts) {
  TDateTimeParts all;
  if (!DecodeDateTime(value, all)) return false;
  parts = all.Date;
  return true;
}

bool DecodeTime(TDateTime value, TTimeParts& parts) {
  TDateTimeParts all;
  if (!DecodeDateTime(value, all)) return false;
  parts = all.Time;
  return true;
}

int DayOfWeek(TDateTime value) {
  TDateTimeParts parts;
  return DecodeDateTime(value, parts) ? parts.DayOfWeek : 0;
}

TDateTime CurrentDateTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  TDateTime date = 0, time = 0;
  TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
  // A leap second (tm_sec 60) would make TryEncodeTime fail, so it is clamped to 59.
  TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                static_cast<int>(millis), time);
  return date + time;
}

int CurrentYear() {
  TDateParts parts;
  DecodeDate(CurrentDateTime(), parts);
  return parts.Year;
}

int ExpandTwoDigitYear(int year, int centuryWindow, int currentYear) {
  const int centuryBase = currentYear - centuryWindow;
  int result = year + centuryBase / 100 * 100;
  // Example: window 50 and current year 2050 give base 2000, so 30 becomes 2030. A window of 0
  // keeps the year in the current century.
  if (centuryWindow > 0 && result < centuryBase) result += 100;
  return result;
}

std::optional<std::u16string> FormatDateTime(std::u16string_view picture, TDateTime value,
                                             const TFormatSettings& settings) {
  TDateTimeParts parts;
  if (!DecodeDateTime(value, parts)) return std::nullopt;
  TDateTimeWriter writer(parts, settings);
  writer.Write(picture, 0);
  return writer.Take();
}

bool TryStrToDate(std::u16string_view text, const TFormatSettings& settings, TDateTime& value) {
  std::vector<TDateToken> tokens;
  if (!TokeniseDate(TrimText(text), settings, tokens)) return false;
  int year = 0, month = 0, day = 0;
  if (!AssignDate(tokens, settings, year, month, day)) return false;
  return TryEncodeDate(year, month, day, value);
}

bool TryStrToTime(std::u16string_view text, const TFormatSettings& settings, TDateTime& value) {
  const std::u16string_view s = TrimText(text);
  std::size_t pos = 0;
  // A marker may come first ("PM 10:30"); it is looked for again after the number only when none
  // was found here.
  int baseHour = MatchAmPm(s, pos, settings);
  SkipBlanks(s, pos);
  int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
  if (!ScanNumber(s, pos, 2, hour, digits)) return false;
  bool hasMinutes = false;
  if (pos < s.size() && s[pos] == settings.TimeSeparator) {
    ++pos;
    if (!ScanNumber(s, pos, 2, minute, digits)) return false;
    hasMinutes = true;
    if (pos < s.size() && s[pos] == settings.TimeSeparator) {
      ++pos;
      if (!ScanNumber(s, pos, 2, second, digits)) return false;
      if (pos < s.size() && s[pos] == settings.DecimalSeparator) {
        ++pos;
        // A decimal fraction of a second, rounded to milliseconds.
        double fraction = 0, scale = 0.1;
        const std::size_t start = pos;
        // At most nine fractional digits are read; any further digits remain and fail the end
        // check.
        while (pos < s.size() && IsDigit(s[pos]) && pos - start < 9) {
          fraction += (s[pos++] - u'0') * scale;
          scale /= 10;
        }
        if (pos == start) return false;
        msec = static_cast<int>(std::lround(fraction * 1000));
        // ".9996" rounds to 1000 ms and is capped at 999, so it never carries into the next
        // second.
        if (msec > 999) msec = 999;
      }
    }
  }
  SkipBlanks(s, pos);
  if (baseHour < 0) baseHour = MatchAmPm(s, pos, settings);
  // Any text left over fails the whole time.
  if (pos != s.size()) return false;
  if (baseHour >= 0) {
    // With a marker the hour must be 1..12: "12 AM" gives 0 and "10 PM" gives 22.
    if (hour == 0 || hour > 12) return false;
    hour = hour % 12 + baseHour;
  } else if (!hasMinutes) {
    // Without a marker, an hour alone is rejected.
    return false;
  }
  return TryEncodeTime(hour, minute, second, msec, value);
}

} // namespace tabulora
