// The hand-made fidelity fixtures in a real book: each loads into the
// formulas and values Excel showed, and a save and a load keep every formula
// text, value, name and cell kind.

#include "book_snapshot.h"
#include "fidelity_fixtures.h"

#include "formula/formula_types.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/unicode_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tabulora {
namespace {

using namespace testing;

// Renders a value with its kind in front, so a number 1 and the text "1" never compare equal;
// numbers print with 15 significant digits, so 0.1+0.2 shows as "number 0.3" and differences
// beyond that precision go unnoticed.
std::string ValueText(const TcxSSCellValue& value) {
  if (const double* d = std::get_if<double>(&value)) {
    std::ostringstream out;
    out.precision(15);
    out << "number " << *d;
    return out.str();
  }
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "TRUE" : "FALSE";
  if (const auto* s = std::get_if<std::u16string>(&value)) return "text " + Utf16ToUtf8(*s);
  if (const auto* e = std::get_if<TcxSSCellError>(&value))
    return "error " + Utf16ToUtf8(ErrorCodeToStr(static_cast<TcxSSErrorCode>(e->Code)));
  // Whatever is not a double, bool, text or error is read as an int32; std::get throws
  // std::bad_variant_access if the value holds yet another alternative.
  return "integer " + std::to_string(std::get<std::int32_t>(value));
}

// Feeds in-memory bytes through the same LoadFromStream path a file would take.
void LoadBytes(TcxCustomSpreadSheetBook& book, const std::vector<std::uint8_t>& bytes) {
  std::istringstream stream(std::string(bytes.begin(), bytes.end()));
  book.LoadFromStream(stream);
}

// The book's content with every formula cell's value, the ranges of its
// array formulas and data tables, and the other books with the values Excel
// kept of them.
std::vector<std::string> ContentWithValues(const TcxCustomSpreadSheetBook& book) {
  // Starts from the book snapshot and appends lines for the external books, the array ranges and
  // each formula cell's calculated value.
  std::vector<std::string> lines = BookSnapshot(book);
  const std::vector<TcxSSExternalBook>& books = book.FormulasCache().ExternalBooks();
  for (std::size_t i = 0; i < books.size(); ++i) {
    const TcxSSExternalBook& other = books[i];
    // Each external book's lines start with "X|" and its index, so after sorting they stay
    // grouped, and a book moved to another index shows up as differing lines.
    const std::string b = "X|" + std::to_string(i) + '|';
    lines.push_back(b + std::to_string(int(other.Kind)) + '|' + Utf16ToUtf8(other.Path));
    // SheetCaches.at(s) throws if a book has fewer cache entries than sheets, which fails the test
    // instead of reading past the end.
    for (std::size_t s = 0; s < other.Sheets.size(); ++s)
      lines.push_back(b + "sheet|" + std::to_string(s) + '|' + Utf16ToUtf8(other.Sheets[s]) + '|' +
                      std::to_string(int(other.SheetCaches.at(s))));
    for (const TcxSSExternalName& name : other.Names) {
      std::string values;
      for (const TcxSSCellValue& value : name.Values) values += ValueText(value) + ';';
      lines.push_back(b + "name|" + Utf16ToUtf8(name.Name) + '|' + std::to_string(name.Options) +
                      '|' + std::to_string(name.Sheet) + '|' + std::to_string(name.Area.Left) +
                      ',' + std::to_string(name.Area.Top) + '|' + values);
    }
    for (const TcxSSExternalCell& cell : other.Cells)
      lines.push_back(b + "cell|" + std::to_string(cell.Sheet) + '|' + std::to_string(cell.Row) +
                      '|' + std::to_string(cell.Col) + '|' + ValueText(cell.Value));
  }
  for (std::int32_t page = 0; page < book.PageCount(); ++page) {
    for (const TRect& array : book.FormulasCache().ArrayRanges(page))
      lines.push_back("A|" + std::to_string(page) + '|' + std::to_string(array.Left) + ',' +
                      std::to_string(array.Top) + ',' + std::to_string(array.Right) + ',' +
                      std::to_string(array.Bottom));
    const TcxSSDataStorage& storage = book.Pages(page).DataStorage();
    TcxSSCellRec rec;
    // Walks each column up to MaxColumn and each row up to that column's cell count; only cells
    // with their own record and of type dtFunction add a "V|" line with the calculated value.
    for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
      for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row)
        if (storage.GetOwnCellRec(col, row, rec) && rec.DataType == dtFunction)
          lines.push_back("V|" + std::to_string(page) + '|' + std::to_string(col) + '|' +
                          std::to_string(row) + '|' + ValueText(storage.GetCellValue(col, row)));
  }
  // Sorting makes the list independent of the order the lines were appended in, so two books
  // compare by content alone.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Each fixture cell must be a formula whose edit text and calculated value match the fixture,
// compared through ValueText so both kind and value count.
void ExpectFixtureCells(TcxCustomSpreadSheetBook& book, const TFidelityFixture& fixture) {
  for (const TFixtureCell& cell : fixture.Cells) {
    SCOPED_TRACE("sheet " + std::to_string(cell.Sheet) + " col " + std::to_string(cell.Col) +
                 " row " + std::to_string(cell.Row));
    // ASSERT_LT returns from this helper, so a missing sheet ends the checks of this fixture's
    // remaining cells while the calling test goes on.
    ASSERT_LT(cell.Sheet, book.PageCount());
    const auto object = book.Pages(cell.Sheet).GetCellObject(cell.Col, cell.Row);
    EXPECT_EQ(object->DataType(), dtFunction);
    EXPECT_EQ(Utf16ToUtf8(object->Text()), Utf16ToUtf8(cell.Text));
    EXPECT_EQ(ValueText(object->CellValue()), ValueText(cell.Value));
  }
}

TEST(BookFidelity, FixturesLoadWithTheirFormulasAndValues) {
  TCollectingMessageReporter reporter;
  // Messages reported while loading are collected here rather than shown; this test does not
  // inspect them.
  TScopedMessageReporter scope(reporter);
  for (const TFidelityFixture& fixture : FidelityFixtures()) {
    SCOPED_TRACE(fixture.Name);
    TcxSpreadSheetBook book;
    LoadBytes(book, fixture.File);
    ExpectFixtureCells(book, fixture);
  }
}

TEST(BookFidelity, SavingAndLoadingKeepsEveryFormulaNameAndValue) {
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  for (const TFidelityFixture& fixture : FidelityFixtures()) {
    SCOPED_TRACE(fixture.Name);
    TcxSpreadSheetBook book;
    LoadBytes(book, fixture.File);
    // The content is taken before the save and again after reloading; each differing line becomes
    // its own failure.
    const std::vector<std::string> before = ContentWithValues(book);
    std::stringstream saved;
    book.SaveToStream(saved);
    TcxSpreadSheetBook again;
    again.LoadFromStream(saved);
    const std::vector<std::string> after = ContentWithValues(again);
    for (const std::string& difference : SnapshotDifferences(before, after))
      ADD_FAILURE() << difference;
    // The reloaded book must also still hold the formulas and values Excel showed, not just the
    // book loaded first.
    ExpectFixtureCells(again, fixture);
  }
  // Any message reported during any fixture's load or save fails the test; they are taken once,
  // after all fixtures ran.
  for (const TReportedMessage& message : reporter.Take())
    ADD_FAILURE() << "message: " << Utf16ToUtf8(message.Text);
}

// Names keep their sheet, their formula and the options of the file; a
// hidden built-in name of no area is one its writer had deleted.
TEST(BookFidelity, NamesKeepTheirSheetsFormulasAndOptions) {
  TcxSpreadSheetBook book;
  LoadBytes(book, FidelityFixture("scoped and expression names").File);
  std::vector<std::string> names;
  // Each name prints its scope, options and deleted flag, then its formula text or, when it has
  // none, its page and area as left,top,right,bottom.
  for (const TcxSSDefinedNameInfo& name : book.DefinedNames())
    names.push_back(Utf16ToUtf8(name.Name) + " scope " + std::to_string(name.Scope) + " options " +
                    std::to_string(name.Options) + (name.IsDeleted ? " deleted" : "") + ": " +
                    (name.Formula.empty() ? std::to_string(name.Page) + "!" +
                                                std::to_string(name.Area.Left) + "," +
                                                std::to_string(name.Area.Top) + "," +
                                                std::to_string(name.Area.Right) + "," +
                                                std::to_string(name.Area.Bottom)
                                          : Utf16ToUtf8(name.Formula)));
  // Rate, Twice and MacroName show scope -1; the two MyData names differ only in scope and page;
  // names with no area print page 255 and an area of -1s.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "MyData scope 0 options 0: 0!0,0,0,2",
                       "MyData scope 1 options 0: 1!0,0,0,2",
                       "Rate scope -1 options 0: =0.5",
                       "Twice scope -1 options 0: =Second!$A$1*2",
                       "Print_Area scope 0 options 32: 0!0,0,1,2",
                       "_FilterDatabase scope 1 options 33 deleted: 255!-1,-1,-1,-1",
                       "MacroName scope -1 options 14: 255!-1,-1,-1,-1",
                   }));
}

