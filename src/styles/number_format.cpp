#include "styles/number_format.h"

#include "platform/date_time.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "styles/number_pattern.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <vector>

namespace tabulora {

namespace {

constexpr std::array<std::u16string_view, 50> kBuiltInCodes = {
    u"Default",
    u"0",
    u"0.00",
    u"#,##0",
    u"#,##0.00",
    u"_($#,##0_);($#,##0)",
    u"_($#,##0_);[Red]($#,##0)",
    u"_($#,##0.00_);($#,##0.00)",
    u"_($#,##0.00_);[Red]($#,##0.00)",
    u"0%",
    u"0.00%",
    u"0.00E+00",
    u"# ?/?",
    u"# ??" u"/??",  // split so that "??/" is not read as a trigraph
    u"m/d/yy",
    u"d-mmm-y",
    u"d-mmm",
    u"mmmm-yy",
    u"h:mm AM/PM",
    u"h:mm:ss AM/PM",
    u"h:mm",
    u"h:mm:SS",
    u"m/d/yy h:mm",
    u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 23..36
    u"(#,##0_);(#,##0)",
    u"(#,##0_);[Red](#,##0)",
    u"(#,##0.00_);(#,##0.00)",
    u"(#,##0.00_);[Red](#,##0.00)",
    u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    u"_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)",
    u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
    u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)",
    u"mm:ss",
    u"[h]:mm:ss",
    u"mm:ss.0",
    u"# #0.0E+0",
    u"@",
};

constexpr std::u16string_view kDayMonthYearCode = u"dd/mm/yy";
constexpr std::u16string_view kDayMonthNameYearCode = u"dd\\.mmmm\\.yy";

// Number formatting must not depend on a rounding mode some other code left
// behind; the previous mode is restored afterwards.
class TRoundToNearestScope {
public:
  TRoundToNearestScope() : FPrevious(std::fegetround()) { std::fesetround(FE_TONEAREST); }
  ~TRoundToNearestScope() { std::fesetround(FPrevious); }
  TRoundToNearestScope(const TRoundToNearestScope&) = delete;
  TRoundToNearestScope& operator=(const TRoundToNearestScope&) = delete;

private:
  int FPrevious;
};

// ----- Custom code classification -----

// What a format code means once its literal parts are removed.
struct TCodeContent {
  std::u16string Plain;  // digit places, date/time letters, '%', ',', '.', 'e'
  bool HasDate = false;
  bool HasTime = false;
  bool HasCurrency = false;
};

// Elapsed-time sections ("[h]", "[mm]", "[ss]") are time letters; any other
// bracket is a colour, condition or locale section, where "[$sym-lcid]"
// names a currency symbol when sym is not empty.
void TakeBracket(std::u16string_view section, TCodeContent& content) {
  const bool elapsed = !section.empty() &&
                       std::all_of(section.begin(), section.end(), [&](char16_t c) {
                         return c == section[0] && (c == u'h' || c == u'm' || c == u's');
                       });
  if (elapsed) content.Plain.append(section);
  else if (section.size() >= 2 && section[0] == u'$' && section[1] != u'-')
    content.HasCurrency = true;
}

TCodeContent AnalyseCode(std::u16string_view lower) {
  TCodeContent content;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const char16_t c = lower[i];
    if (c == u'"') {
      const std::size_t end = lower.find(u'"', i + 1);
      i = end == std::u16string_view::npos ? lower.size() : end;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;  // an escaped character, or the character a space or fill is sized by
    } else if (c == u'[') {
      const std::size_t end = lower.find(u']', i + 1);
      const std::size_t stop = end == std::u16string_view::npos ? lower.size() : end;
      TakeBracket(lower.substr(i + 1, stop - i - 1), content);
      i = stop;
    } else if (lower.substr(i, 5) == u"am/pm") {
      content.HasTime = true;
      i += 4;
    } else if (lower.substr(i, 3) == u"a/p") {
      content.HasTime = true;
      i += 2;
    } else if (lower.substr(i, 7) == u"general") {
      i += 6;
    } else {
      if (c == u'$') content.HasCurrency = true;
      content.Plain += c;
    }
  }
  // Runs of date and time letters; an "m" run right after an "h" run or right
  // before an "s" run stands for minutes.
  std::vector<char16_t> runs;
  for (std::size_t i = 0; i < content.Plain.size(); ++i) {
    const char16_t c = content.Plain[i];
    if ((c == u'd' || c == u'y' || c == u'm' || c == u'h' || c == u's') &&
        (i == 0 || content.Plain[i - 1] != c))
      runs.push_back(c);
  }
  for (std::size_t k = 0; k < runs.size(); ++k) {
    switch (runs[k]) {
      case u'd':
      case u'y': content.HasDate = true; break;
      case u'h':
      case u's': content.HasTime = true; break;
      case u'm': {
        const bool minutes = (k > 0 && runs[k - 1] == u'h') || (k + 1 < runs.size() && runs[k + 1] == u's');
        (minutes ? content.HasTime : content.HasDate) = true;
        break;
      }
      default: break;
    }
  }
  return content;
}

