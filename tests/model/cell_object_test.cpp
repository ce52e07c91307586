// The cell access object: the typing rules, edit and display texts, values,
// string cells from files and the date edit text that must read back.

#include "book_formula_link.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/date_time.h"
#include "styles/cell_style.h"
#include "styles/number_format.h"
#include "styles/style_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace tabulora {
namespace {

using testing::TBookFormulaLink;

// Drives a book's cell objects through typed input, file loading and value setters, and checks the
// record left in the first page's data storage. Each test gets a fresh book with its formula link
// installed and en-US format settings. Helpers write through GetCellObject and read back through
// GetCellRec, so the checks see the stored record and not just the object's own view.
// CheckTypedCases runs a table of inputs down one column, one row per case, and compares data
// type, stored text, format, value, alignment and edit text. Utf8 copies each UTF-16 unit into one
// char so gtest can print the strings.
std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Encodes a calendar date as the book's date-time number. A failed encoding is reported by
// EXPECT_TRUE, and the test goes on.
double Date(int y, int m, int d) {
  TDateTime value = 0;
  EXPECT_TRUE(TryEncodeDate(y, m, d, value));
  return value;
}
// Encodes a time of day with zero milliseconds. Seconds default to 0, so Time(12, 30) is half past
// twelve.
double Time(int h, int n, int s = 0) {
  TDateTime value = 0;
  EXPECT_TRUE(TryEncodeTime(h, n, s, 0, value));
  return value;
}

// One row of a typing table: the format set before SetText, the typed text, and what the record
// and cell object must report afterwards. Optional fields left as {} are not checked. An empty
// Stored skips the stored-text check, which is how date entries and formulas whose edit text
// differs are written.
struct TTypedCase {
  TxlsDataFormat Format;  // the cell's format before typing
  std::u16string Input;
  // The record's data type. Typed numbers and amounts are kept as dtText with their number shown
  // in Value, so Kind alone does not tell a number from text.
  TcxSSDataType Kind;
  std::u16string Stored;  // empty: check the date value instead
  TxlsDataFormat FormatAfter;
  // A double, bool or u16string value. "1E" checks as the string itself, while "123" checks as
  // 123.0 although both are dtText.
  std::optional<TcxSSCellValue> Value;
  std::optional<TcxDisplayTextAlignment> Alignment;
  std::optional<std::u16string> EditText;
};

class CellObjectTest : public ::testing::Test {
protected:
  // The link is created and installed before any cell is written, so formulas typed in the tests
  // reach its cache. en-US makes the English table's separators and date order apply.
  void SetUp() override {
    link = std::make_unique<TBookFormulaLink>(book);
    link->Install();
    UseLocale("en-US");
  }
  // Replaces the book's format settings with those of the named locale. Entries made afterwards
  // parse with the new separators and date order.
  void UseLocale(const char* name) { book.SetFormatSettings(*TFormatSettings::ForLocale(name)); }
  // Returns a new owning cell object on each call. Its lifetime can matter: in
  // StyleExistAndAssign, a Style() call is seen by the same object but not by the next one.
  std::unique_ptr<TcxSSCellObject> Cell(int col, int row) { return book.GetCellObject(col, row); }
  // The record's format is chosen through the style's position, not the index. The table maps each
  // index to the position that yields it: indices up to 22 are their own position, from 45 on they
  // are not, e.g. 49 is set as position 35.
  void SetFormat(int col, int row, TxlsDataFormat format) {
    // Formats are set through the style's compact position.
    static const std::pair<TxlsDataFormat, int> positions[] = {
        {0, 0}, {5, 5}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {14, 14}, {15, 15}, {16, 16},
        {17, 17}, {18, 18}, {19, 19}, {20, 20}, {21, 21}, {22, 22}, {45, 31}, {46, 32},
        {47, 33}, {49, 35}, {164, 36}, {165, 37}};
    for (auto [index, position] : positions)
      if (index == format) {
        Cell(col, row)->Style().SetFormat(position);
        // Each format must read back as the requested index. ASSERT_EQ in a void helper leaves
        // only the helper, so the caller keeps running after a mismatch.
        ASSERT_EQ(Rec(col, row).StylePtr->FormatIndex, format);
        return;
      }
    // Reached only for an index missing from the table. The test fails and the cell keeps its
    // format.
    FAIL() << "no position for format " << format;
  }
  // Copies the record of a cell on the first page into a fresh TcxSSCellRec. The tests read
  // DataType, Text, StylePtr and the literal flags from it.
  TcxSSCellRec Rec(int col, int row) {
    TcxSSCellRec rec;
    book.Pages(0).DataStorage().GetCellRec(col, row, rec);
    return rec;
  }

