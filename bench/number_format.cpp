// Display texts and text recognition: the grid formats every visible number
// cell on each paint, and every typed or loaded value passes the recognisers.

#include "platform/date_time.h"
#include "styles/ss_utils.h"
#include "styles/text_conversion.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace tabulora {
namespace {

// Builds 1024 values once, on first call, running from about -632,099 at i=0 through 73.14 at
// i=512 to about 631,010 at i=1023. The i / 7.0 term gives most values a fraction. The count of
// 1024 lets callers wrap an index with & 1023 instead of a modulo.
const std::vector<double>& SampleValues() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    for (int i = 0; i < 1024; ++i) v.push_back((i - 512) * 1234.5678 + i / 7.0);
    return v;
  }();
  return values;
}

void BM_FormatText(benchmark::State& state) {
  // The benchmark argument is used directly as the format, so the Arg list below decides which
  // formats are timed.
  const auto format = static_cast<TxlsDataFormat>(state.range(0));
  const TFormatSettings settings;
  const auto& values = SampleValues();
  std::size_t i = 0;
  for (auto _ : state) {
    // The colour is passed as a variable and reset on every pass, so each call starts from
    // kAutomaticColor.
    TcxSSColor color = kAutomaticColor;
    benchmark::DoNotOptimize(TcxSSUtils::FormatText(values[i++ & 1023], format, 2, color, settings));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatText)->Arg(0)->Arg(2)->Arg(4)->Arg(8)->Arg(11)->Arg(14)->Arg(22)->Arg(44)->Arg(100);

// Twelve texts of mixed kinds (plain numbers, dates and times, money-like and bracketed numbers, a
// boolean, a reference and plain words), so each recogniser meets texts it accepts and texts it
// rejects.
const std::vector<std::u16string>& SampleTexts() {
  static const std::vector<std::u16string> texts = {
      u"1234.5", u"-0.25", u"1E10", u"abc", u"3/4/2005", u"10:30 PM", u"3/4/2005 10:30",
      u"$1,234.50", u"(1,234)", u"TRUE", u"Sheet1!A1", u"12 apples"};
  return texts;
}

// Shared timing loop: the settings are built once outside the loop, so their construction is not
// timed. The texts are cycled in order, and each call counts as one processed item.
template <typename Recogniser>
void RunRecogniser(benchmark::State& state, Recogniser recognise) {
  const TFormatSettings settings;
  const auto& texts = SampleTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(recognise(texts[i], settings));
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TryTextToFloat(benchmark::State& state) {
  RunRecogniser(state, [](const std::u16string& text, const TFormatSettings& settings) {
    // Only the recogniser's return value is kept, but the output variable still gets a defined
    // starting value.
    double value = 0;
    return TryTextToFloat(text, value, settings);
  });
}
BENCHMARK(BM_TryTextToFloat);

void BM_TryTextToDateTime(benchmark::State& state) {
  RunRecogniser(state, [](const std::u16string& text, const TFormatSettings& settings) {
    TDateTime value = 0;
    return TryTextToDateTime(text, value, settings);
  });
}
BENCHMARK(BM_TryTextToDateTime);

void BM_TryTextToCurrency(benchmark::State& state) {
  RunRecogniser(state, [](const std::u16string& text, const TFormatSettings& settings) {
    std::int64_t value = 0;
    return TryTextToCurrency(text, value, settings);
  });
}
BENCHMARK(BM_TryTextToCurrency);

} // namespace
} // namespace tabulora