// ----- Display text -----

const std::u16string& NumErrorText() { return ResString(TResString::sErrNum); }

std::u16string DateTimeText(std::u16string_view picture, double value,
                            const TFormatSettings& settings) {
  auto text = FormatDateTime(picture, value, settings);
  return text ? std::move(*text) : NumErrorText();
}

void AppendTwoDigits(std::u16string& out, std::int64_t number) {
  out += static_cast<char16_t>(u'0' + number / 10 % 10);
  out += static_cast<char16_t>(u'0' + number % 10);
}

// "[h]:mm:ss": the whole hours of the value, then minutes and seconds.
std::u16string ElapsedTimeText(double value, const TFormatSettings& settings) {
  if (!IsValidDateTime(value)) return NumErrorText();
  const double magnitude = std::fabs(value);
  const auto totalSeconds =
      static_cast<std::int64_t>(std::floor(magnitude * kMSecsPerDay + 0.5)) / 1000;
  std::u16string out;
  if (value < 0 && totalSeconds > 0) out += u'-';
  for (char c : std::to_string(totalSeconds / 3600)) out += static_cast<char16_t>(c);
  out += settings.TimeSeparator;
  AppendTwoDigits(out, totalSeconds / 60 % 60);
  out += settings.TimeSeparator;
  AppendTwoDigits(out, totalSeconds % 60);
  return out;
}

// "mm:ss.0": minutes and seconds of the time of day and tenths of a second.
std::u16string MinutesSecondsTenthsText(double value, const TFormatSettings& settings) {
  if (!IsValidDateTime(value)) return NumErrorText();
  const std::int64_t perDay = kMSecsPerDay / 100;
  auto tenths = static_cast<std::int64_t>(std::floor((value - std::floor(value)) * perDay + 0.5));
  if (tenths >= perDay) tenths -= perDay;
  std::u16string out;
  AppendTwoDigits(out, tenths / 600 % 60);
  out += settings.TimeSeparator;
  AppendTwoDigits(out, tenths / 10 % 60);
  out += u'.';
  out += static_cast<char16_t>(u'0' + tenths % 10);
  return out;
}

std::u16string AccountingText(double value, TxlsDataFormat format, const TFormatSettings& settings) {
  static constexpr std::u16string_view kZero[4] = {u" - ", u" $ - ", u" -   ", u" $ -   "};
  static constexpr std::u16string_view kPositive[4] = {u" #,##0 ", u" $ #,##0 ", u" #,##0.00 ",
                                                       u" $ #,##0.00 "};
  static constexpr std::u16string_view kNegative[4] = {u"(#,##0)", u"$ (#,##0)", u"(#,##0.00)",
                                                       u" $ (#,##0.00)"};
  const int k = format - 41;
  // The zero texts keep a literal "$" in every locale: they are fixed texts,
  // not patterns, and other programs show the same for these built-in codes.
  if (value == 0) return std::u16string(kZero[k]);
  return FormatNumberPattern(std::fabs(value), value > 0 ? kPositive[k] : kNegative[k], settings);
}

std::u16string SignedPatternText(double value, std::u16string_view positive,
                                 std::u16string_view negative, const TFormatSettings& settings) {
  return FormatNumberPattern(std::fabs(value), value >= 0 ? positive : negative, settings);
}

std::u16string PercentText(double value, std::u16string_view pattern, const TFormatSettings& settings) {
  const double percent = value * 100;
  return std::isfinite(percent) ? FormatNumberPattern(percent, pattern, settings) : NumErrorText();
}

std::u16string FixedText(double value, int precision, const TFormatSettings& settings) {
  if (value == 0) return u"0";
  std::u16string pattern = u"0";
  if (precision > 0) {
    pattern += u'.';
    pattern.append(precision, u'0');
  }
  return FormatNumberPattern(value, pattern, settings);
}

} // namespace

std::u16string_view BuiltInFormatCode(TxlsDataFormat index) {
  if (index < kBuiltInCodes.size()) return kBuiltInCodes[index];
  if (index == kDayMonthYearFormat) return kDayMonthYearCode;
  if (index == kDayMonthNameYearFormat) return kDayMonthNameYearCode;
  return {};
}

bool IsValidFormatIndex(TxlsDataFormat index) {
  return (index >= 1 && index <= 48) || index == kDayMonthYearFormat ||
         index == kDayMonthNameYearFormat;
}

bool IsDateTimeFormat(TxlsDataFormat index) {
  return IsValidFormatIndex(index) &&
         ((index >= 14 && index <= 22) || (index >= 45 && index <= 47) || index >= 164);
}

bool IsCurrencyFormat(TxlsDataFormat index) {
  return IsValidFormatIndex(index) && ((index >= 5 && index <= 8) || (index >= 42 && index <= 44));
}