  // Each case gets its own row in column firstCol, so no case sees a format or value left by an
  // earlier one.
  void CheckTypedCases(const std::vector<TTypedCase>& cases, int firstCol) {
  int row = 0;
  for (const TTypedCase& c : cases) {
    const int col = firstCol, r = row++;
    SCOPED_TRACE("input \"" + Utf8(c.Input) + "\" format " + std::to_string(c.Format));
    // Format 0 is not set, so those rows start from a fresh cell's style.
    if (c.Format != 0) SetFormat(col, r, c.Format);
    auto cell = book.GetCellObject(col, r);
    // The record is read after typing, so FormatAfter shows whether typing replaced the format.
    // For example, "1/2/2013" typed into format 0 leaves 14, but typed into format 7 it leaves 7.
    cell->SetText(c.Input);
    TcxSSCellRec rec;
    book.Pages(0).DataStorage().GetCellRec(col, r, rec);
    EXPECT_EQ(rec.DataType, c.Kind);
    if (!c.Stored.empty()) {
      EXPECT_EQ(Utf8(rec.Text), Utf8(c.Stored));
    }
    EXPECT_EQ(rec.StylePtr->FormatIndex, c.FormatAfter);
    if (c.Value) {
      EXPECT_EQ(cell->CellValue(), *c.Value);
    }
    if (c.Alignment) {
      EXPECT_EQ(cell->DisplayTextAlignment(), *c.Alignment);
    }
    if (c.EditText) {
      // Text() is the edit text in the cell's format. Under format 10 the typed "15" is stored as
      // "15" but edits as "1500%".
      EXPECT_EQ(Utf8(cell->Text()), Utf8(*c.EditText));
    }
  }
}

