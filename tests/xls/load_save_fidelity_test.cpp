// Workbooks of other programs keep their cell kinds, formulas and fills
// through a load and a save: numbers in cells formatted as text, formulas in
// such cells, solid white fills. Each saved book is read back by the book
// itself, by xlrd and by Gnumeric.

#include "gnumeric_peer.h"
#include "peer_oracle.h"

#include "editing/history.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "platform/unicode_text.h"
#include "styles/cell_style.h"
#include "styles/style_types.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace tabulora {
namespace {

using namespace testing;

// Numbers written by xlwt in cells formatted as text ("@"): an integer (RK),
// decimals (NUMBER), a row of integers (MULRK); strings, one that looks like
// a number; formulas reading the numbers.
constexpr const char* kTextFormatScript = R"PY(
import sys, xlwt
book = xlwt.Workbook()
sheet = book.add_sheet('Data')
text = xlwt.easyxf(num_format_str='@')
sheet.write(0, 0, 3, text)
sheet.write(1, 0, 2.5, text)
sheet.write(2, 0, 1234567.891, text)
sheet.write(3, 0, 'abc', text)
sheet.write(4, 0, '12', text)
sheet.write(5, 0, xlwt.Formula('A1*2'), text)
sheet.write(6, 0, xlwt.Formula('SUM(A1:A3)+B1'), text)
sheet.write(0, 1, 4, text)
sheet.write(0, 2, 5, text)
sheet.write(0, 3, 6, text)
book.save(sys.argv[1])
)PY";

struct TExpectedCell {
  int Col, Row;
  TcxSSCellValue Value;
  std::u16string Formula;  // the formula text, empty for a value cell
  const char* Peer;        // what xlrd reads after a save (a formula's result)
};

const TExpectedCell kTextFormatCells[] = {
    {0, 0, 3.0, u"", "number 3.0"},
    {0, 1, 2.5, u"", "number 2.5"},
    {0, 2, 1234567.891, u"", "number 1234567.891"},
    {0, 3, std::u16string(u"abc"), u"", "text abc"},
    {0, 4, std::u16string(u"12"), u"", "text 12"},
    {0, 5, 6.0, u"=A1*2", "number 6.0"},
    {0, 6, 1234577.391, u"=SUM(A1:A3)+B1", "number 1234577.391"},
    {1, 0, 4.0, u"", "number 4.0"},
    {2, 0, 5.0, u"", "number 5.0"},
    {3, 0, 6.0, u"", "number 6.0"},
};

std::string PeerText(const TOracle& oracle, int col, int row) {
  for (const TOracleCell& cell : oracle.Cells)
    if (cell.Sheet == 0 && cell.Col == col && cell.Row == row) return cell.Type + " " + cell.Value;
  return "(none)";
}

// Every cell of the table as the book holds it: value, kind and alignment.
void ExpectTextFormatCells(TcxSpreadSheetBook& book) {
  TcxSSBookSheet& sheet = book.Pages(0);
  for (const TExpectedCell& expected : kTextFormatCells) {
    SCOPED_TRACE("cell " + std::to_string(expected.Col) + "," + std::to_string(expected.Row));
    const auto cell = sheet.GetCellObject(expected.Col, expected.Row);
    EXPECT_EQ(cell->CellValue(), expected.Value);
    TcxSSCellRec rec;
    sheet.DataStorage().GetCellRec(expected.Col, expected.Row, rec);
    ASSERT_NE(rec.StylePtr, nullptr);
    EXPECT_EQ(rec.StylePtr->FormatIndex, 49);
    const bool number = std::holds_alternative<double>(expected.Value);
    EXPECT_EQ(rec.DataType, expected.Formula.empty() ? dtText : dtFunction);
    if (!expected.Formula.empty()) {
      EXPECT_EQ(cell->Text(), expected.Formula);
      continue;
    }
    EXPECT_EQ(rec.LiteralNumber, number);
    EXPECT_EQ(cell->DisplayTextAlignment(), number ? dtaRIGHT : dtaLEFT);
  }
}

