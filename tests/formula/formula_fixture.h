#pragma once
// A formulas cache over a fake book with a collecting message reporter, and
// helpers to parse text into a record and rebuild its text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_formula_book.h"
#include "formula/formulas_cache.h"
#include "formula/function_handler.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"
#include "platform/unicode_text.h"

namespace tabulora::testing {

class TFormulaFixture : public ::testing::Test {
protected:
  TFakeFormulaBook Book;
  TCollectingMessageReporter Reporter;
  TScopedMessageReporter ScopedReporter{Reporter};
  TcxSSFormulasCache Cache{Book};

  // Parses the text as the formula of the cell (col, row) of page 0.
  TcxSSFuncRec Parse(std::u16string_view text, int col = 2, int row = 2, int page = 0) {
    TcxSSFuncRec rec;
    rec.Page = page;
    rec.Col = col;
    rec.Row = row;
    rec.States = fsSource;
    Cache.FuncHandler().StringToTokens(text, rec);
    return rec;
  }
  std::u16string Text(const TcxSSFuncRec& rec) { return Cache.FuncHandler().TokensToString(rec); }

  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const TReportedMessage& m : Reporter.Take()) texts.push_back(Utf16ToUtf8(m.Text));
    return texts;
  }
};

} // namespace tabulora::testing