  // Declared before the book, so it is destroyed after it: members are destroyed in reverse order.
  std::unique_ptr<TBookFormulaLink> link;  // outlives the book's cache
  TcxSpreadSheetBook book;
};


TEST_F(CellObjectTest, TypedTextInEnglishLocale) {
  const double jan2 = Date(2013, 1, 2), half = Time(12, 30);
  // Numbers and amounts stay dtText with a number value. Blanks before "=" still make a formula,
  // and the edit text drops them. A lone "=" and "=#REF!" stay text. "$1,234.50" stores 1234.5 and
  // sets format 8. "(5)" stays text but "($5)" becomes -5. Under format 49, even "=1+1" is
  // left-aligned text with no value.
  const std::vector<TTypedCase> cases = {
      {0, u"123", dtText, u"123", 0, 123.0, dtaRIGHT, u"123"},
      {0, u"1.5E3", dtText, u"1.5E3", 0, 1500.0, dtaRIGHT, {}},
      {0, u"1E", dtText, u"1E", 0, std::u16string(u"1E"), dtaLEFT, {}},
      {0, u"=A1+1", dtFunction, u"=A1+1", 0, {}, {}, u"=A1+1"},
      {0, u"   =A1+1", dtFunction, {}, 0, {}, {}, u"=A1+1"},
      {0, u"=", dtText, u"=", 0, std::u16string(u"="), dtaLEFT, {}},
      {0, u"=#REF!", dtText, u"=#REF!", 0, std::u16string(u"=#REF!"), dtaLEFT, {}},
      {0, u"=IF(A1=\"#\",1,2)", dtFunction, {}, 0, {}, {}, {}},
      {0, u"TRUE", dtText, u"TRUE", 0, true, dtaCENTER, {}},
      {0, u"1/2/2013", dtDateTime, {}, 14, jan2, dtaRIGHT, u"1/2/2013"},
      {0, u"12:30", dtDateTime, {}, 21, half, {}, {}},
      {0, u"1/2/2013 12:30", dtDateTime, {}, 22, jan2 + half, {}, {}},
      {0, u"12:30 1/2/2013", dtDateTime, {}, 22, jan2 + half, {}, {}},
      {0, u"$1,234.50", dtText, u"1234.5", 8, 1234.5, dtaRIGHT, {}},
      {0, u"1,234", dtText, u"1234", 8, 1234.0, {}, {}},
      {0, u"(5)", dtText, u"(5)", 0, std::u16string(u"(5)"), dtaLEFT, {}},
      {0, u"($5)", dtText, u"-5", 8, -5.0, {}, {}},
      // A currency symbol without digits is no amount: it stays text.
      {0, u"$", dtText, u"$", 0, std::u16string(u"$"), dtaLEFT, {}},
      {10, u"15%", dtText, u"0.15", 10, 0.15, {}, u"15%"},
      {10, u"15", dtText, u"15", 10, 15.0, {}, u"1500%"},
      {49, u"=1+1", dtText, u"=1+1", 49, {}, dtaLEFT, u"=1+1"},
      {49, u"123", dtText, u"123", 49, {}, dtaLEFT, {}},
      {7, u"1/2/2013", dtText, u"1/2/2013", 7, {}, {}, {}},
  };
  CheckTypedCases(cases, 0);
}

TEST_F(CellObjectTest, TypedNumbersDatesAndAmountsInGermanLocale) {
  // Switched before any entry, so every case parses with a comma as decimal separator, a dot for
  // thousands and day.month.year dates.
  UseLocale("de-DE");
  const double jan2 = Date(2013, 1, 2), half = Time(12, 30);
  // The stored number text uses the locale's comma, so "1.234,50 €" stores "1234,5". An amount in
  // parentheses with the euro sign after it is negative, while "(5)" alone stays text.
  const std::vector<TTypedCase> cases = {
      {0, u"123", dtText, u"123", 0, 123.0, dtaRIGHT, {}},
      {0, u"1,5E3", dtText, u"1,5E3", 0, 1500.0, dtaRIGHT, {}},
      {0, u"1E", dtText, u"1E", 0, std::u16string(u"1E"), dtaLEFT, {}},
      {0, u"02.01.2013", dtDateTime, {}, 14, jan2, {}, u"02.01.2013"},
      {0, u"12:30", dtDateTime, {}, 21, half, {}, {}},
      {0, u"02.01.2013 12:30", dtDateTime, {}, 22, jan2 + half, {}, {}},
      {0, u"12:30 02.01.2013", dtDateTime, {}, 22, jan2 + half, {}, {}},
      {0, u"1.234,50 €", dtText, u"1234,5", 8, 1234.5, dtaRIGHT, {}},
      {0, u"1.234", dtText, u"1234", 8, 1234.0, {}, {}},
      {0, u"(5)", dtText, u"(5)", 0, std::u16string(u"(5)"), {}, {}},
      {0, u"(5 €)", dtText, u"-5", 8, -5.0, {}, {}},
      {0, u"€", dtText, u"€", 0, std::u16string(u"€"), dtaLEFT, {}},
      {10, u"15%", dtText, u"0,15", 10, 0.15, {}, u"15%"},
      {7, u"02.01.2013", dtText, u"02.01.2013", 7, {}, {}, {}},
  };
  CheckTypedCases(cases, 0);
}

// A date format does not make a formula edit as a date. Text() gives the formula back, and the
// value is A2's 5 times 2.
TEST_F(CellObjectTest, FormulaCellWithDateFormatEditsAsFormula) {
  SetFormat(0, 0, 14);
  Cell(0, 1)->SetText(u"5");
  Cell(0, 0)->SetText(u"=A2*2");
  EXPECT_EQ(Cell(0, 0)->DataType(), dtFunction);
  EXPECT_EQ(Utf8(Cell(0, 0)->Text()), "=A2*2");
  EXPECT_EQ(Cell(0, 0)->CellValue(), TcxSSCellValue(10.0));
}

TEST_F(CellObjectTest, RetypingTextReplacesFormulaAndDate) {
  // Undo steps keep formula copies of their own: count only the cells' formulas.
  book.SetHistory(std::make_unique<TcxSSNoHistory>());
  Cell(0, 0)->SetText(u"=1+2");
  // FuncCount counts formulas in the link's cache: 1 after the formula, back to 0 once plain text
  // replaces it.
  ASSERT_EQ(link->Cache().FuncCount(), 1);
  Cell(0, 0)->SetText(u"abc");
  EXPECT_EQ(link->Cache().FuncCount(), 0);
  EXPECT_EQ(Rec(0, 0).DataType, dtText);
  // A date typed first and then a formula: the record's DateTime returns to 0, so no date value
  // stays behind the formula.
  Cell(1, 0)->SetText(u"1/2/2013");
  Cell(1, 0)->SetText(u"=1+2");
  EXPECT_EQ(Rec(1, 0).DataType, dtFunction);
  EXPECT_EQ(Rec(1, 0).DateTime, 0.0);
  // Called with false as here, SetCellText stores "=5" as text, and the cache stays empty.
  Cell(1, 0)->SetCellText(u"=5", false);
  EXPECT_EQ(Rec(1, 0).DataType, dtText);
  EXPECT_EQ(Utf8(Rec(1, 0).Text), "=5");
  EXPECT_EQ(link->Cache().FuncCount(), 0);
}

TEST_F(CellObjectTest, DisplayTextFormatsNumbersAndBooleansButNotTextFormat) {
  // The same precision 2 is passed to FormatText below, so each expected number text is built with
  // the digits the cell uses.
  book.SetPrecision(2);
  struct TCase {
    TxlsDataFormat Format;
    std::u16string Input;
    TxlsDataFormat ExpectFormat;  // the format the display text follows
    double Number;                // NaN: the display text is the input
  };
  const double nan = std::nan("");
  // TRUE and FALSE display as 1 and 0 formatted in the cell's format, while format 49 and plain
  // text display the input unchanged.
  const TCase cases[] = {
      {2, u"3.14159", 2, 3.14159}, {0, u"TRUE", 0, 1}, {4, u"FALSE", 4, 0},
      {49, u"3.14159", 0, nan},    {0, u"abc", 0, nan},
  };
  int row = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf8(c.Input));
    // Format 2 and 4 are plain number formats: position equals index.
    if (c.Format != 0) {
      // 49 sits at position 35, so it needs SetFormat's table. Formats 2 and 4 go to the style
      // directly.
      if (c.Format == 49)
        SetFormat(0, row, 49);
      else
        Cell(0, row)->Style().SetFormat(c.Format);
    }
    Cell(0, row)->SetText(c.Input);
    TcxSSColor color = 0;
    const std::u16string expected =
        std::isnan(c.Number)
            ? c.Input
            : TcxSSUtils::FormatText(c.Number, c.ExpectFormat, 2, color, book.FormatSettings());
    EXPECT_EQ(Utf8(Cell(0, row)->DisplayText()), Utf8(expected));
    ++row;
  }
}