TEST(LoadSaveFidelity, NumbersInCellsFormattedAsTextStayNumbers) {
  if (!PythonPeerAvailable(true)) GTEST_SKIP() << "/usr/bin/python3 with xlwt not available";
  TTempDirectory temp;
  const auto script = temp.Path() / "write.py";
  std::ofstream(script) << kTextFormatScript;
  const auto source = temp.Path() / "text-format.xls";
  ASSERT_EQ(RunPython(script.string(), {source.string()}), 0) << "xlwt could not write the fixture";

  TcxSpreadSheetBook book;
  book.LoadFromFile(source.string());
  ExpectTextFormatCells(book);

  const auto saved = temp.Path() / "saved.xls";
  book.SaveToFile(saved.string());
  const auto oracle = LoadOracle(saved);
  ASSERT_TRUE(oracle) << "xlrd could not read the saved book";
  for (const TExpectedCell& expected : kTextFormatCells)
    EXPECT_EQ(PeerText(*oracle, expected.Col, expected.Row), expected.Peer)
        << "cell " << expected.Col << "," << expected.Row;

  TcxSpreadSheetBook again;
  again.LoadFromFile(saved.string());
  ExpectTextFormatCells(again);

  // Typing into a cell formatted as text still gives text, as the typing
  // rules say; undoing the typing brings the number back.
  auto& history = dynamic_cast<TcxCustomHistory&>(again.History());
  again.GetCellObject(0, 0)->SetText(u"7");
  TcxSSCellRec rec;
  again.Pages(0).DataStorage().GetCellRec(0, 0, rec);
  EXPECT_FALSE(rec.LiteralNumber);
  history.Undo(1);
  again.Pages(0).DataStorage().GetCellRec(0, 0, rec);
  EXPECT_TRUE(rec.LiteralNumber);
  EXPECT_EQ(again.GetCellObject(0, 0)->CellValue(), TcxSSCellValue(3.0));
  history.Redo(1);
  const auto typed = temp.Path() / "typed.xls";
  again.SaveToFile(typed.string());
  const auto typedOracle = LoadOracle(typed);
  ASSERT_TRUE(typedOracle);
  EXPECT_EQ(PeerText(*typedOracle, 0, 0), "text 7");
  EXPECT_EQ(PeerText(*typedOracle, 0, 5), "number 14.0");
}

TEST(LoadSaveFidelity, GnumericReadsNumbersInTextCellsAsNumbers) {
  if (!PythonPeerAvailable(true)) GTEST_SKIP() << "/usr/bin/python3 with xlwt not available";
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert not available";
  TTempDirectory temp;
  const auto script = temp.Path() / "write.py";
  std::ofstream(script) << kTextFormatScript;
  const auto source = temp.Path() / "text-format.xls";
  ASSERT_EQ(RunPython(script.string(), {source.string()}), 0);
  TcxSpreadSheetBook book;
  book.LoadFromFile(source.string());
  const auto saved = temp.Path() / "saved.xls";
  book.SaveToFile(saved.string());

  const auto before = GnumericCells(source);
  const auto after = GnumericCells(saved);
  ASSERT_TRUE(before && after) << "ssconvert could not read the books";
  ASSERT_EQ(after->size(), before->size());
  for (const auto& [where, cell] : *before) {
    SCOPED_TRACE(std::to_string(std::get<1>(where)) + "," + std::to_string(std::get<2>(where)));
    const auto found = after->find(where);
    ASSERT_NE(found, after->end());
    EXPECT_EQ(found->second.ValueType, cell.ValueType);
    EXPECT_EQ(found->second.Content, cell.Content);
  }
  EXPECT_EQ(before->at({"Data", 0, 0}).ValueType, "40");  // the fixture itself holds numbers
}

// Strings that look like numbers, written by xlwt as strings, and formulas
// reading them: one operand needing a number reads the string's number,
// a range skips it (as every other program does).
constexpr const char* kNumberStringsScript = R"PY(
import sys, xlwt
book = xlwt.Workbook()
sheet = book.add_sheet('Data')
sheet.write(0, 0, '1')
sheet.write(1, 0, '2.5')
sheet.write(0, 1, xlwt.Formula('A1*2'))
sheet.write(1, 1, xlwt.Formula('A2+A1'))
sheet.write(2, 1, xlwt.Formula('SUM(A1:A2)'))
sheet.write(3, 1, xlwt.Formula('IF(A1>0,A2*2,0)'))
book.save(sys.argv[1])
)PY";