bool IsNumberFormat(TxlsDataFormat index) {
  return IsValidFormatIndex(index) && ((index >= 1 && index <= 4) || (index >= 9 && index <= 13) ||
                                       (index >= 37 && index <= 41) || index == 48);
}

void ClassifyFormatCode(std::u16string_view code, TxlsDataFormat& index) {
  if (code == kDayMonthYearCode) {
    index = kDayMonthYearFormat;
    return;
  }
  if (code == kDayMonthNameYearCode) {
    index = kDayMonthNameYearFormat;
    return;
  }
  const std::u16string lower = LowerCase(code);
  if (index == kDayMonthYearFormat || index == kDayMonthNameYearFormat) {
    if (lower == kDayMonthYearCode || lower == kDayMonthNameYearCode) return;
  } else if (IsDateTimeFormat(index)) {
    return;
  }
  const TCodeContent content = AnalyseCode(lower);
  if (content.HasDate || content.HasTime) {
    index = content.HasDate ? (content.HasTime ? 22 : 14) : 21;
    return;
  }
  if (IsCurrencyFormat(index)) return;
  if (content.HasCurrency) {
    index = 7;
    return;
  }
  if (IsNumberFormat(index)) return;
  static constexpr std::pair<char16_t, TxlsDataFormat> kNumberHints[] = {
      {u'%', 10}, {u'e', 11}, {u',', 4}, {u'.', 2}, {u'0', 1}};
  for (const auto& [character, hinted] : kNumberHints) {
    if (content.Plain.find(character) != std::u16string::npos) {
      index = hinted;
      return;
    }
  }
  index = kGeneralFormat;
}

std::u16string FormatNumberText(double value, TxlsDataFormat format, std::uint8_t precision,
                                TcxSSColor& textColor, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return NumErrorText();
  const TRoundToNearestScope roundToNearest;
  precision = std::min<std::uint8_t>(precision, 8);
  std::u16string text;
  switch (format) {
    case 0: text = FloatToTextGeneral(value, 8, precision, settings.DecimalSeparator); break;
    case 1: text = FormatNumberPattern(value, u"0", settings); break;
    case 2: text = FormatNumberPattern(value, u"0.00", settings); break;
    case 3: text = FormatNumberPattern(value, u"#,##0", settings); break;
    case 4: text = FormatNumberPattern(value, u"#,##0.00", settings); break;
    case 5:
    case 6: text = SignedPatternText(value, u"$#,##0", u"($#,##0)", settings); break;
    case 7:
    case 8: text = SignedPatternText(value, u"$#,##0.00", u"($#,##0.00)", settings); break;
    case 9: text = PercentText(value, u"0%", settings); break;
    case 10: text = PercentText(value, u"0.00%", settings); break;
    case 11: text = FormatNumberPattern(value, u"0.00E+00", settings); break;
    case 14: text = DateTimeText(settings.ShortDateFormat, value, settings); break;
    case 15: text = DateTimeText(u"d-mmmm-yy", value, settings); break;
    case 16: text = DateTimeText(u"d-mmmm", value, settings); break;
    case 17: text = DateTimeText(u"mmmm-yy", value, settings); break;
    case 18: text = DateTimeText(u"h:nn am/pm", value, settings); break;
    case 19: text = UpperCase(DateTimeText(u"h:nn\":\"ss am/pm", value, settings)); break;
    case 20: text = DateTimeText(u"h:nn", value, settings); break;
    case 21: text = DateTimeText(settings.LongTimeFormat, value, settings); break;
    case 22:
      text = IsValidDateTime(value) ? DateTimeText(settings.ShortDateFormat, value, settings) + u' ' +
                                          DateTimeText(settings.LongTimeFormat, value, settings)
                                    : NumErrorText();
      break;
    case 37:
    case 38: text = SignedPatternText(value, u" #,##0 ", u"(#,##0)", settings); break;
    case 39:
    case 40: text = SignedPatternText(value, u" #,##0.00 ", u"(#,##0.00)", settings); break;
    case 41:
    case 42:
    case 43:
    case 44: text = AccountingText(value, format, settings); break;
    case 45: text = DateTimeText(u"nn:ss", value, settings); break;
    case 46: text = ElapsedTimeText(value, settings); break;
    case 47: text = MinutesSecondsTenthsText(value, settings); break;
    case 48: text = FormatNumberPattern(value, u"##0.0E+0", settings); break;
    case kDayMonthYearFormat: text = DateTimeText(u"dd/mm/yy", value, settings); break;
    case kDayMonthNameYearFormat: text = DateTimeText(u"dd.mmmm.yy", value, settings); break;
    default: text = FixedText(value, precision, settings); break;
  }
  if (value < 0 && (format == 6 || format == 8 || format == 38 || format == 40))
    textColor = kNegativeNumberColor;
  return text;
}

} // namespace tabulora