TEST_F(CellObjectTest, GridDisplayTextFollowsTheValueKind) {
  // Recalc runs before reading, so the formula in row 2 holds twice 2.71828 before it is formatted
  // with precision 3.
  book.SetPrecision(3);
  Cell(0, 0)->SetText(u"1/2/2013 12:30");
  Cell(0, 1)->Style().SetFormat(2);
  Cell(0, 1)->SetText(u"2.71828");
  Cell(0, 2)->SetText(u"=A2*2");
  SetFormat(0, 3, 49);
  Cell(0, 3)->SetText(u"2.71828");
  Cell(0, 4)->SetText(u"TRUE");
  book.Recalc();
  TcxSSColor color = 0;
  const TFormatSettings& settings = book.FormatSettings();
  // The date row uses format 22, which typing a date and time into a General cell chose. The
  // formula row uses format 0, its own format. Unlike the cell object's DisplayText in the test
  // above, the grid shows TRUE as the word, not as a formatted 1.
  const std::u16string expected[] = {
      TcxSSUtils::FormatText(Date(2013, 1, 2) + Time(12, 30), 22, 3, color, settings),
      TcxSSUtils::FormatText(2.71828, 2, 3, color, settings),
      TcxSSUtils::FormatText(2.71828 * 2, 0, 3, color, settings), u"2.71828", u"TRUE"};
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Utf8(book.Pages(0).DataStorage().GetCellDisplayText(0, row, color)),
              Utf8(expected[row]));
  }
}

