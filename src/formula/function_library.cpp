// The whole function library and its shared helpers.

#include "formula/function_library.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formula/formulas_cache.h"
#include "formula/function_library_support.h"
#include "formula/general_number.h"
#include "platform/format_settings.h"

namespace tabulora {

namespace funclib {

namespace {
char16_t DecimalSeparator(const TcxSSFunctionHandler& handler) {
  return handler.Cache().Owner().FormatSettings().DecimalSeparator;
}
} // namespace

bool TextToNumber(const TcxSSFunctionHandler& handler, std::u16string_view text, double& value) {
  value = 0;
  if (text.empty() || text.back() == u'E' || text.back() == u'e') return false;
  if (TryGeneralTextToFloat(text, DecimalSeparator(handler), value)) return true;
  value = 0;
  return false;
}

bool IsNumberText(const TcxSSFunctionHandler& handler, std::u16string_view text) {
  double value = 0;
  return TextToNumber(handler, text, value);
}

std::u16string NumberText(const TcxSSFunctionHandler& handler, double value) {
  return FloatToGeneralText(value, DecimalSeparator(handler));
}

double RoundHalfEven(double value) { return std::nearbyint(value); }

// Digits beyond what a double can scale (or hold) leave the value as it is.
double RoundToDigits(double x, double digits) {
  double scale = std::pow(10.0, digits);
  double scaled = x * scale;
  if (!std::isfinite(scale) || !std::isfinite(scaled)) return x;
  if (scale == 0) return 0;
  double t = std::trunc(scaled);
  double half = t + (x < 0 ? -0.5 : 0.5);
  double tolerance = std::max(1e-15, 1e-15 * std::min(std::fabs(scaled), std::fabs(half)));
  if (std::fabs(scaled) >= std::fabs(half) - tolerance) t += x < 0 ? -1 : 1;
  return t / scale;
}

void Fail(TcxSSFunctionHandler& handler, TcxSSErrorCode code) {
  handler.SetError(code);
  handler.SetStringResult(ErrorCodeToStr(code));
  handler.SetError(code);  // the string result reset the result type
}

void SetNumber(TcxSSFunctionHandler& handler, double value) {
  if (!std::isfinite(value)) {
    Fail(handler, ecNUM);
    return;
  }
  handler.SetFloatResult(value);
}

void DropParams(TcxSSFunctionHandler& handler, int count) {
  for (int i = 0; i < count; ++i) {
    if (handler.StackCount() == 0) return;
    std::uint8_t type = 0;
    TcxSSErrorCode before = handler.ErrorCode();
    handler.GetStringParameter(type);
    handler.SetErrorCode(before);
  }
}

bool FitsInt32(double value) {
  return value >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
         value <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

} // namespace funclib

const std::vector<TFunctionBody>& FunctionLibrary() {
  static const std::vector<TFunctionBody> bodies = [] {
    std::vector<TFunctionBody> all;
    AddAggregateFunctions(all);
    AddLogicalFunctions(all);
    AddMathFunctions(all);
    AddDateFunctions(all);
    AddTextFunctions(all);
    return all;
  }();
  return bodies;
}

} // namespace tabulora