// The issue's own steps: a name spelt like a sheet leaves references to the
// sheet formulas.
TEST(BookFidelity, TypedReferenceToASheetSpeltLikeAName) {
  TcxSpreadSheetBook book;
  book.AddSheetPage(u"DATA");
  // A sheet DATA is added as page 1, then a name DATA over A1:B2 of that page; a negative result
  // from DefineName fails the test here.
  ASSERT_GE(book.DefineName(u"DATA", 1, TRect{0, 0, 1, 1}), 0);
  book.Pages(1).GetCellObject(1, 0)->SetText(u"42");
  book.Pages(0).GetCellObject(0, 0)->SetText(u"=DATA!B1");
  book.Pages(0).GetCellObject(0, 1)->SetText(u"=SUM(DATA)+DATA!B1");
  TcxSSCellRec rec;
  // A1 must stay a formula with its text exactly as typed.
  book.Pages(0).DataStorage().GetCellRec(0, 0, rec);
  EXPECT_EQ(rec.DataType, dtFunction);
  EXPECT_EQ(rec.Text, u"=DATA!B1");
  EXPECT_EQ(book.Pages(0).GetCellObject(0, 0)->CellValue(), TcxSSCellValue(42.0));
  // DATA!B1 reads the sheet's 42, so A1 is 42; SUM(DATA) sums A1:B2 of page 1, whose only number
  // is 42, and adding DATA!B1 gives 84.
  EXPECT_EQ(book.Pages(0).GetCellObject(0, 1)->CellValue(), TcxSSCellValue(84.0));
}

} // namespace
} // namespace tabulora
