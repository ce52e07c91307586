// The whole function library and its shared helpers.

#include "formula/function_library.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formula/formulas_cache.h"
#include "formula/function_library_support.h"
#include "formula/general_number.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

namespace tabulora {

namespace funclib {

namespace {
char16_t DecimalSeparator(const TcxSSFunctionHandler& handler) {
  return handler.Cache().Owner().FormatSettings().DecimalSeparator;
}
} // namespace

// The value is reset to 0 so that it reads 0 after every false return. Empty text is never a
// number, and neither is text ending in E or e, so "1E" is refused before it reaches the parser.
bool TextToNumber(const TcxSSFunctionHandler& handler, std::u16string_view text, double& value) {
  value = 0;
  if (text.empty() || text.back() == u'E' || text.back() == u'e') return false;
  if (TryGeneralTextToFloat(text, DecimalSeparator(handler), value)) return true;
  value = 0;
  return false;
}

// Discards the parsed value. COUNT and AVERAGE use this test through IsNumberValue to decide which
// cell texts count as numbers.
bool IsNumberText(const TcxSSFunctionHandler& handler, std::u16string_view text) {
  double value = 0;
  return TextToNumber(handler, text, value);
}

// Formats with the same separator that TextToNumber reads, so a number made into text here can be
// read back by TextToNumber.
std::u16string NumberText(const TcxSSFunctionHandler& handler, double value) {
  return FloatToGeneralText(value, DecimalSeparator(handler));
}

// std::nearbyint follows the current rounding mode. Under the default to-nearest mode, ties go to
// the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

// Digits beyond what a double can scale (or hold) leave the value as it is.
double RoundToDigits(double x, double digits) {
  // Negative digits round to tens, hundreds and so on: digits -1 gives scale 0.1.
  double scale = std::pow(10.0, digits);
  double scaled = x * scale;
  if (!std::isfinite(scale) || !std::isfinite(scaled)) return x;
  // A scale that underflows to 0, from very negative digits, rounds every value to 0.
  if (scale == 0) return 0;
  // Rounds half away from zero. The value is truncated, then stepped one unit away from zero when
  // the scaled value reaches the half mark within a relative tolerance (at least 1e-15). For
  // example, x = -1.25 with 1 digit gives scaled -12.5, t = -12 and half = -12.5. The test holds,
  // so t becomes -13 and the result is -1.3.
  double t = std::trunc(scaled);
  double half = t + (x < 0 ? -0.5 : 0.5);
  double tolerance = std::max(1e-15, 1e-15 * std::min(std::fabs(scaled), std::fabs(half)));
  if (std::fabs(scaled) >= std::fabs(half) - tolerance) t += x < 0 ? -1 : 1;
  return t / scale;
}

// The result carries both the error code and that code's display text.
void Fail(TcxSSFunctionHandler& handler, TcxSSErrorCode code) {
  handler.SetError(code);
  handler.SetStringResult(ErrorCodeToStr(code));
  handler.SetError(code);  // the string result reset the result type
}

void SetNumber(TcxSSFunctionHandler& handler, double value) {
  // Infinities and NaN, such as an overflowing sum, are stored as #NUM! and never as a number.
  if (!std::isfinite(value)) {
    Fail(handler, ecNUM);
    return;
  }
  handler.SetFloatResult(value);
}

void DropParams(TcxSSFunctionHandler& handler, int count) {
  // Stops once the stack is empty, so a count larger than the stack drops only what is there.
  for (int i = 0; i < count && handler.StackCount() > 0; ++i) handler.DropValue();
}

// The ISO form of a date (2023-01-31), which is read in every locale.
bool TryIsoDate(std::u16string_view text, double& value) {
  // Accepts exactly four year digits, then one or two month digits and one or two day digits,
  // joined by '-' with nothing after. "2023-1-5" passes, while "23-01-31" and "2023-01-31x" fail.
  // The inner loop stops at four digits, so a five-digit year leaves a digit where '-' must be and
  // fails. TryEncodeDate rejects impossible dates, and value is only written on success.
  int parts[3] = {0, 0, 0};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9' && pos - start < 4)
      parts[i] = parts[i] * 10 + (text[pos++] - u'0');
    const std::size_t digits = pos - start;
    if (i == 0 ? digits != 4 : (digits < 1 || digits > 2)) return false;
    if (i < 2 && (pos >= text.size() || text[pos++] != u'-')) return false;
  }
  TDateTime date = 0;
  if (pos != text.size() || !TryEncodeDate(parts[0], parts[1], parts[2], date)) return false;
  value = date;
  return true;
}

bool FitsInt32(double value) {
  // Both bounds are inclusive. NaN fails both comparisons, so it never fits.
  return value >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
         value <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

namespace {
TArgValue ClassifyText(const TcxSSFunctionHandler& handler, std::u16string text) {
  // A number reading comes first. The texts of the localized TRUE and FALSE strings are only
  // checked when the text is not a number. The original text is kept in every case, so callers can
  // still use the text form.
  TArgValue value;
  value.IsNumber = TextToNumber(handler, text, value.Number);
  if (!value.IsNumber && text == ResString(TResString::sTrue)) value.IsBoolean = value.BooleanValue = true;
  if (!value.IsNumber && text == ResString(TResString::sFalse)) value.IsBoolean = true;
  value.Text = std::move(text);
  return value;
}
} // namespace

TArgValue CellValue(TcxSSFunctionHandler& handler, std::int32_t page, std::int32_t col,
                    std::int32_t row) {
  std::u16string text;
  // ReadCellText takes the row before the column, the reverse of this function's parameters. Every
  // cell value is rebuilt from its text, so a numeric cell comes back through TextToNumber.
  handler.Cache().ReadCellText(handler, page, row, col, text);
  return ClassifyText(handler, std::move(text));
}

TArgValue GridValue(TcxSSFunctionHandler& handler, const TArgument& arg, std::int32_t col,
                    std::int32_t row) {
  if (!arg.Array) return CellValue(handler, arg.Page, col, row);
  // Beyond the array (a range stretched to another's shape) lies nothing.
  if (col < 0 || row < 0 || col >= arg.Array->Cols || row >= arg.Array->Rows) return {};
  // At takes the row first, then the column.
  const TcxArrayValue& v = arg.Array->At(static_cast<std::size_t>(row), static_cast<std::size_t>(col));
  TArgValue value;
  // Gives array elements the same shape as cell values. Numbers get their formatted text, booleans
  // the localized TRUE or FALSE text, and errors their error text, with no error flag. Strings are
  // not reclassified, so a string "5" in an array stays text, unlike a cell holding 5.
  switch (v.Kind) {
    case TcxArrayValueKind::Empty: break;
    case TcxArrayValueKind::Number:
      value.IsNumber = true;
      value.Number = v.Number;
      value.Text = NumberText(handler, v.Number);
      break;
    case TcxArrayValueKind::String: value.Text = v.Text; break;
    case TcxArrayValueKind::Boolean:
      value.IsBoolean = true;
      value.BooleanValue = v.Boolean;
      value.Text = ResString(v.Boolean ? TResString::sTrue : TResString::sFalse);
      break;
    case TcxArrayValueKind::Error: value.Text = ErrorCodeToStr(v.Error); break;
  }
  return value;
}

TArgValue SingleValue(TcxSSFunctionHandler& handler, const TArgument& arg) {
  // A reference yields only its top-left value: a range A1:B3 gives A1.
  return arg.IsReference ? GridValue(handler, arg, arg.Area.Left, arg.Area.Top) : arg.Value;
}

std::vector<TArgument> PopArguments(TcxSSFunctionHandler& handler, int count,
                                    TSheetSpans spans) {
  // The stack holds the last argument on top, so the vector is filled back to front and args[0] is
  // the first argument. A negative count gives an empty vector and pops nothing.
  std::vector<TArgument> args(static_cast<std::size_t>(std::max(count, 0)));
  for (auto it = args.rbegin(); it != args.rend(); ++it) {
    std::uint8_t type = handler.TopItemType();
    // An array constant becomes a reference with page -1, whose area spans the whole array from
    // (0, 0). If PopArray fails, the argument stays default-constructed.
    if (type == tcArray) {
      auto array = std::make_shared<TcxArrayConstant>();
      if (handler.PopArray(*array)) {
        it->IsReference = true;
        it->Page = it->LastPage = -1;
        it->Area = TRange{0, 0, array->Cols - 1, array->Rows - 1};
        it->Array = std::move(array);
      }
      continue;
    }
    if (IsReferenceToken(type)) {
      it->IsReference = true;
      // With Taken the range may span sheets up to LastPage. With Refused, LastPage is forced to
      // Page so callers always see one sheet. A failed pop clears IsReference.
      const bool popped = spans == TSheetSpans::Taken
                              ? handler.PopSheetsRange(it->Page, it->LastPage, it->Area)
                              : handler.PopRange(it->Page, it->Area);
      if (!popped) it->IsReference = false;
      if (spans == TSheetSpans::Refused) it->LastPage = it->Page;
      continue;
    }
    std::u16string text = handler.GetStringParameter(type);
    it->Type = type;
    it->Value = ClassifyText(handler, std::move(text));
    // Only tcNumber and tcBoolean keep a boolean reading. tcString and tcLongString keep a numeric
    // reading, and every other token type loses both.
    if (type != tcNumber && type != tcBoolean) {
      // A string argument is text even when it reads as a number or boolean.
      it->Value.IsBoolean = false;
      if (type != tcString && type != tcLongString) it->Value.IsNumber = false;
    }
  }
  return args;
}

TcxSSErrorCode ErrorCodeOfText(std::u16string_view text) {
  // Walks the integer values from ecNull through ecNA and returns the first whose text matches.
  // Any other text, including empty text, gives ecNone.
  for (int code = ecNull; code <= ecNA; ++code)
    if (text == ErrorCodeToStr(static_cast<TcxSSErrorCode>(code))) return static_cast<TcxSSErrorCode>(code);
  return ecNone;
}

void SetValueResult(TcxSSFunctionHandler& handler, const TArgValue& value) {
  // Applies the same precedence as ClassifyText: number first, then boolean, then text.
  if (value.IsNumber)
    handler.SetFloatResult(value.Number);
  else if (value.IsBoolean)
    handler.SetBooleanResult(value.BooleanValue);
  else
    handler.SetStringResult(value.Text);
}

int CompareValues(const TArgValue& a, const TArgValue& b) {
  // Numbers sort before text and text before booleans, so 5 < "a" < TRUE. FALSE sorts before TRUE,
  // and text compares ignoring case. Two NaN numbers compare equal.
  auto rank = [](const TArgValue& v) { return v.IsNumber ? 0 : (v.IsBoolean ? 2 : 1); };
  if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
  if (a.IsNumber) return a.Number < b.Number ? -1 : (a.Number > b.Number ? 1 : 0);
  if (a.IsBoolean) return static_cast<int>(a.BooleanValue) - static_cast<int>(b.BooleanValue);
  return CompareTextIgnoreCase(a.Text, b.Text);
}

bool WildcardMatch(std::u16string_view pattern, std::u16string_view text) {
  // Both sides are lowercased, so matching ignores case. '*' matches any run, '?' matches one
  // character, and '~' makes the next character literal. A '~' at the very end stays a literal
  // '~'.
  std::u16string p = LowerCase(pattern), t = LowerCase(text);
  // Greedy matching with one backtrack point for the last "*": linear in
  // practice, never worse than pattern length times text length.
  std::size_t pi = 0, ti = 0, starP = std::u16string::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == u'*') {
      starP = ++pi;
      starT = ti;
      continue;
    }
    if (pi < p.size()) {
      bool escaped = p[pi] == u'~' && pi + 1 < p.size();
      char16_t c = escaped ? p[pi + 1] : p[pi];
      if ((!escaped && c == u'?') || c == t[ti]) {
        pi += escaped ? 2 : 1;
        ++ti;
        continue;
      }
    }
    // With no earlier '*' there is nothing to retry. Otherwise the star absorbs one more text
    // character. For example, "a*c" against "abxc" retries at 'b' and 'x' before 'c' matches.
    if (starP == std::u16string::npos) return false;
    pi = starP;
    ti = ++starT;
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

bool MatchesCondition(TcxSSFunctionHandler& handler, const TArgValue& value,
                      std::u16string_view criteria) {
  // Two-character operators come first so that "<=5" is not read as "<" with operand "=5".
  // Criteria with no operator mean equality.
  static constexpr std::u16string_view kOperators[] = {u"<>", u"<=", u">=", u"=", u"<", u">"};
  std::u16string_view op;
  for (std::u16string_view candidate : kOperators)
    if (criteria.substr(0, candidate.size()) == candidate) {
      op = candidate;
      break;
    }
  TArgValue operand = ClassifyText(handler, std::u16string(criteria.substr(op.size())));
  int order = 0;
  // With a numeric operand, a non-number value matches only "<>". So ">5" fails on "abc", and
  // "<>5" matches it.
  if (operand.IsNumber) {
    if (!value.IsNumber) return op == u"<>";
    order = value.Number < operand.Number ? -1 : (value.Number > operand.Number ? 1 : 0);
  } else if (op.empty() || op == u"=" || op == u"<>") {
    // Equality against text uses wildcards, and a number never equals a text operand. An empty
    // operand, from "=" or "", matches only empty values, and "<>" then matches only non-empty
    // ones.
    bool equal = !value.IsNumber && WildcardMatch(operand.Text, value.Text);
    if (operand.Text.empty()) equal = value.Text.empty();
    return op == u"<>" ? !equal : equal;
  } else {
    // Ordering against a text operand compares text ignoring case, and numbers never match.
    if (value.IsNumber) return false;
    order = CompareTextIgnoreCase(value.Text, operand.Text);
  }
  if (op == u"<>") return order != 0;
  if (op == u"<=") return order <= 0;
  if (op == u">=") return order >= 0;
  if (op == u"<") return order < 0;
  if (op == u">") return order > 0;
  return order == 0;
}

std::u16string CriteriaText(TcxSSFunctionHandler& handler, const TArgument& arg) {
  // A range given as criteria uses its top-left cell's text.
  return SingleValue(handler, arg).Text;
}

} // namespace funclib

const std::vector<TFunctionBody>& FunctionLibrary() {
  // Built once, on the first call, through a function-local static, which C++ initializes once
  // even with concurrent callers. The order of the Add calls is the order of the vector.
  static const std::vector<TFunctionBody> bodies = [] {
    std::vector<TFunctionBody> all;
    AddAggregateFunctions(all);
    AddLogicalFunctions(all);
    AddMathFunctions(all);
    AddDateFunctions(all);
    AddTextFunctions(all);
    AddLookupFunctions(all);
    AddStatisticalFunctions(all);
    AddFinancialFunctions(all);
    AddMoreTextFunctions(all);
    return all;
  }();
  return bodies;
}

} // namespace tabulora