TEST(LoadSaveFidelity, StringsOfAFileReadAsNumbersWhereOneOperandNeedsANumber) {
  if (!PythonPeerAvailable(true)) GTEST_SKIP() << "/usr/bin/python3 with xlwt not available";
  TTempDirectory temp;
  const auto script = temp.Path() / "write.py";
  std::ofstream(script) << kNumberStringsScript;
  const auto source = temp.Path() / "number-strings.xls";
  ASSERT_EQ(RunPython(script.string(), {source.string()}), 0) << "xlwt could not write the fixture";
  struct TCase {
    int Col, Row;
    TcxSSCellValue Value;
    const char* Peer;  // what xlrd reads after a save
  } const cases[] = {
      {0, 0, std::u16string(u"1"), "text 1"},   {0, 1, std::u16string(u"2.5"), "text 2.5"},
      {1, 0, 2.0, "number 2.0"},                {1, 1, 3.5, "number 3.5"},
      {1, 2, 0.0, "number 0.0"},                {1, 3, 5.0, "number 5.0"},
  };
  TcxSpreadSheetBook book;
  book.LoadFromFile(source.string());
  const auto saved = temp.Path() / "saved.xls";
  book.SaveToFile(saved.string());
  TcxSpreadSheetBook again;
  again.LoadFromFile(saved.string());
  const auto oracle = LoadOracle(saved);
  ASSERT_TRUE(oracle) << "xlrd could not read the saved book";
  for (const TCase& c : cases) {
    SCOPED_TRACE("cell " + std::to_string(c.Col) + "," + std::to_string(c.Row));
    EXPECT_EQ(book.GetCellObject(c.Col, c.Row)->CellValue(), c.Value);
    EXPECT_EQ(again.GetCellObject(c.Col, c.Row)->CellValue(), c.Value);
    EXPECT_EQ(PeerText(*oracle, c.Col, c.Row), c.Peer);
  }
  if (!GnumericAvailable()) return;
  const auto before = GnumericCells(source);
  const auto after = GnumericCells(saved);
  ASSERT_TRUE(before && after) << "ssconvert could not read the books";
  for (const auto& [where, cell] : *before) {
    const auto found = after->find(where);
    ASSERT_NE(found, after->end());
    EXPECT_EQ(found->second.ValueType, cell.ValueType);
    EXPECT_EQ(found->second.Content, cell.Content);
  }
}

// A solid white fill hides the grid lines; it must not come back as no fill.
TEST(LoadSaveFidelity, SolidWhiteFillSurvivesASave) {
  TcxSpreadSheetBook book;
  struct TFill {
    int Row;
    TcxSSColor Background;
  } fills[] = {{0, 1}, {1, 5}, {2, 0}};  // white, a colour, black
  for (const TFill& fill : fills) {
    auto cell = book.GetCellObject(0, fill.Row);
    cell->SetText(u"x");
    cell->Style().Brush().SetBackgroundColor(fill.Background);
  }
  book.GetCellObject(0, 3)->SetText(u"no fill");
  std::stringstream saved;
  book.SaveToStream(saved);
  TcxSpreadSheetBook again;
  again.LoadFromStream(saved);
  for (const TFill& fill : fills) {
    SCOPED_TRACE(fill.Row);
    TcxSSCellRec rec;
    again.Pages(0).DataStorage().GetCellRec(0, fill.Row, rec);
    ASSERT_NE(rec.StylePtr, nullptr);
    EXPECT_EQ(rec.StylePtr->BrushStyle, fsSolid);
    EXPECT_EQ(rec.StylePtr->BrushBkColor, fill.Background);
  }
  TcxSSCellRec plain;
  again.Pages(0).DataStorage().GetCellRec(0, 3, plain);
  EXPECT_EQ(plain.StylePtr->BrushBkColor, kAutomaticColor);
}

} // namespace
} // namespace tabulora
