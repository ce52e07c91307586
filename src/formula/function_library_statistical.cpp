// Statistics over numbers: PRODUCT, STDEV, VAR, MEDIAN, RANK, LARGE, SMALL
// and SUBTOTAL. As in the common spreadsheet programs, the cells of a
// reference count only when they hold numbers (empty cells, texts and
// booleans are left out), while a value argument counts as a number or is
// an error.

#include <algorithm>
#include <cmath>
#include <optional>

#include "formula/function_library.h"
#include "formula/function_library_support.h"

namespace tabulora {

using namespace funclib;

std::optional<std::vector<double>> funclib::CollectNumbers(TcxSSFunctionHandler& h, const std::vector<TArgument>& args) {
  std::vector<double> numbers;
  for (const TArgument& a : args) {
    if (!a.IsReference) {
      if (a.Value.IsNumber)
        numbers.push_back(a.Value.Number);
      else if (a.Value.IsBoolean)
        numbers.push_back(a.Value.BooleanValue ? 1 : 0);
      else {
        h.SetError(ecValue);
        return std::nullopt;
      }
      continue;
    }
    ForEachHeldValue(h, a, [&numbers](const TArgValue& v) {
      if (v.IsNumber) numbers.push_back(v.Number);
    });
  }
  return numbers;
}

namespace {

std::optional<std::vector<double>> PopNumbers(TcxSSFunctionHandler& h, int count) {
  std::vector<TArgument> args = PopArguments(h, count, TSheetSpans::Taken);
  if (h.Error()) return std::nullopt;
  return CollectNumbers(h, args);
}

void Finish(TcxSSFunctionHandler& h, std::optional<double> value, TcxSSErrorCode error) {
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  if (!value) {
    Fail(h, error);
    return;
  }
  SetNumber(h, *value);
}

double Product(const std::vector<double>& v) {
  if (v.empty()) return 0;
  double product = 1;
  for (double x : v) product *= x;
  return product;
}

double Sum(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return sum;
}

// Variance over n - 1 (sample) or n (population); nullopt without enough values.
std::optional<double> Variance(const std::vector<double>& v, bool sample) {
  std::size_t n = v.size();
  if (n == 0 || (sample && n < 2)) return std::nullopt;
  double mean = Sum(v) / static_cast<double>(n);
  double squares = 0;
  for (double x : v) squares += (x - mean) * (x - mean);
  return squares / static_cast<double>(sample ? n - 1 : n);
}

std::optional<double> Deviation(const std::vector<double>& v, bool sample) {
  std::optional<double> var = Variance(v, sample);
  if (!var) return std::nullopt;
  return std::sqrt(*var);
}

std::optional<double> Median(std::vector<double> v) {
  if (v.empty()) return std::nullopt;
  std::sort(v.begin(), v.end());
  std::size_t mid = v.size() / 2;
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

void ProductFunction(TcxSSFunctionHandler& h) {
  auto v = PopNumbers(h, h.ParamsCount());
  Finish(h, v ? std::optional<double>(Product(*v)) : std::nullopt, ecValue);
}

template <bool Sample, bool Root>
void Spread(TcxSSFunctionHandler& h) {
  auto v = PopNumbers(h, h.ParamsCount());
  Finish(h, v ? (Root ? Deviation(*v, Sample) : Variance(*v, Sample)) : std::nullopt, ecDivZero);
}

void MedianFunction(TcxSSFunctionHandler& h) {
  auto v = PopNumbers(h, h.ParamsCount());
  Finish(h, v ? Median(*v) : std::nullopt, ecNUM);
}

// LARGE and SMALL: the k-th largest or smallest value.
template <bool Largest>
void Kth(TcxSSFunctionHandler& h) {
  double k = std::ceil(h.GetFloatParameter());
  auto v = PopNumbers(h, h.ParamsCount() - 1);
  std::optional<double> result;
  if (v && k >= 1 && k <= static_cast<double>(v->size())) {
    auto at = v->begin() + static_cast<std::ptrdiff_t>(k - 1);
    if (Largest)
      std::nth_element(v->begin(), at, v->end(), std::greater<double>());
    else
      std::nth_element(v->begin(), at, v->end());
    result = *at;
  }
  Finish(h, result, ecNUM);
}

// RANK(number, ref[, order]): 1 for the largest (order 0) or the smallest
// (order not 0); #N/A when the number is not in the list.
void Rank(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  const TArgValue number = args.empty() ? TArgValue() : SingleValue(h, args[0]);
  const TArgValue order = args.size() == 3 ? SingleValue(h, args[2]) : TArgValue();
  if (h.Error() || args.size() < 2 || args.size() > 3 || !args[1].IsReference ||
      !number.IsNumber || !IsSingleValue(args[0])) {
    Fail(h, h.Error() ? h.ErrorCode() : ecValue);
    return;
  }
  bool ascending = order.IsNumber && order.Number != 0;
  double x = number.Number;
  auto v = CollectNumbers(h, {args[1]});
  if (!v || std::find(v->begin(), v->end(), x) == v->end()) {
    Fail(h, ecNA);
    return;
  }
  double rank = 1;
  for (double y : *v)
    if (ascending ? y < x : y > x) ++rank;
  h.SetFloatResult(rank);
}

// SUBTOTAL(kind, refs...): 1 AVERAGE, 2 COUNT, 3 COUNTA, 4 MAX, 5 MIN,
// 6 PRODUCT, 7 STDEV, 8 STDEVP, 9 SUM, 10 VAR, 11 VARP; 101..111 the same
// (there are no hidden rows to leave out here).
void SubTotal(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  const TArgValue kindValue = args.empty() ? TArgValue() : SingleValue(h, args[0]);
  if (h.Error() || args.size() < 2 || !IsSingleValue(args[0]) || !kindValue.IsNumber) {
    Fail(h, h.Error() ? h.ErrorCode() : ecValue);
    return;
  }
  // Kinds end at 111; a larger number (1E300) must not reach the conversion to int.
  const double kindNumber = std::trunc(kindValue.Number);
  if (!(kindNumber >= 1 && kindNumber <= 111)) {
    Fail(h, ecValue);
    return;
  }
  int kind = static_cast<int>(kindNumber);
  if (kind > 100) kind -= 100;
  std::vector<TArgument> refs(args.begin() + 1, args.end());
  if (kind == 3) {
    double count = 0;
    for (const TArgument& a : refs)
      ForEachHeldValue(h, a, [&count](const TArgValue& v) { count += v.Text.empty() ? 0 : 1; });
    h.SetFloatResult(count);
    return;
  }
  auto v = CollectNumbers(h, refs);
  if (!v) {
    Fail(h, ecValue);
    return;
  }
  std::optional<double> result;
  TcxSSErrorCode error = ecDivZero;
  switch (kind) {
    case 1: if (!v->empty()) result = Sum(*v) / static_cast<double>(v->size()); break;
    case 2: result = static_cast<double>(v->size()); break;
    case 4: result = v->empty() ? 0 : *std::max_element(v->begin(), v->end()); break;
    case 5: result = v->empty() ? 0 : *std::min_element(v->begin(), v->end()); break;
    case 6: result = Product(*v); break;
    case 7: result = Deviation(*v, true); break;
    case 8: result = Deviation(*v, false); break;
    case 9: result = Sum(*v); break;
    case 10: result = Variance(*v, true); break;
    case 11: result = Variance(*v, false); break;
    default: error = ecValue; break;
  }
  Finish(h, result, error);
}

} // namespace

void AddStatisticalFunctions(std::vector<TFunctionBody>& bodies) {
  bodies.insert(bodies.end(), {
                                  {183, ProductFunction},
                                  {12, Spread<true, true>},
                                  {46, Spread<true, false>},
                                  {193, Spread<false, true>},
                                  {194, Spread<false, false>},
                                  {227, MedianFunction},
                                  {325, Kth<true>},
                                  {326, Kth<false>},
                                  {216, Rank},
                                  {344, SubTotal},
                              });
}

} // namespace tabulora
