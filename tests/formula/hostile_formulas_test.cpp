// Formulas typed to hurt: nested 10,000 deep, and areas over the whole sheet
// read by a thousand cells. Each ends within a generous time, and a whole-
// sheet area gives what the same function gives over the part of the sheet
// that holds cells plus as many empty cells.

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "support/hostile_input.h"

#include <gtest/gtest.h>

namespace tabulora {
namespace {

using namespace testing;

std::u16string Shown(TcxSpreadSheetBook& book, std::int32_t page, std::int32_t col, std::int32_t row) {
  std::uint16_t color = 0;
  return book.Pages(page).DataStorage().GetCellDisplayText(col, row, color);
}

std::u16string Repeat(std::u16string_view text, int count) {
  std::u16string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

TEST(HostileFormulas, NestingTenThousandDeepEndsInAMessage) {
  struct TCase {
    const char* Name;
    std::u16string Text;
  };
  const TCase cases[] = {
      {"parentheses", u"=" + Repeat(u"(", 10000) + u"1" + Repeat(u")", 10000)},
      {"function calls", u"=" + Repeat(u"ABS(", 10000) + u"1" + Repeat(u")", 10000)},
      {"unary minus", u"=" + Repeat(u"-", 10000) + u"1"},
      {"unclosed parentheses", u"=" + Repeat(u"(", 10000)},
  };
  THangGuard guard;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    guard.Start(c.Name);
    TCollectingMessageReporter reporter;
    TScopedMessageReporter scoped(reporter);
    TcxSpreadSheetBook book;
    book.GetCellObject(0, 0)->SetText(c.Text);
    book.GetCellObject(1, 0)->SetText(u"=A1");
    // Either the engine takes the formula and computes it, or it says why not.
    const std::u16string shown = Shown(book, 0, 0, 0);
    const bool computed = shown == u"1" || shown == u"-1";
    EXPECT_TRUE(computed || !reporter.Messages().empty()) << Utf16ToUtf8(shown.substr(0, 40));
    Shown(book, 0, 1, 0);
    guard.Stop();
  }
}

class WholeSheetAreas : public ::testing::Test {
protected:
  void SetUp() override {
    // Data: 1 to 10 in A1:A10, a text in B1; the rest of the sheet is empty.
    Book.AddSheetPage(u"Data");
    Book.BeginUpdate();
    for (int row = 0; row < 10; ++row)
      Book.Pages(1).GetCellObject(0, row)->SetText(Utf8ToUtf16(std::to_string(row + 1)));
    Book.Pages(1).GetCellObject(1, 0)->SetText(u"text");
    Book.EndUpdate();
  }
  std::u16string Evaluate(const std::u16string& formula) {
    Book.GetCellObject(0, 0)->SetText(formula);
    return Shown(Book, 0, 0, 0);
  }
  TcxSpreadSheetBook Book;
};

TEST_F(WholeSheetAreas, GiveWhatThePartHoldingCellsGivesWithTheEmptyCells) {
  // Data!A1:C12 holds every cell and empty ones: whatever an empty cell does
  // to a function, it does over the whole sheet too.
  const char* functions[] = {"SUM",   "COUNT",  "COUNTA", "AVERAGE", "MIN",     "MAX",    "AND",
                             "OR",    "PRODUCT", "STDEV", "MEDIAN",  "SUMSQ",   "AVERAGEA"};
  for (const char* function : functions) {
    SCOPED_TRACE(function);
    const std::u16string name = Utf8ToUtf16(function);
    EXPECT_EQ(Evaluate(u"=" + name + u"(Data!A1:IV65536)"), Evaluate(u"=" + name + u"(Data!A1:C12)"));
  }
  EXPECT_EQ(Evaluate(u"=CONCATENATE(Data!A1:IV65536)"), Evaluate(u"=CONCATENATE(Data!A1:C12)"));
  EXPECT_EQ(Evaluate(u"=COUNTIF(Data!A1:IV65536,\">5\")"), u"5");
  EXPECT_EQ(Evaluate(u"=SUBTOTAL(3,Data!A1:IV65536)"), u"11");
  // Counting the empty cells counts all of them, and ISBLANK of many cells is false.
  EXPECT_EQ(Evaluate(u"=COUNTBLANK(Data!A1:IV65536)"), u"16777205");
  EXPECT_EQ(Evaluate(u"=COUNTBLANK(Data!C1:IV65536)"), u"16646144");
  EXPECT_EQ(Evaluate(u"=ISBLANK(Data!D1:IV65536)"), ResString(TResString::sFalse));
  EXPECT_EQ(Evaluate(u"=ISBLANK(Data!D1)"), ResString(TResString::sTrue));
}

TEST_F(WholeSheetAreas, AThousandSumsFinish) {
  THangGuard guard;
  guard.Start("a thousand sums of the other sheet");
  Book.BeginUpdate();
  for (int row = 0; row < 1000; ++row) Book.GetCellObject(0, row)->SetText(u"=SUM(Data!A1:IV65536)");
  Book.EndUpdate();
  guard.Stop();
  int right = 0;
  for (int row = 0; row < 1000; ++row) right += Shown(Book, 0, 0, row) == u"55";
  EXPECT_EQ(right, 1000);

  // Over their own sheet every one of them reads itself: a cycle, said once.
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scoped(reporter);
  guard.Start("a thousand sums of their own sheet");
  Book.BeginUpdate();
  for (int row = 0; row < 1000; ++row) Book.GetCellObject(1, row)->SetText(u"=SUM(A1:IV65536)");
  Book.EndUpdate();
  guard.Stop();
  EXPECT_EQ(reporter.Messages().size(), 1u);
}

} // namespace
} // namespace tabulora
