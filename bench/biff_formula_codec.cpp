// Formula codec speed: reading the BIFF8 tokens of =A1*B1+SUM(C1:E1) as
// text, writing the engine's tokens of that formula as BIFF8 tokens, both
// directions for one long formula (a sum of n cells), and reading one
// operand under n signs and parentheses, n nested calls or n nested
// additions; the last four must not grow faster than n log n.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "formula/formula_book.h"
#include "formula/formulas_cache.h"
#include "formula/function_handler.h"
#include "platform/format_settings.h"
#include "xls/biff_formula_codec.h"

namespace {

using namespace tabulora;


TcxBiffFormulaContext Context() {
  TcxBiffFormulaContext context;
  context.BoundSheets = {u"Sheet1"};
  context.SheetXlt = {0};
  context.XtiSupBook = {0};
  context.SupBooks = {TcxBiffFormulaContext::TSupBook()};
  return context;
}

TcxSSFuncRec Parsed(TcxSSFormulasCache& cache, const std::u16string& text) {
  TcxSSFuncRec rec;
  rec.Col = 6;
  rec.Row = 10;
  cache.FuncHandler().StringToTokens(text, rec);
  return rec;
}

std::u16string LongSum(int terms) {
  std::u16string text = u"=A1";
  for (int i = 1; i < terms; ++i) {
    const std::string row = std::to_string(i % 65536 + 1);
    text += u"+A";
    text.append(row.begin(), row.end());
  }
  return text;
}

void BM_ReadShortFormula(benchmark::State& state) {
  bench::TEmptyFormulaBook book;
  TcxSSFormulasCache cache(book);
  const TcxStackItem tokens = TokensToExcelFormat(Parsed(cache, u"=A1*B1+SUM(C1:E1)"), 1);
  const TcxBiffFormulaContext context = Context();
  TFormatSettings settings;
  TcxFormulaReader reader(settings);
  for (auto _ : state) {
    std::u16string text = reader.ConvertFormulas(6, 10, tokens.Tokens, {},
                                                 TcxBiffFormulaSource::fsCellFormula, context);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadShortFormula);

void BM_WriteShortFormula(benchmark::State& state) {
  bench::TEmptyFormulaBook book;
  TcxSSFormulasCache cache(book);
  const TcxSSFuncRec rec = Parsed(cache, u"=A1*B1+SUM(C1:E1)");
  for (auto _ : state) {
    TcxStackItem tokens = TokensToExcelFormat(rec, 1);
    benchmark::DoNotOptimize(tokens.Tokens.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteShortFormula);

void BM_LongFormulaBothWays(benchmark::State& state) {
  bench::TEmptyFormulaBook book;
  TcxSSFormulasCache cache(book);
  const TcxSSFuncRec rec = Parsed(cache, LongSum(static_cast<int>(state.range(0))));
  const TcxBiffFormulaContext context = Context();
  TFormatSettings settings;
  TcxFormulaReader reader(settings);
  for (auto _ : state) {
    TcxStackItem tokens = TokensToExcelFormat(rec, 1);
    std::u16string text = reader.ConvertFormulas(6, 10, tokens.Tokens, {},
                                                 TcxBiffFormulaSource::fsCellFormula, context);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LongFormulaBothWays)->RangeMultiplier(4)->Range(64, 1024)->Complexity();

// A damaged file may wrap one operand in thousands of signs and parentheses;
// reading them must stay linear too.
void ReadTokens(benchmark::State& state, const std::vector<std::uint8_t>& tokens) {
  const TcxBiffFormulaContext context = Context();
  TFormatSettings settings;
  TcxFormulaReader reader(settings);
  for (auto _ : state) {
    std::u16string text = reader.ConvertFormulas(0, 0, tokens, {},
                                                 TcxBiffFormulaSource::fsCellFormula, context);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(state.range(0));
}

void BM_ReadNestedParentheses(benchmark::State& state) {
  std::vector<std::uint8_t> tokens = {0x1E, 0x01, 0x00};
  for (std::int64_t i = 0; i < state.range(0); ++i) tokens.insert(tokens.end(), {0x15, 0x13});
  ReadTokens(state, tokens);
}
BENCHMARK(BM_ReadNestedParentheses)->RangeMultiplier(4)->Range(1024, 16384)->Complexity();

// Nesting of functions and operators as damaged or hostile files hold them:
// ABS(ABS(...ABS(1)...)) n deep, and 1+(1+(...+1)) as postfix tokens that
// end in n additions. Reading them must stay within n log n.
std::vector<std::uint8_t> NestedTokens(std::int64_t depth, bool calls) {
  std::vector<std::uint8_t> tokens = {0x1E, 0x01, 0x00};
  for (std::int64_t i = 0; i < depth; ++i) {
    if (calls) tokens.insert(tokens.end(), {0x21, 24, 0});  // ABS of the operand before
    else tokens.insert(tokens.end(), {0x1E, 0x02, 0x00});
  }
  if (!calls) tokens.insert(tokens.end(), static_cast<std::size_t>(depth), 0x03);
  return tokens;
}

void BM_ReadNestedCalls(benchmark::State& state) { ReadTokens(state, NestedTokens(state.range(0), true)); }
void BM_ReadRightNestedSums(benchmark::State& state) { ReadTokens(state, NestedTokens(state.range(0), false)); }
BENCHMARK(BM_ReadNestedCalls)->RangeMultiplier(4)->Range(1024, 16384)->Complexity();
BENCHMARK(BM_ReadRightNestedSums)->RangeMultiplier(4)->Range(1024, 16384)->Complexity();

} // namespace