// An explicit horizontal alignment of the style wins over the kind of value. Each alignment is
// tried on its own row.
TEST_F(CellObjectTest, AlignmentOfStyleOverridesValueKind) {
  const std::pair<TcxHorzTextAlign, TcxDisplayTextAlignment> cases[] = {
      {haLEFT, dtaLEFT}, {haCENTER, dtaCENTER}, {haRIGHT, dtaRIGHT},
      {haFILL, dtaFILL}, {haJUSTIFY, dtaJUSTIFY}};
  int row = 0;
  for (auto [align, expected] : cases) {
    Cell(0, row)->Style().SetHorzTextAlign(align);
    // Without an alignment, TRUE would be dtaCENTER, as the English table shows.
    Cell(0, row)->SetText(u"TRUE");
    EXPECT_EQ(Cell(0, row)->DisplayTextAlignment(), expected) << int(align);
    ++row;
  }
}

TEST_F(CellObjectTest, StringCellsFromFilesStayStrings) {
  // Texts that typing would turn into numbers, dates, amounts, percents, booleans or a formula.
  const std::u16string texts[] = {u"00123", u"1E5",  u"12-3", u"TRUE", u"1/2/2013",
                                  u"$5",    u"15%",  u"=A1",  u"-0",   u"1,234"};
  // While loading, SetPlainText stores each text as a string and sets LiteralText. Loading ends
  // before any check.
  book.SetIsDataLoading(true);
  int row = 0;
  for (const auto& text : texts) Cell(0, row++)->SetPlainText(text);
  book.SetIsDataLoading(false);
  row = 0;
  for (const auto& text : texts) {
    SCOPED_TRACE(Utf8(text));
    auto cell = Cell(0, row);
    const TcxSSCellRec rec = Rec(0, row);
    EXPECT_EQ(rec.DataType, dtText);
    // The mark keeps format 0, edit, display and grid text equal to the input, left alignment and
    // a string value.
    EXPECT_TRUE(rec.LiteralText);
    EXPECT_EQ(rec.StylePtr->FormatIndex, 0);
    EXPECT_EQ(Utf8(cell->Text()), Utf8(text));
    EXPECT_EQ(Utf8(cell->DisplayText()), Utf8(text));
    TcxSSColor color = 0;
    EXPECT_EQ(Utf8(book.Pages(0).DataStorage().GetCellDisplayText(0, row, color)), Utf8(text));
    EXPECT_EQ(cell->DisplayTextAlignment(), dtaLEFT);
    EXPECT_EQ(cell->CellValue(), TcxSSCellValue(text));
    ++row;
  }
  // Even "=A1" created no formula in the cache.
  EXPECT_EQ(link->Cache().FuncCount(), 0);
}

