// References to other workbooks and links: their text, the values Excel kept
// of them standing in for the books themselves, and edits of this book
// leaving them alone.

#include <gtest/gtest.h>

#include "formula_fixture.h"

namespace tabulora::testing {
namespace {

class ExternalReferences : public TFormulaFixture {
protected:
  ExternalReferences() {
    Book.Captions = {u"Sheet1", u"Sheet2"};
    Book.SetText(0, 0, 0, u"1000");
    TcxSSExternalBook prices;
    prices.Path = u"C:\\data\\Prices.xls";
    prices.Sheets = {u"Jan", u"Feb Q", u"Mar"};
    prices.SheetCaches = {TcxSSSheetCache::scKept, TcxSSSheetCache::scKeptStale,
                          TcxSSSheetCache::scNone};
    // Sheet, row, column: Jan A1, B1, A2 and Feb A1, B1, C1.
    prices.Cells = {{0, 0, 0, 10.0}, {0, 0, 1, 20.0}, {0, 1, 0, std::u16string(u"pear")},
                    {1, 0, 0, 7.0}, {1, 0, 1, true}, {1, 0, 2, TcxSSCellError{ecDivZero}}};
    TcxSSExternalName rate;
    rate.Name = u"Rate";
    rate.Sheet = 0;
    rate.Area = TRect{0, 1, 0, 1};  // A2 of Jan
    prices.Names = {rate};
    TcxSSExternalBook link;
    link.Kind = TcxSSExternalKind::ekLink;
    link.Path = u"dgate|SON";
    TcxSSExternalName price;
    price.Name = u"price";
    price.Cols = price.Rows = 1;
    price.Values = {42.0};
    TcxSSExternalName table;
    table.Name = u"table";
    table.Cols = 2;
    table.Rows = 1;
    table.Values = {3.0, 4.0};
    link.Names = {price, table};
    Cache.SetExternalBooks({prices, link});
  }
  PcxSSFuncRec Put(std::u16string_view text, int col = 5, int row = 5) {
    Book.SetText(0, col, row, std::u16string(text));
    Cache.AddFunction(0, col, row);
    const TcxSSCellRec& cell = Book.Cell(0, col, row);
    return cell.DataType == dtFunction ? cell.FuncRecPtr : nullptr;
  }
  TcxFuncValue Value(std::u16string_view text) {
    PcxSSFuncRec rec = Put(text);
    EXPECT_NE(rec, nullptr) << Utf16ToUtf8(std::u16string(text));
    if (!rec) return ecNone;
    Cache.FullReCalc();
    return Cache.GetFuncValue(rec);
  }
};

TEST_F(ExternalReferences, TextRoundTrips) {
  const struct {
    const char16_t* Text;
    const char16_t* Canonical;
  } cases[] = {
      {u"='C:\\data\\[Prices.xls]Jan'!a1", u"='C:\\data\\[Prices.xls]Jan'!A1"},
      {u"=SUM('C:\\data\\[Prices.xls]Jan:Feb Q'!A1:$B$2)", u"=SUM('C:\\data\\[Prices.xls]Jan:Feb Q'!A1:$B$2)"},
      {u"='C:\\data\\Prices.xls'!Rate*2", u"='C:\\data\\Prices.xls'!Rate*2"},
      {u"=dgate|SON!price+dgate|'SON'!'table'", u"=dgate|SON!price+dgate|SON!table"},
      // Books a formula names first are learnt.
      {u"='[New Book.xls]First'!B3+Sheet1!A1", u"='[New Book.xls]First'!B3+Sheet1!A1"},
      {u"=Excel|'[Old.xls]S 1'!R1C1", u"=Excel|'[Old.xls]S 1'!R1C1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    const TcxSSFuncRec rec = Parse(c.Text);
    ASSERT_FALSE(rec.FuncTree.Empty());
    EXPECT_EQ(Utf16ToUtf8(Text(rec)), Utf16ToUtf8(c.Canonical));
    EXPECT_EQ(Parse(Text(rec)).FuncTree, rec.FuncTree);
  }
  EXPECT_TRUE(Messages().empty());
  const std::vector<TcxSSExternalBook>& books = Cache.ExternalBooks();
  ASSERT_EQ(books.size(), 4u);
  EXPECT_EQ(books[2].Path, u"New Book.xls");
  EXPECT_EQ(books[2].Sheets, std::vector<std::u16string>{u"First"});
  EXPECT_EQ(books[3].Kind, TcxSSExternalKind::ekLink);
  EXPECT_EQ(books[3].Path, u"Excel|[Old.xls]S 1");
  // A name of a workbook this one does not know is no reference: a
  // misspelt sheet does not become a workbook.
  EXPECT_TRUE(Parse(u"=Unknown.xls!Rate").FuncTree.Empty());
  Messages();
}

TEST_F(ExternalReferences, KeptValuesStandForTheOtherBooks) {
  const struct {
    const char16_t* Text;
    TcxFuncValue Value;
  } cases[] = {
      {u"='C:\\data\\[Prices.xls]Jan'!B1+1", 21.0},
      {u"=LEN('C:\\data\\[Prices.xls]Jan'!A2)", 4.0},
      // Texts of the range are skipped.
      {u"=SUM('C:\\data\\[Prices.xls]Jan:Feb Q'!A1:A2)", 17.0},
      {u"=SUM('C:\\data\\[Prices.xls]Jan:Feb Q'!A1:C1)", ecDivZero},
      {u"=COUNTA('C:\\data\\[Prices.xls]Jan:Feb Q'!A1:B2)", 5.0},
      {u"=VLOOKUP(10,'C:\\data\\[Prices.xls]Jan'!A1:B1,2,FALSE)", 20.0},
      {u"=INDEX('C:\\data\\[Prices.xls]Feb Q'!A1:C1,1,2)", true},
      {u"='C:\\data\\[Prices.xls]Feb Q'!C1", ecDivZero},
      {u"='C:\\data\\Prices.xls'!Rate", std::u16string(u"pear")},
      {u"=dgate|SON!price*2", 84.0},
      {u"=SUM(dgate|SON!table)", 7.0},
      // A cell Excel kept nothing for on a kept sheet is empty.
      {u"='C:\\data\\[Prices.xls]Jan'!Z99+1", 1.0},
      // No values of the sheet, of the book, or of the item: #REF!.
      {u"='C:\\data\\[Prices.xls]Mar'!A1", ecRefErr},
      {u"='[Elsewhere.xls]S'!A1+1", ecRefErr},
      {u"=dgate|SON!other", ecRefErr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    EXPECT_EQ(Value(c.Text), c.Value);
  }
}

// A formula that only reads a link keeps the result its file cached and
// shows it when the file kept no value of the link; other formulas keep
// nothing.
TEST_F(ExternalReferences, AFormulaOnlyReadingALinkShowsItsCachedResult) {
  PcxSSFuncRec alone = Put(u"=dgate|SON!other", 1, 1);
  PcxSSFuncRec inside = Put(u"=dgate|SON!other+1", 1, 2);
  ASSERT_NE(alone, nullptr);
  ASSERT_NE(inside, nullptr);
  IcxSSFormulasCache& link = Cache;
  link.KeepFileResult(alone, std::u16string(u"quote"));
  link.KeepFileResult(inside, 5.0);
  EXPECT_TRUE(inside->FileResult.Empty());
  Cache.FullReCalc();
  EXPECT_EQ(Cache.GetFuncValue(alone), TcxFuncValue(std::u16string(u"quote")));
  EXPECT_EQ(Cache.GetFuncValue(inside), TcxFuncValue(ecRefErr));
  // A kept value of the link wins over the cached result.
  link.KeepFileResult(Put(u"=dgate|SON!price", 1, 3), 1.0);
  Cache.FullReCalc();
  EXPECT_EQ(Cache.GetFuncValue(Book.Cell(0, 1, 3).FuncRecPtr), TcxFuncValue(42.0));
}

TEST_F(ExternalReferences, EditsOfThisBookLeaveOtherBooksAlone) {
  PcxSSFuncRec rec = Put(u"='C:\\data\\[Prices.xls]Feb Q'!B1+Sheet2!A1+A1", 3, 3);
  ASSERT_NE(rec, nullptr);
  IcxSSFormulasCache& link = Cache;
  link.UpdateRef(0, TRect{0, 0, 0, 0}, TcxSSBandEdit::Insert, TcxSSBandAxis::Rows);
  link.UpdateOnExchangeSheets(0, 1);
  std::swap(Book.Captions[0], Book.Captions[1]);
  EXPECT_EQ(Cache.FormulaText(*rec), u"='C:\\data\\[Prices.xls]Feb Q'!B1+Sheet2!A1+A2");
  Book.Captions.erase(Book.Captions.begin());
  link.UpdateOnDeleteSheet(0);
  EXPECT_EQ(Cache.FormulaText(*rec), u"='C:\\data\\[Prices.xls]Feb Q'!B1+#REF!+A2");
}

} // namespace
} // namespace tabulora::testing
