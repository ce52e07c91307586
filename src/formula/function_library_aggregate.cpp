// Aggregates over all argument values: SUM, SUMSQ, MAX, MIN, the counts,
// AVERAGE, AVERAGEA and COUNTIF.

#include "formula/function_library.h"
#include "formula/function_library_support.h"

namespace tabulora {

using namespace funclib;

namespace {

double SumValues(TcxSSFunctionHandler& h) {
  // Each callback adds value times repeat, so a value passed with a repeat count of n adds n
  // times.
  double sum = 0;
  h.EnumParamValues([&sum](TcxSSFunctionHandler&, double value, const std::u16string&,
                           std::int64_t repeat) { sum += value * static_cast<double>(repeat); },
                    vtFloat);
  return sum;
}

// Counts the texts of all argument values that pass the test.
template <typename Test>
double CountTexts(TcxSSFunctionHandler& h, Test test) {
  // vtString hands each value as text. A passing text adds its repeat count.
  double count = 0;
  h.EnumParamValues(
      [&](TcxSSFunctionHandler& handler, double, const std::u16string& text, std::int64_t repeat) {
        if (test(handler, text)) count += static_cast<double>(repeat);
      },
      vtString);
  return count;
}

// Three tests for CountTexts: text readable as a number, non-empty text, and empty text.
bool IsNumberValue(TcxSSFunctionHandler& h, const std::u16string& text) { return IsNumberText(h, text); }
bool IsFilled(TcxSSFunctionHandler&, const std::u16string& text) { return !text.empty(); }
bool IsBlank(TcxSSFunctionHandler&, const std::u16string& text) { return text.empty(); }

// Going through SetNumber turns an overflowing sum into #NUM!.
void Sum(TcxSSFunctionHandler& h) { SetNumber(h, SumValues(h)); }

void SumSq(TcxSSFunctionHandler& h) {
  double sum = 0;
  h.EnumParamValues(
      [&sum](TcxSSFunctionHandler&, double value, const std::u16string&, std::int64_t repeat) {
        sum += value * value * static_cast<double>(repeat);
      },
      vtFloat);
  SetNumber(h, sum);
}

template <bool Greater>
void Extreme(TcxSSFunctionHandler& h) {
  // The first value seeds best, and later ones replace it only when strictly greater, for true, or
  // strictly smaller, for false. With no values the result is 0. Repeat counts are ignored because
  // repeats cannot change an extreme.
  double best = 0;
  bool any = false;
  h.EnumParamValues(
      [&](TcxSSFunctionHandler&, double value, const std::u16string&, std::int64_t) {
        if (!any || (Greater ? value > best : value < best)) best = value;
        any = true;
      },
      vtFloat);
  SetNumber(h, best);
}

void Count(TcxSSFunctionHandler& h) { h.SetFloatResult(CountTexts(h, IsNumberValue)); }
void CountA(TcxSSFunctionHandler& h) { h.SetFloatResult(CountTexts(h, IsFilled)); }
void CountBlank(TcxSSFunctionHandler& h) { h.SetFloatResult(CountTexts(h, IsBlank)); }

// The arguments are enumerated twice: counted on a copy, summed on the
// originals, so that a cell counts by its text and adds by its number.
template <bool (*Counted)(TcxSSFunctionHandler&, const std::u16string&)>
void Average(TcxSSFunctionHandler& h) {
  // The parameters are duplicated so that CountTexts consumes the copy. SetParamsCount then
  // restores the count, and SumValues consumes the originals. Without the copy, the sum would find
  // no parameters. Average<IsNumberValue> counts only number-readable texts, while
  // Average<IsFilled> counts every non-empty one.
  int params = h.ParamsCount();
  h.DuplicateParams();
  double count = CountTexts(h, Counted);
  h.SetParamsCount(params);
  double sum = SumValues(h);
  // The check comes after the sum, so both enumerations consume the parameters even when nothing
  // is counted.
  if (count == 0) {
    Fail(h, ecDivZero);
    return;
  }
  SetNumber(h, sum / count);
}

// COUNTIF(range, criteria): the values of the range that meet the criteria
// (see MatchesCondition).
void CountIf(TcxSSFunctionHandler& h) {
  // Takes every parameter off the stack before validating, so a wrong argument count still leaves
  // the stack consumed.
  const std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (h.Error()) return Fail(h, h.ErrorCode());
  if (args.size() != 2) return Fail(h, ecValue);
  const std::u16string criteria = CriteriaText(h, args[1]);
  double count = 0;
  // Each value of the first argument is tested against the same criteria text. A single
  // non-reference value is tested alone.
  ForEachValue(h, args[0], [&](const TArgValue& value) {
    if (MatchesCondition(h, value, criteria)) ++count;
  });
  h.SetFloatResult(count);
}

} // namespace

void AddAggregateFunctions(std::vector<TFunctionBody>& bodies) {
  // Each pair binds a token to its body. Extreme<true> keeps the larger value and Extreme<false>
  // the smaller.
  bodies.insert(bodies.end(), {
                                  {4, Sum},
                                  {321, SumSq},
                                  {7, Extreme<true>},
                                  {6, Extreme<false>},
                                  {0, Count},
                                  {169, CountA},
                                  {347, CountBlank},
                                  {5, Average<IsNumberValue>},
                                  {361, Average<IsFilled>},
                                  {346, CountIf},
                              });
}

} // namespace tabulora