// The value is read from the stored text in each of its forms: inline 8-bit,
// inline UTF-16 and on the heap.
TEST_F(CellObjectTest, ValueOfEveryStoredTextForm) {
  struct TCase {
    std::u16string Text;
    TcxSSCellValue Value;
  } cases[] = {
      {u"12.5", 12.5},
      {u"-123456789012.25", -123456789012.25},
      {u"FALSE", false},
      {u"\u00C4pfel", std::u16string(u"\u00C4pfel")},
      {u"\u20AC \u2713", std::u16string(u"\u20AC \u2713")},
      {u"a longer text \u2014 beyond the inline room", std::u16string(u"a longer text \u2014 beyond the inline room")},
      {u"", std::u16string()},
  };
  int row = 0;
  for (const TCase& c : cases) {
    // Each case uses its own row and is read both through the cell object and through the data
    // storage's GetCellValue, which must agree.
    Cell(0, row)->SetCellText(c.Text, false);
    EXPECT_EQ(Cell(0, row)->CellValue(), c.Value) << Utf8(c.Text);
    EXPECT_EQ(book.Pages(0).DataStorage().GetCellValue(0, row), c.Value) << Utf8(c.Text);
    ++row;
  }
  // A cell never written reads as an empty string, the same as one written with "".
  EXPECT_EQ(book.Pages(0).DataStorage().GetCellValue(5, 900), TcxSSCellValue(std::u16string()));
}

TEST_F(CellObjectTest, FormulasReadStringCellsAsStrings) {
  // B1 typed "123" is a number; B2 the same string from a file is a string:
  // it counts as its number only where one operand needs a number, and it
  // never reads as a boolean (B4), like any other text (B5).
  Cell(1, 0)->SetText(u"123");
  book.SetIsDataLoading(true);
  Cell(1, 1)->SetPlainText(u"123");
  Cell(1, 3)->SetPlainText(u"TRUE");
  book.SetIsDataLoading(false);
  Cell(1, 2)->SetText(u"x123");
  Cell(1, 4)->SetText(u"xTRUE");
  // B3 holds "x123", so B3+1 is an error. B4 from a file and B5 typed both send IF to its false
  // branch 2. Joining B2 with "!" reads it as the text 123.
  const std::u16string formulas[] = {u"=B1+1", u"=B2+1", u"=B3+1", u"=IF(B4,1,2)",
                                     u"=IF(B5,1,2)", u"=B2&\"!\""};
  for (int i = 0; i < 6; ++i) Cell(0, i)->SetText(formulas[i]);
  // Recalc runs after all six formulas are set, so each reads the filled B column.
  book.Recalc();
  EXPECT_EQ(Cell(0, 0)->CellValue(), TcxSSCellValue(124.0));
  EXPECT_EQ(Cell(0, 1)->CellValue(), TcxSSCellValue(124.0));
  EXPECT_EQ(Cell(0, 2)->CellValue(), TcxSSCellValue(TcxSSCellError{ecName}));
  EXPECT_EQ(Cell(0, 3)->CellValue(), Cell(0, 4)->CellValue());
  EXPECT_EQ(Cell(0, 3)->CellValue(), TcxSSCellValue(2.0));
  EXPECT_EQ(Cell(0, 5)->CellValue(), TcxSSCellValue(std::u16string(u"123!")));
}

TEST_F(CellObjectTest, TypingIntoStringCellClearsTheMark) {
  book.SetIsDataLoading(true);
  Cell(0, 0)->SetPlainText(u"00123");
  book.SetIsDataLoading(false);
  ASSERT_TRUE(Rec(0, 0).LiteralText);
  // Typing the edit text back goes through the typing rules: "00123" loses the mark and becomes
  // 123.0.
  Cell(0, 0)->SetText(Cell(0, 0)->Text());
  EXPECT_FALSE(Rec(0, 0).LiteralText);
  EXPECT_EQ(Cell(0, 0)->CellValue(), TcxSSCellValue(123.0));
  // The same text with and without the mark is a change of the cell.
  book.SetIsDataLoading(true);
  Cell(0, 0)->SetPlainText(u"00123");
  book.SetIsDataLoading(false);
  EXPECT_TRUE(Rec(0, 0).LiteralText);
}

