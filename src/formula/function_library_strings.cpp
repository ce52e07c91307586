// More text and information functions: NA, ERROR.TYPE, N, T, VALUE, CHAR,
// CODE, FIND, SEARCH, SUBSTITUTE, REPLACE, REPT, EXACT, PROPER, HYPERLINK
// and TEXT, with the semantics of the common spreadsheet programs.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "formula/formulas_cache.h"
#include "formula/function_library.h"
#include "formula/function_library_support.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "platform/unicode_text.h"
#include "styles/text_conversion.h"

namespace tabulora {

using namespace funclib;

namespace {

// The longest text SUBSTITUTE, REPLACE and REPT may give; anything longer is #VALUE!.
constexpr std::size_t kMaxTextLength = 32767;

void Na(TcxSSFunctionHandler& h) {
  // The arguments are dropped unread before the #N/A result.
  DropParams(h, h.ParamsCount());
  Fail(h, ecNA);
}

// 1 #NULL!, 2 #DIV/0!, 3 #VALUE!, 4 #REF!, 5 #NAME!, 6 #NUM!, 7 #N/A!;
// #N/A! for a value that is no error.
void ErrorType(TcxSSFunctionHandler& h) {
  // An error argument may come through as its text or stay in the handler's error code, so both
  // are checked.
  std::u16string text = h.GetStringParameter();
  TcxSSErrorCode code = ErrorCodeOfText(text);
  if (code == ecNone) code = h.ErrorCode();
  // The error is cleared so that a known error gives its number rather than staying an error; the
  // enum's value is the result.
  h.SetErrorCode(ecNone);
  if (code == ecNone) return Fail(h, ecNA);
  h.SetFloatResult(code);
}

void N(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (args.size() != 1) return Fail(h, ecValue);
  if (h.Error()) return Fail(h, h.ErrorCode());
  TArgValue v = SingleValue(h, args[0]);
  // A literal typed as neither number nor boolean counts as text, so N("5") is 0 even though the
  // value may read as a number.
  bool isText = !args[0].IsReference && args[0].Type != tcNumber && args[0].Type != tcBoolean;
  // TRUE gives 1, FALSE 0, a number itself, anything else 0.
  h.SetFloatResult(v.IsBoolean ? (v.BooleanValue ? 1 : 0) : (v.IsNumber && !isText ? v.Number : 0));
}

void T(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (args.size() != 1) return Fail(h, ecValue);
  if (h.Error()) return Fail(h, h.ErrorCode());
  TArgValue v = SingleValue(h, args[0]);
  // For a reference, text is any value that is neither number nor boolean; for a literal the
  // argument's type decides.
  bool text = args[0].IsReference ? !v.IsNumber && !v.IsBoolean
                                  : args[0].Type != tcNumber && args[0].Type != tcBoolean;
  h.SetStringResult(text ? v.Text : u"");
}

// A number, a percentage, a currency amount, or a date and/or time.
void Value(TcxSSFunctionHandler& h) {
  std::u16string text = h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  std::u16string_view trimmed = TrimText(text);
  const TFormatSettings& settings = h.Cache().Owner().FormatSettings();
  double value = 0;
  std::int64_t currency = 0;
  TDateTime date = 0;
  // Tried in order: a plain number, a number with a trailing percent sign ("12%" gives 0.12), a
  // currency amount, then a date or time.
  if (TextToNumber(h, trimmed, value)) return SetNumber(h, value);
  if (!trimmed.empty() && trimmed.back() == u'%' &&
      TextToNumber(h, TrimText(trimmed.substr(0, trimmed.size() - 1)), value))
    return SetNumber(h, value / 100);
  if (TryTextToCurrency(trimmed, currency, settings))
    return SetNumber(h, static_cast<double>(currency) / 10000);
  if (TryTextToDateTime(trimmed, date, settings)) return SetNumber(h, date);
  Fail(h, ecValue);
}

// Characters 0x80..0x9F of the Windows ANSI code page; the others map to
// themselves.
constexpr std::array<char16_t, 32> kAnsi80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void Char(TcxSSFunctionHandler& h) {
  // The code is truncated, so 65.9 gives code 65; codes 1 to 255 are allowed.
  double code = std::trunc(h.GetFloatParameter());
  if (h.Error()) return Fail(h, h.ErrorCode());
  if (code < 1 || code > 255) return Fail(h, ecValue);
  auto c = static_cast<char16_t>(code);
  // Codes 0x80 to 0x9F are looked up in kAnsi80; all others are used as they stand.
  if (c >= 0x80 && c <= 0x9F) c = kAnsi80[c - 0x80];
  h.SetStringResult(std::u16string(1, c));
}

void Code(TcxSSFunctionHandler& h) {
  std::u16string text = h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  if (text.empty()) return Fail(h, ecValue);
  // Only the first UTF-16 unit counts; one above 0xFF gives "?" unless kAnsi80 holds it.
  char16_t c = text[0];
  double code = c <= 0xFF ? c : u'?';
  auto it = std::find(kAnsi80.begin(), kAnsi80.end(), c);
  // A table hit gives 0x80 plus its index; a unit from 0x80 to 0x9F that the table does not hold
  // gives "?".
  if (it != kAnsi80.end()) code = 0x80 + static_cast<double>(it - kAnsi80.begin());
  else if (c >= 0x80 && c <= 0x9F) code = u'?';
  h.SetFloatResult(code);
}

// FIND is case-sensitive without wildcards; SEARCH ignores case and knows
// "?", "*" and "~". Both give the 1-based position from start on.
template <bool Search>
void Locate(TcxSSFunctionHandler& h) {
  // The optional start is the last argument and comes off first; start may be one past the end,
  // where only an empty search text is found.
  double start = h.ParamsCount() >= 3 ? std::trunc(h.GetFloatParameter()) : 1;
  std::u16string within = h.GetStringParameter();
  std::u16string what = h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  if (start < 1 || start > static_cast<double>(within.size()) + 1) return Fail(h, ecValue);
  auto from = static_cast<std::size_t>(start) - 1;
  // An empty search text is found at start itself.
  if (what.empty()) return h.SetFloatResult(start);
  if (!Search) {
    std::size_t at = within.find(what, from);
    if (at == std::u16string::npos) return Fail(h, ecValue);
    return h.SetFloatResult(static_cast<double>(at) + 1);
  }
  if (what.find_first_of(u"?*~") == std::u16string::npos) {
    // With no wildcard characters, SEARCH is a plain search on lower-cased copies of both texts.
    std::size_t at = LowerCase(within).find(LowerCase(what), from);
    if (at == std::u16string::npos) return Fail(h, ecValue);
    return h.SetFloatResult(static_cast<double>(at) + 1);
  }
  // The trailing "*" lets the pattern match a prefix of each tail: SEARCH("b?d", "abcd") tries
  // "b?d*" against "bcd" at index 1 and gives 2.
  std::u16string pattern = what + u"*";
  for (std::size_t at = from; at < within.size(); ++at)
    if (WildcardMatch(pattern, std::u16string_view(within).substr(at)))
      return h.SetFloatResult(static_cast<double>(at) + 1);
  Fail(h, ecValue);
}

void Substitute(TcxSSFunctionHandler& h) {
  // Instance 0 means every occurrence; an instance given as 0 or below is #VALUE!.
  double instance = h.ParamsCount() >= 4 ? std::trunc(h.GetFloatParameter()) : 0;
  std::u16string replacement = h.GetStringParameter();
  std::u16string old = h.GetStringParameter();
  std::u16string text = h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  if (h.ParamsCount() >= 4 && instance < 1) return Fail(h, ecValue);
  if (old.empty()) return h.SetStringResult(text);
  std::u16string result;
  std::size_t pos = 0;
  double seen = 0;
  // Matching resumes past each occurrence, so occurrences never overlap: replacing "aa" in "aaa"
  // finds one.
  for (std::size_t at = text.find(old); at != std::u16string::npos; at = text.find(old, at + old.size())) {
    ++seen;
    if (instance != 0 && seen != instance) continue;
    result.append(text, pos, at - pos).append(replacement);
    pos = at + old.size();
    // SUBSTITUTE("aaa", "a", "b", 2) skips the first "a", replaces the second and stops, leaving
    // "aba".
    if (instance != 0) break;
  }
  result.append(text, pos, std::u16string::npos);
  if (result.size() > kMaxTextLength) return Fail(h, ecValue);
  h.SetStringResult(result);
}

void Replace(TcxSSFunctionHandler& h) {
  std::u16string replacement = h.GetStringParameter();
  double count = std::trunc(h.GetFloatParameter());
  double start = std::trunc(h.GetFloatParameter());
  std::u16string text = h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  if (start < 1 || count < 0) return Fail(h, ecValue);
  // A start past the end appends: REPLACE("abc", 5, 1, "x") gives first 3 and n 0, so "abcx".
  std::size_t first = static_cast<std::size_t>(std::min<double>(start - 1, text.size()));
  std::size_t n = static_cast<std::size_t>(std::min<double>(count, text.size() - first));
  text.replace(first, n, replacement);
  if (text.size() > kMaxTextLength) return Fail(h, ecValue);
  h.SetStringResult(text);
}

void Rept(TcxSSFunctionHandler& h) {
  double times = std::trunc(h.GetFloatParameter());
  std::u16string text = h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  // The length is checked before the text is built; fractional counts were truncated, and an empty
  // text gives an empty result for any count of 0 or more.
  if (times < 0 || (!text.empty() && times * static_cast<double>(text.size()) > kMaxTextLength))
    return Fail(h, ecValue);
  std::u16string result;
  if (!text.empty())
    for (double i = 0; i < times; ++i) result += text;
  h.SetStringResult(result);
}

void Exact(TcxSSFunctionHandler& h) {
  std::u16string b = h.GetStringParameter();
  std::u16string a = h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  // Plain string equality, so case counts.
  h.SetBooleanResult(a == b);
}

// The first letter of every word upper case, the other letters lower case.
void Proper(TcxSSFunctionHandler& h) {
  std::u16string text = h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  std::u16string result;
  bool afterLetter = false;
  for (char16_t c : text) {
    std::u16string one(1, c);
    std::u16string upper = UpperCase(one), lower = LowerCase(one);
    // A letter is any unit whose upper and lower case differ, so a digit or apostrophe ends a
    // word: "it's" becomes "It'S".
    bool letter = upper != lower;
    result += letter ? (afterLetter ? lower : upper) : one;
    afterLetter = letter;
  }
  h.SetStringResult(result);
}

// The text a hyperlink cell shows: its friendly name, or the link itself.
void Hyperlink(TcxSSFunctionHandler& h) {
  std::u16string name = h.GetStringParameter();
  // The second argument is read and dropped; only the first is shown.
  if (h.ParamsCount() >= 2) h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  h.SetStringResult(name);
}

bool IsDateTimeCode(std::u16string_view format) {
  for (char16_t c : format) {
    // Setting bit 0x20 lower-cases ASCII letters, so "Y" and "y" both count.
    char16_t l = c | 0x20;
    if (l == u'y' || l == u'd' || l == u'h' || l == u's' || l == u'm') return true;
  }
  return false;
}

// A date-time format code in the picture language of the date routines:
// "m" runs next to hours or before seconds mean minutes.
std::u16string DatePicture(std::u16string_view format) {
  std::u16string picture;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char16_t l = format[i] | 0x20;
    if (l == u'e') {
      picture += u"yyyy";  // "e": the year in full
      continue;
    }
    if (l != u'm') {
      picture.push_back(format[i]);
      continue;
    }
    std::size_t end = i;
    while (end < format.size() && (format[end] | 0x20) == u'm') ++end;
    std::u16string_view before = TrimText(picture);
    std::size_t next = format.find_first_not_of(u": ", end);
    // "hh:mm" ends the picture so far with ":", giving "nn"; "mm:ss" has "s" next, giving "nn";
    // "mm/dd" stays "mm".
    bool minutes = (!before.empty() && ((before.back() | 0x20) == u'h' || before.back() == u':')) ||
                   (next != std::u16string_view::npos && (format[next] | 0x20) == u's');
    picture.append(end - i, minutes ? u'n' : u'm');
    // Set to the run's last index so the loop's increment moves past the run.
    i = end - 1;
  }
  return picture;
}

// TEXT(value, format): dates and times through the date routines; numbers
// with "0"/"#" digits, decimals after ".", grouping by "," and "%", with
// literal text before and after. A value that is no number stays as it is.
void Text(TcxSSFunctionHandler& h) {
  std::u16string format = h.GetStringParameter();
  std::u16string valueText = h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  double value = 0;
  // Text that does not read as a number is returned unchanged.
  if (!TextToNumber(h, valueText, value)) return h.SetStringResult(valueText);
  const TFormatSettings& settings = h.Cache().Owner().FormatSettings();
  std::u16string plain;
  // Quotes and backslashes are removed, so literal text joins the code as plain characters.
  for (char16_t c : format)
    if (c != u'"' && c != u'\\') plain.push_back(c);
  if (IsDateTimeCode(plain)) {
    std::optional<std::u16string> text = FormatDateTime(DatePicture(plain), value, settings);
    if (!text) return Fail(h, ecValue);
    return h.SetStringResult(*text);
  }
  std::size_t first = plain.find_first_of(u"0#.");
  std::size_t last = plain.find_last_of(u"0#.,%");
  // With no digit placeholder or point, the format text itself is the result.
  if (first == std::u16string::npos) return h.SetStringResult(plain);
  std::u16string_view code = std::u16string_view(plain).substr(first, last - first + 1);
  std::size_t point = code.find(u'.');
  // "0" places always show a digit, "#" places only a significant one.
  int decimals = 0, requiredDecimals = 0;
  if (point != std::u16string_view::npos)
    for (char16_t c : code.substr(point + 1)) {
      // For "0.0#", decimals is 2 and requiredDecimals 1: 1.5 shows "1.5", 1.25 shows "1.25".
      if (c == u'0' || c == u'#') ++decimals;
      if (c == u'0') requiredDecimals = decimals;
    }
  std::size_t requiredWhole = 0;
  const std::u16string_view wholeCode = code.substr(0, point);
  // Places from the first whole "0" are required: "#,#00" needs 2 digits, so 5 shows "05".
  if (std::size_t zero = wholeCode.find(u'0'); zero != std::u16string_view::npos)
    for (char16_t c : wholeCode.substr(zero)) requiredWhole += c == u'0' || c == u'#';
  bool grouped = code.substr(0, point).find(u',') != std::u16string_view::npos;
  bool percent = plain.find(u'%') != std::u16string::npos;
  double shown = RoundToDigits(percent ? value * 100 : value, decimals);
  // The first snprintf measures the length, the second writes; the extra byte holds the
  // terminator, popped afterwards.
  std::string digits(std::snprintf(nullptr, 0, "%.*f", decimals, std::fabs(shown)) + 1, '\0');
  std::snprintf(digits.data(), digits.size(), "%.*f", decimals, std::fabs(shown));
  digits.pop_back();
  std::size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  // With no "0" before the point, a zero whole part is left out: 0.5 with "#.##" shows ".5".
  if (whole == "0" && code.substr(0, point).find(u'0') == std::u16string_view::npos) whole.clear();
  if (whole.size() < requiredWhole) whole.insert(0, requiredWhole - whole.size(), '0');
  while (dot != std::string::npos && digits.size() - dot - 1 > static_cast<std::size_t>(requiredDecimals) &&
         digits.back() == '0')
    digits.pop_back();
  std::u16string number = shown < 0 ? u"-" : u"";
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A separator goes where a multiple of three digits remains: 1234567 shows "1,234,567" with
    // the settings' separator.
    if (grouped && i > 0 && (whole.size() - i) % 3 == 0) number.push_back(settings.ThousandSeparator);
    number.push_back(static_cast<char16_t>(whole[i]));
  }
  if (dot != std::string::npos) {
    number.push_back(settings.DecimalSeparator);
    for (std::size_t i = dot + 1; i < digits.size(); ++i) number.push_back(static_cast<char16_t>(digits[i]));
  }
  std::u16string suffix = plain.substr(last + 1);
  // When "%" lies inside the code it is not in the suffix, so it is added back: 0.25 with "0%"
  // shows "25%".
  if (percent && suffix.find(u'%') == std::u16string::npos) suffix.insert(0, u"%");
  h.SetStringResult(plain.substr(0, first) + number + suffix);
}

} // namespace

void AddMoreTextFunctions(std::vector<TFunctionBody>& bodies) {
  // Locate<false> is the case-sensitive search, Locate<true> the wildcard one.
  bodies.insert(bodies.end(), {
                                  {10, Na},
                                  {261, ErrorType},
                                  {131, N},
                                  {130, T},
                                  {33, Value},
                                  {111, Char},
                                  {121, Code},
                                  {124, Locate<false>},
                                  {82, Locate<true>},
                                  {120, Substitute},
                                  {119, Replace},
                                  {30, Rept},
                                  {117, Exact},
                                  {114, Proper},
                                  {359, Hyperlink},
                                  {48, Text},
                              });
}

} // namespace tabulora
