// Text functions: LEN, LEFT, RIGHT, MID, TRIM, LOWER, UPPER, CONCATENATE,
// and the locale-formatted DOLLAR and FIXED.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "formula/formulas_cache.h"
#include "formula/function_library.h"
#include "formula/function_library_support.h"
#include "platform/format_settings.h"
#include "platform/unicode_text.h"

namespace tabulora {

using namespace funclib;

namespace {

void Len(TcxSSFunctionHandler& h) {
  std::u16string text = h.GetStringParameter();
  h.SetFloatResult(static_cast<double>(text.size()));
}

// The character count of LEFT and RIGHT: one without a second argument.
double TakeCount(TcxSSFunctionHandler& h) {
  return h.ParamsCount() == 2 ? RoundHalfEven(h.GetFloatParameter()) : 1;
}

void Left(TcxSSFunctionHandler& h) {
  double count = TakeCount(h);
  std::u16string text = h.GetStringParameter();
  if (count < 0) {
    h.SetError(ecValue);
    h.SetStringResult(text);
    return;
  }
  h.SetStringResult(text.substr(0, static_cast<std::size_t>(std::min<double>(count, text.size()))));
}

void Right(TcxSSFunctionHandler& h) {
  double count = TakeCount(h);
  std::u16string text = h.GetStringParameter();
  if (count < 0) {
    h.SetError(ecValue);
    h.SetStringResult(u"");
    return;
  }
  auto n = static_cast<std::size_t>(std::min<double>(count, text.size()));
  h.SetStringResult(text.substr(text.size() - n));
}

void Mid(TcxSSFunctionHandler& h) {
  if (h.ParamsCount() != 3) {
    DropParams(h, h.ParamsCount());
    Fail(h, ecValue);
    return;
  }
  double count = std::trunc(h.GetFloatParameter());
  double start = std::trunc(h.GetFloatParameter());
  std::u16string text = h.GetStringParameter();
  if (h.Error() || !(start >= 1 && count >= 1 && start <= static_cast<double>(text.size()))) {
    Fail(h, h.Error() ? h.ErrorCode() : ecValue);
    return;
  }
  auto first = static_cast<std::size_t>(start) - 1;
  h.SetStringResult(text.substr(first, static_cast<std::size_t>(
                                           std::min<double>(count, text.size() - first))));
}

// Leading and trailing blanks and control characters go; inner runs of
// spaces shrink to one space.
void Trim(TcxSSFunctionHandler& h) {
  std::u16string text = h.GetStringParameter();
  std::u16string_view trimmed = TrimText(text);
  std::u16string result;
  result.reserve(trimmed.size());
  for (char16_t c : trimmed) {
    if (c == u' ' && !result.empty() && result.back() == u' ') continue;
    result.push_back(c);
  }
  h.SetStringResult(result);
}

void Lower(TcxSSFunctionHandler& h) { h.SetStringResult(LowerCase(h.GetStringParameter())); }
void Upper(TcxSSFunctionHandler& h) { h.SetStringResult(UpperCase(h.GetStringParameter())); }

// Every value goes in front of those collected so far: the arguments, taken
// last first, come out in their written order; the cells of one range in
// reverse.
void Concatenate(TcxSSFunctionHandler& h) {
  std::u16string result;
  h.EnumParamValues(
      [&result](TcxSSFunctionHandler&, double, const std::u16string& text, std::int64_t) {
        // Only vacant cells come repeated, and they add nothing.
        result.insert(0, text);
      },
      vtString);
  h.SetStringResult(result);
}

// The digits of |value| with the locale's thousands and decimal separators
// and exactly decimals places (no places for decimals ≤ 0).
std::u16string GroupedDigits(double magnitude, int decimals, const TFormatSettings& settings) {
  std::string digits(std::snprintf(nullptr, 0, "%.*f", decimals, magnitude) + 1, '\0');
  std::snprintf(digits.data(), digits.size(), "%.*f", decimals, magnitude);
  digits.pop_back();
  std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::u16string result;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) result.push_back(settings.ThousandSeparator);
    result.push_back(static_cast<char16_t>(whole[i]));
  }
  if (point != std::string::npos) {
    result.push_back(settings.DecimalSeparator);
    for (std::size_t i = point + 1; i < digits.size(); ++i)
      result.push_back(static_cast<char16_t>(digits[i]));
  }
  return result;
}

// The amount placed with the currency symbol by the locale's positive
// (0..3) or negative (0..15) currency layout.
std::u16string CurrencyText(double value, int decimals, const TFormatSettings& settings) {
  const std::u16string& c = settings.CurrencyString;
  std::u16string n = GroupedDigits(std::fabs(value), decimals, settings);
  if (!(value < 0)) {
    switch (settings.CurrencyFormat) {
      case 1: return n + c;
      case 2: return c + u" " + n;
      case 3: return n + u" " + c;
      default: return c + n;
    }
  }
  switch (settings.NegCurrFormat) {
    case 1: return u"-" + c + n;
    case 2: return c + u"-" + n;
    case 3: return c + n + u"-";
    case 4: return u"(" + n + c + u")";
    case 5: return u"-" + n + c;
    case 6: return n + u"-" + c;
    case 7: return n + c + u"-";
    case 8: return u"-" + n + u" " + c;
    case 9: return u"-" + c + u" " + n;
    case 10: return n + u" " + c + u"-";
    case 11: return c + u" " + n + u"-";
    case 12: return c + u" -" + n;
    case 13: return n + u"- " + c;
    case 14: return u"(" + c + u" " + n + u")";
    case 15: return u"(" + n + u" " + c + u")";
    default: return u"(" + c + n + u")";
  }
}

// Places beyond these show no more of a double's digits.
constexpr double kMaxShownDecimals = 30;

// With one argument the value is shown with two decimals. Negative decimals
// round to tens, hundreds... and show none.
void Dollar(TcxSSFunctionHandler& h) {
  double decimals = h.ParamsCount() >= 2 ? RoundHalfEven(h.GetFloatParameter()) : 2;
  double value = h.GetFloatParameter();
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  decimals = std::min(decimals, kMaxShownDecimals);
  double rounded = RoundToDigits(value, decimals);
  if (!std::isfinite(rounded)) {
    Fail(h, ecNUM);
    return;
  }
  const TFormatSettings& settings = h.Cache().Owner().FormatSettings();
  h.SetStringResult(CurrencyText(rounded, static_cast<int>(std::max(decimals, 0.0)), settings));
}

// A number result: the value rounded half to even on its scaled value; a
// negative decimals leaves it unchanged. With one argument, two decimals.
void Fixed(TcxSSFunctionHandler& h) {
  if (h.ParamsCount() >= 3) {
    DropParams(h, h.ParamsCount() - 3);
    h.GetBooleanParameter();
  }
  double decimals = h.ParamsCount() >= 2 ? RoundHalfEven(h.GetFloatParameter()) : 2;
  double value = h.GetFloatParameter();
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  if (decimals >= 0) {
    double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    if (std::isfinite(scale) && std::isfinite(scaled)) value = RoundHalfEven(scaled) / scale;
  }
  SetNumber(h, value);
}

} // namespace

void AddTextFunctions(std::vector<TFunctionBody>& bodies) {
  bodies.insert(bodies.end(), {
                                  {32, Len},
                                  {115, Left},
                                  {116, Right},
                                  {31, Mid},
                                  {118, Trim},
                                  {112, Lower},
                                  {113, Upper},
                                  {336, Concatenate},
                                  {13, Dollar},
                                  {14, Fixed},
                              });
}

} // namespace tabulora