// A number cell of a file stays a number whatever the cell's format, also
// when the format changes to text ("@") afterwards; typing or clearing the
// cell ends that.
TEST_F(CellObjectTest, NumberOfAFileStaysANumberInATextCell) {
  // Rows 0 and 1 of column A get the text format before anything is stored. Column B gets it only
  // after its number is loaded.
  SetFormat(0, 0, 49);
  SetFormat(0, 1, 49);
  book.SetIsDataLoading(true);
  // SetNumberText while loading sets LiteralNumber, which keeps right alignment under the text
  // format.
  Cell(0, 0)->SetNumberText(u"42");
  Cell(1, 0)->SetNumberText(u"7");
  Cell(2, 0)->SetNumberText(u"8");
  book.SetIsDataLoading(false);
  Cell(0, 1)->SetText(u"42");  // typed into a text cell: a string
  SetFormat(1, 0, 49);         // a number cell changed to text afterwards
  for (int col : {0, 1}) {
    SCOPED_TRACE(col);
    EXPECT_TRUE(Rec(col, 0).LiteralNumber);
    EXPECT_EQ(Cell(col, 0)->DisplayTextAlignment(), dtaRIGHT);
  }
  EXPECT_FALSE(Rec(0, 1).LiteralNumber);
  EXPECT_EQ(Cell(0, 1)->DisplayTextAlignment(), dtaLEFT);
  EXPECT_EQ(Cell(0, 0)->DisplayText(), u"42");
  // Typing 43 into the text-format cell drops the mark, so the cell becomes left-aligned text.
  Cell(0, 0)->SetText(u"43");
  EXPECT_FALSE(Rec(0, 0).LiteralNumber);
  EXPECT_EQ(Cell(0, 0)->DisplayTextAlignment(), dtaLEFT);
  // Clearing C1, the third loaded number, drops its mark as well.
  book.Pages(0).ClearCells({2, 0, 2, 0}, false);
  EXPECT_FALSE(Rec(2, 0).LiteralNumber);
}

// Editing a date cell and confirming it unchanged must keep its value, in
// every date/time format and locale.
TEST_F(CellObjectTest, DateEditTextReadsBackAsTheSameValue) {
  // Fourteen formats times four values gives 56 rows per locale. Rows restart at 0 for each
  // locale, so each locale reuses the same cells after setting their format again.
  const TxlsDataFormat formats[] = {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47, 164, 165};
  const double values[] = {Date(2013, 1, 2), Date(2013, 11, 25) + Time(7, 5, 9),
                           Time(13, 45, 30), Date(1999, 12, 31) + Time(23, 59, 59)};
  for (const char* locale : {"en-US", "de-DE", "en-GB"}) {
    UseLocale(locale);
    int row = 0;
    for (TxlsDataFormat format : formats)
      for (double value : values) {
        SCOPED_TRACE(std::string(locale) + " format " + std::to_string(format) + " value " +
                     std::to_string(value));
        SetFormat(0, row, format);
        Cell(0, row)->SetDateTime(value);
        // Text() is the edit text in the cell's format and locale. Typing it back must give a
        // date-time again, within 0.5/86400, half a second in day units, and keep the format.
        const std::u16string edit = Cell(0, row)->Text();
        Cell(0, row)->SetText(edit);
        EXPECT_EQ(Rec(0, row).DataType, dtDateTime) << Utf8(edit);
        EXPECT_NEAR(Cell(0, row)->DateTime(), value, 0.5 / 86400) << Utf8(edit);
        EXPECT_EQ(Rec(0, row).StylePtr->FormatIndex, format);
        ++row;
      }
  }
}

// Only a cell with format 0 gets a format chosen from the value: time alone 21, date alone 14,
// both 22. The cell with format 15 keeps it.
TEST_F(CellObjectTest, DateTimeSetterChoosesFormatOnlyForGeneral) {
  const struct {
    TxlsDataFormat Before;
    double Value;
    TxlsDataFormat After;
  } cases[] = {{0, Time(6, 0), 21}, {0, Date(2020, 5, 1), 14},
               {0, Date(2020, 5, 1) + Time(6, 0), 22}, {15, Date(2020, 5, 1) + Time(6, 0), 15}};
  int row = 0;
  for (const auto& c : cases) {
    if (c.Before) SetFormat(0, row, c.Before);
    Cell(0, row)->SetDateTime(c.Value);
    EXPECT_EQ(Rec(0, row).StylePtr->FormatIndex, c.After);
    EXPECT_EQ(Rec(0, row).DataType, dtDateTime);
    EXPECT_EQ(Cell(0, row)->CellValue(), TcxSSCellValue(c.Value));
    ++row;
  }
}

TEST_F(CellObjectTest, StyleExistAndAssign) {
  EXPECT_FALSE(Cell(0, 0)->StyleExist());
  {
    auto cell = Cell(0, 0);
    // The style is fetched on a kept object only; that object then reports a style, but a new
    // object for the untouched cell still reports none.
    cell->Style();
    EXPECT_TRUE(cell->StyleExist());
  }
  EXPECT_FALSE(Cell(0, 0)->StyleExist());  // the accessor changed nothing
  Cell(1, 0)->Style().SetHorzTextAlign(haCENTER);
  // The alignment set before typing stays, and the typed amount adds format 8 to the same style.
  Cell(1, 0)->SetText(u"$1,000");
  EXPECT_TRUE(Cell(1, 0)->StyleExist());

  Cell(2, 0)->Style().SetReadOnly(true);
  book.SetExcelProtectionStyle(false);
  auto source = Cell(1, 0);
  // Assign writes into C1 although it was marked read-only with Excel protection style off. It
  // copies text, alignment and format 8, and the read-only state is gone afterwards.
  Cell(2, 0)->Assign(*source);
  EXPECT_EQ(Utf8(Rec(2, 0).Text), Utf8(Rec(1, 0).Text));
  EXPECT_EQ(Rec(2, 0).StylePtr->HorzAlign, haCENTER);
  EXPECT_EQ(Rec(2, 0).StylePtr->FormatIndex, 8);
  EXPECT_FALSE(HasCellState(Rec(2, 0).StylePtr->CellState, cReadOnly));
}

// Long texts and long formulas are entered without a step that grows with
// the square of their length (timings in bench/cell_entry.cpp).
TEST_F(CellObjectTest, VeryLongTextAndFormula) {
  std::u16string text(100000, u'x');
  // Every seventh character is a blank, giving break points. With word break on, the first row
  // grows taller than the default height.
  for (std::size_t i = 0; i < text.size(); i += 7) text[i] = u' ';
  Cell(0, 0)->Style().SetWordBreak(true);
  Cell(0, 0)->SetText(text);
  EXPECT_EQ(Cell(0, 0)->Text(), text);
  EXPECT_GT(book.Pages(0).Rows().GetElementSize(0), book.DefaultRowHeight());

  std::u16string formula = u"=1";
  // A formula of 5000 ones joined by "+". After Recalc its value is 5000, and the edit text is the
  // formula unchanged.
  for (int i = 1; i < 5000; ++i) formula += u"+1";
  Cell(1, 0)->SetText(formula);
  ASSERT_EQ(Rec(1, 0).DataType, dtFunction);
  book.Recalc();
  EXPECT_EQ(Cell(1, 0)->CellValue(), TcxSSCellValue(5000.0));
  EXPECT_EQ(Cell(1, 0)->Text(), formula);
}

}  // namespace
}  // namespace tabulora
