/*
 * Checks how the formula cache keeps references, formula positions and defined names in step with
 * the book when whole columns or rows are inserted or deleted, sheets are deleted or exchanged,
 * and formulas are pasted at another cell. Most tests are tables: each case stores a formula
 * through Put and applies the edit through the IcxSSFormulasCache interface. It then compares the
 * cell's text and the record's new place, and checks a re-parse of that text against the record's
 * tokens. MoveThroughBand, the interval rule beneath the band edits, is tested on its own, and
 * damaged token streams close the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "formula/reference_update.h"
#include "formula_fixture.h"
#include "platform/exceptions.h"

namespace tabulora::testing {
namespace {

using TcxSSBandEdit::Delete;
using TcxSSBandEdit::Insert;
using TcxSSBandAxis::Columns;
using TcxSSBandAxis::Rows;

// Cells in A1 notation for the tables below.
struct TCell {
  // Zero-based column and row: A1 is {0, 0}, A5 is {0, 4}.
  int Col;
  int Row;
};

class ReferenceUpdate : public TFormulaFixture {
protected:
  // Stores text in the book, registers the cell with the cache and returns the record the cell
  // then points to; BandTable asserts it is non-null before editing.
  PcxSSFuncRec Put(int page, TCell cell, std::u16string text) {
    Book.SetText(page, cell.Col, cell.Row, std::move(text));
    Cache.AddFunction(page, cell.Col, cell.Row);
    return Book.Cell(page, cell.Col, cell.Row).FuncRecPtr;
  }
  // Whole columns or rows first..last of page 0, through the book's interface.
  void Edit(TcxSSBandEdit edit, TcxSSBandAxis axis, int first, int last, int page = 0) {
    IcxSSFormulasCache& link = Cache;
    // Only the edited axis's coordinates count: Edit(Insert, Columns, 1, 2) passes {1, 0, 2, 0},
    // columns B and C, with rows left at 0.
    TRect rect = axis == Columns ? TRect{first, 0, last, 0} : TRect{0, first, 0, last};
    link.UpdateRef(page, rect, edit, axis);
  }
};

struct TBandCase {
  const char* Name;
  int Page;  // page of the formula; the edit is always on page 0
  TCell At;
  const char16_t* Formula;
  TcxSSBandEdit Edit;
  TcxSSBandAxis Axis;
  // Inclusive zero-based band: 1, 1 is column B or row 2.
  int First, Last;
  // Where the record should sit after the edit; a formula on page 1 stays put, since only page 0
  // is edited.
  TCell MovedTo;
  const char16_t* Expected;
};

constexpr TCell A1{0, 0}, B1{1, 0}, C1{2, 0}, D1{3, 0}, E1{4, 0}, A3{0, 2}, A5{0, 4}, A6{0, 5},
    B5{1, 4}, C5{2, 4};

// Example, DeleteAreaStartClampsToBand: deleting B:C pulls C1, inside the band, to the band's
// start B and moves D1 back two to B1, so C1:D1 becomes B1:B1 and the formula moves from E1 to C1.
const TBandCase kBandCases[] = {
    // Insertion: everything at or after the band's start moves.
    {"InsertColumnMovesAreaAndFormula", 0, D1, u"=SUM(B1:C1)", Insert, Columns, 1, 1, E1, u"=SUM(C1:D1)"},
    {"InsertColumnMovesAbsoluteRef", 0, D1, u"=$B$1", Insert, Columns, 1, 1, E1, u"=$C$1"},
    {"InsertColumnKeepsRefBeforeBand", 0, C1, u"=A1", Insert, Columns, 1, 1, D1, u"=A1"},
    {"InsertTwoColumnsAfterFormula", 0, A1, u"=B1+$C$1+A2", Insert, Columns, 1, 2, A1, u"=D1+$E$1+A2"},
    {"InsertColumnInsideAreaGrowsIt", 0, A1, u"=SUM(B1:D1)", Insert, Columns, 2, 2, A1, u"=SUM(B1:E1)"},
    {"InsertColumnAtA", 0, B5, u"=SUM(A1:A3)", Insert, Columns, 0, 0, C5, u"=SUM(B1:B3)"},
    {"InsertColumnLeavesRowParts", 0, A5, u"=B2+$B$3", Insert, Columns, 1, 1, A5, u"=C2+$C$3"},
    {"InsertRow", 0, A5, u"=A2+A$1+$B$3", Insert, Rows, 1, 1, A6, u"=A3+A$1+$B$4"},
    {"InsertRowBelowEverything", 0, A3, u"=A1+$A$2", Insert, Rows, 5, 9, A3, u"=A1+$A$2"},
    // Deletion: references after the band move back, areas shrink to what
    // remains, references wholly inside the band are lost.
    {"DeleteColumnMovesRefBack", 0, E1, u"=C1", Delete, Columns, 1, 1, D1, u"=B1"},
    // A reference wholly inside the band becomes #REF! inside its formula.
    {"DeleteColumnLosesRefInside", 0, E1, u"=B1", Delete, Columns, 1, 1, D1, u"=#REF!"},
    {"DeleteColumnsLoseRefInside", 0, E1, u"=B1", Delete, Columns, 0, 2, B1, u"=#REF!"},
    {"DeleteColumnsLoseWholeArea", 0, E1, u"=SUM(B1:C1)", Delete, Columns, 1, 2, C1, u"=SUM(#REF!)"},
    {"DeleteColumnKeepsTheRest", 0, E1, u"=SUM(B1,A1)*$C$1", Delete, Columns, 1, 1, D1,
     u"=SUM(#REF!,A1)*$B$1"},
    {"DeleteColumnInsideAreaShrinksIt", 0, E1, u"=SUM(B1:D1)", Delete, Columns, 2, 2, D1, u"=SUM(B1:C1)"},
    {"DeleteAreaStartClampsToBand", 0, E1, u"=SUM(C1:D1)", Delete, Columns, 1, 2, C1, u"=SUM(B1:B1)"},
    {"DeleteAreaEndClampsToBand", 0, E1, u"=SUM(A1:B1)", Delete, Columns, 1, 2, C1, u"=SUM(A1:A1)"},
    {"DeleteColumnAbsoluteAndBefore", 0, E1, u"=$D$1+A1", Delete, Columns, 1, 1, D1, u"=$C$1+A1"},
    {"DeleteColumnAfterEverything", 0, B1, u"=A1", Delete, Columns, 2, 3, B1, u"=A1"},
    {"DeleteColumnReversedArea", 0, E1, u"=SUM(D1:A1)", Delete, Columns, 1, 1, D1, u"=SUM(C1:A1)"},
    {"InsertRowKeepsReversedArea", 0, E1, u"=SUM(D1:A1)", Insert, Rows, 3, 3, E1, u"=SUM(D1:A1)"},
    {"DeleteRowsShrinkArea", 0, A5, u"=SUM(A1:A4)", Delete, Rows, 1, 2, A3, u"=SUM(A1:A2)"},
    {"DeleteFirstRowLosesRef", 0, A3, u"=A1", Delete, Rows, 0, 0, {0, 1}, u"=#REF!"},
    // Sheet-qualified references follow the edited page only.
    {"OtherSheetRefIntoEditedPage", 1, A1, u"=Sheet1!C1+C1", Insert, Columns, 1, 1, A1, u"=Sheet1!D1+C1"},
    {"EditedPageRefIntoOtherSheet", 0, A1, u"=Sheet2!C1+C1", Insert, Columns, 1, 1, A1, u"=Sheet2!C1+D1"},
    {"SheetRefAbsolute", 1, A1, u"=Sheet1!$C$1", Insert, Columns, 1, 1, A1, u"=Sheet1!$D$1"},
    {"SheetAreaShrinks", 1, A1, u"=SUM(Sheet1!A1:C1)", Delete, Columns, 1, 1, A1, u"=SUM(Sheet1!A1:B1)"},
    {"SheetRefLost", 1, A1, u"=Sheet1!B1+B1", Delete, Columns, 1, 1, A1, u"=#REF!+B1"},
    {"SheetRefRows", 1, A1, u"=Sheet1!B4", Delete, Rows, 0, 1, A1, u"=Sheet1!B2"},
};

// Lets gtest name a failing parameter by its case name instead of printing the struct's bytes.
void PrintTo(const TBandCase& c, std::ostream* os) { *os << c.Name; }

class BandTable : public ReferenceUpdate, public ::testing::WithParamInterface<TBandCase> {};

TEST_P(BandTable, UpdatesPositionAndText) {
  const TBandCase& c = GetParam();
  PcxSSFuncRec rec = Put(c.Page, c.At, c.Formula);
  ASSERT_NE(rec, nullptr) << Utf16ToUtf8(c.Formula);
  // The band lies on page 0 in every case; c.Page only chooses the formula's sheet.
  Edit(c.Edit, c.Axis, c.First, c.Last);
  // The storage moves the cells afterwards: the text is written at the old place.
  const TcxSSCellRec& cell = Book.Cell(c.Page, c.At.Col, c.At.Row);
  EXPECT_EQ(Utf16ToUtf8(cell.Text), Utf16ToUtf8(c.Expected));
  // The record survives the edit as the same object: the cell still points to it and only its
  // fields change.
  ASSERT_TRUE(Cache.Contains(rec));
  EXPECT_EQ(cell.FuncRecPtr, rec);
  EXPECT_EQ(rec->Col, c.MovedTo.Col);
  EXPECT_EQ(rec->Row, c.MovedTo.Row);
  EXPECT_EQ(rec->Page, c.Page);
  // The tokens agree with the text: parsing it at the new place gives them back.
  EXPECT_EQ(Parse(cell.Text, rec->Col, rec->Row, rec->Page).FuncTree, rec->FuncTree);
}

// Test names are taken from the case names, so each must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BandTable, ::testing::ValuesIn(kBandCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Deleting B:C leaves the formula in B1, inside the band, untouched in column and text, while D1's
// formula loses both its references and moves to column B; neither record leaves the cache.
TEST_F(ReferenceUpdate, FormulaInsideDeletedBandIsLeftToTheStorage) {
  PcxSSFuncRec inside = Put(0, B1, u"=A1+C1");
  PcxSSFuncRec after = Put(0, D1, u"=B1+C1");
  Edit(Delete, Columns, 1, 2);
  ASSERT_TRUE(Cache.Contains(inside));
  EXPECT_EQ(inside->Col, 1);
  EXPECT_EQ(Book.Cell(0, 1, 0).Text, u"=A1+C1");
  // The formula after the band lost both references and keeps its shape.
  EXPECT_EQ(Book.Cell(0, 3, 0).Text, u"=#REF!+#REF!");
  ASSERT_TRUE(Cache.Contains(after));
  EXPECT_EQ(after->Col, 1);
  EXPECT_EQ(Cache.FuncCount(), 2);
}

// Each call is expected to change nothing: the whole-sheet rect, a rect whose first column 3 lies
// after its last 2, and page -1.
TEST_F(ReferenceUpdate, EmptyBandOrNoPageChangesNothing) {
  PcxSSFuncRec rec = Put(0, C1, u"=A1+B1");
  const TcxStackItem before = rec->FuncTree;
  IcxSSFormulasCache& link = Cache;
  link.UpdateRef(0, kWholeSheetRect, Delete, Columns);
  link.UpdateRef(0, TRect{3, 0, 2, 0}, Insert, Columns);
  link.UpdateRef(-1, TRect{0, 0, 0, 0}, Delete, Rows);
  EXPECT_EQ(rec->FuncTree, before);
  EXPECT_EQ(rec->Col, 2);
  EXPECT_EQ(Book.Cell(0, 2, 0).Text, u"=A1+B1");
}

TEST_F(ReferenceUpdate, NegativeBandStartCountsFromTheFirstColumn) {
  PcxSSFuncRec rec = Put(0, C1, u"=B1");
  // Start -3 counts as column A, so one column is inserted there: C1 moves to D1 and its =B1
  // becomes =C1.
  Edit(Insert, Columns, -3, 0);  // one column, at A
  EXPECT_EQ(rec->Col, 3);
  EXPECT_EQ(Book.Cell(0, 2, 0).Text, u"=C1");
}

// Fifty formulas in B11:B60, each summing the ten cells above; three rows inserted at the top move
// every one down three, e.g. the formula in B11 over A1:A10 ends in B14 reading A4:A13.
TEST_F(ReferenceUpdate, InsertedRowsMoveEveryFormulaBelow) {
  // A long sheet: each formula sums the ten cells above it.
  for (int row = 10; row < 60; ++row) {
    std::string text = "=SUM(A" + std::to_string(row - 9) + ":A" + std::to_string(row) + ")";
    Put(0, {1, row}, std::u16string(text.begin(), text.end()));
  }
  Edit(Insert, Rows, 0, 2);
  int checked = 0;
  for (const auto& rec : Cache.FuncList()) {
    // The text is read at the old row, since the storage moves cells after the cache; subtracting
    // 3 undoes the shift.
    const int oldRow = rec->Row - 3;
    std::string text =
        "=SUM(A" + std::to_string(oldRow - 9 + 3) + ":A" + std::to_string(oldRow + 3) + ")";
    EXPECT_EQ(Utf16ToUtf8(Book.Cell(0, 1, oldRow).Text), text);
    ++checked;
  }
  EXPECT_EQ(checked, 50);
}

struct TNameCase {
  const char* Name;
  int Page;
  TRange Area;
  TcxSSBandEdit Edit;
  TcxSSBandAxis Axis;
  int First, Last;
  TRange Expected;  // (-1, -1, -1, -1): the name is deleted
};

// Example, DeleteLeadingColumns: from B1:D1, deleting A:B pulls B, inside the band, to column A
// and moves D back two to B, giving A1:B1; OtherPage lies on page 1, which an edit of page 0
// leaves alone.
const TNameCase kNameCases[] = {
    {"DeleteTrailingColumns", 0, {1, 0, 3, 0}, Delete, Columns, 2, 3, {1, 0, 1, 0}},
    {"DeleteAllItsColumns", 0, {1, 0, 3, 0}, Delete, Columns, 1, 3, {-1, -1, -1, -1}},
    {"DeleteLeadingColumns", 0, {1, 0, 3, 0}, Delete, Columns, 0, 1, {0, 0, 1, 0}},
    {"InsertInside", 0, {1, 0, 3, 0}, Insert, Columns, 2, 2, {1, 0, 4, 0}},
    {"InsertBefore", 0, {1, 0, 3, 0}, Insert, Columns, 0, 0, {2, 0, 4, 0}},
    {"InsertAfter", 0, {1, 0, 3, 0}, Insert, Columns, 4, 9, {1, 0, 3, 0}},
    {"DeleteRowInside", 0, {1, 1, 1, 4}, Delete, Rows, 2, 2, {1, 1, 1, 3}},
    {"InsertRows", 0, {1, 1, 1, 4}, Insert, Rows, 1, 2, {1, 3, 1, 6}},
    {"RowsLeaveColumns", 0, {1, 0, 3, 0}, Delete, Rows, 1, 1, {1, 0, 3, 0}},
    {"OtherPage", 1, {1, 0, 3, 0}, Delete, Columns, 1, 3, {1, 0, 3, 0}},
};

void PrintTo(const TNameCase& c, std::ostream* os) { *os << c.Name; }

class NameTable : public ReferenceUpdate, public ::testing::WithParamInterface<TNameCase> {};

TEST_P(NameTable, AreaFollowsTheCells) {
  const TNameCase& c = GetParam();
  // Before is defined first so that Target has index 1; a deleted name keeps its index and page
  // while its area becomes -1s and FindName stops finding it.
  Cache.DefineName(u"Before", 0, TRange{0, 0, 0, 0}, TNameValidation::Validate);
  Cache.DefineName(u"Target", c.Page, c.Area, TNameValidation::Validate);
  PcxSSFuncRec user = Put(0, {7, 7}, u"=SUM(Target)");
  Edit(c.Edit, c.Axis, c.First, c.Last);
  const bool deleted = c.Expected.Left == -1;
  EXPECT_EQ(Cache.NameAt(1).IsDeleted, deleted);
  EXPECT_EQ(Cache.NameAt(1).Area, c.Expected);
  EXPECT_EQ(Cache.NameAt(1).Page, c.Page);
  EXPECT_EQ(Cache.FindName(u"Target"), deleted ? -1 : 1);
  // Indexes never change; a formula still shows the name.
  EXPECT_EQ(Cache.NameAt(0).Name, u"Before");
  ASSERT_TRUE(Cache.Contains(user));
  EXPECT_EQ(Cache.FormulaText(*user), u"=SUM(Target)");
}

INSTANTIATE_TEST_SUITE_P(Cases, NameTable, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// MoveThroughBand updates an interval's two ends in place and returns whether it survives. Band
// 2..3 holds two positions, so an insert moves ends at or after 2 forward by two, and a delete
// moves ends after 3 back by two: 3..6 becomes 2..4, 6..3 becomes 4..2.
TEST(MoveThroughBand, IntervalsAgainstTheBand) {
  struct TCase {
    TcxSSBandEdit Edit;
    std::int64_t First, Last, P1, P2;
    bool Kept;
    std::int64_t R1, R2;
  } cases[] = {
      {Insert, 2, 3, 1, 1, true, 1, 1},   // before the band
      {Insert, 2, 3, 2, 2, true, 4, 4},   // at its start
      {Insert, 2, 3, 1, 2, true, 1, 4},   // spans its start: grows
      {Insert, 2, 3, 5, 1, true, 7, 1},   // reversed order is kept
      {Delete, 2, 3, 1, 1, true, 1, 1},
      {Delete, 2, 3, 2, 2, false, 0, 0},  // inside
      {Delete, 2, 3, 3, 3, false, 0, 0},
      {Delete, 2, 3, 4, 4, true, 2, 2},   // after: back by the band's size
      {Delete, 2, 3, 2, 3, false, 0, 0},  // exactly the band
      {Delete, 2, 3, 1, 3, true, 1, 1},   // ends inside: cut at the band
      {Delete, 2, 3, 3, 6, true, 2, 4},   // starts inside: pulled to the band
      {Delete, 2, 3, 0, 9, true, 0, 7},   // covers it: shrinks
      {Delete, 2, 3, 6, 3, true, 4, 2},
  };
  for (const TCase& c : cases) {
    TcxRefBand band{c.First, c.Last, c.Edit};
    std::int64_t p1 = c.P1, p2 = c.P2;
    SCOPED_TRACE(std::to_string(c.P1) + ".." + std::to_string(c.P2));
    ASSERT_EQ(MoveThroughBand(band, p1, p2), c.Kept);
    // A lost interval's ends are not checked.
    if (!c.Kept) continue;
    EXPECT_EQ(p1, c.R1);
    EXPECT_EQ(p2, c.R2);
  }
}

TEST_F(ReferenceUpdate, ReferencePushedPastTheLastIndexBecomesRefError) {
  // Row A2147483647 is index 2147483646; two rows inserted above it push it to 2147483648, past
  // the largest 32-bit int, and the reference is lost.
  PcxSSFuncRec rec = Put(1, A1, u"=Sheet1!A2147483647+1");
  Edit(Insert, Rows, 5, 6);
  ASSERT_TRUE(Cache.Contains(rec));
  EXPECT_EQ(Book.Cell(1, 0, 0).Text, u"=#REF!+1");
}

// What a lost reference leaves: the rest of the formula computes, the lost
// part gives #REF! where it is read.
TEST_F(ReferenceUpdate, LostReferencesEvaluateToRefError) {
  // A1 holds 4. After column B is deleted, SUM(#REF!,A1) gives the error, while ISERROR(#REF!) is
  // 1, so the second formula gives 1+4=5.
  Book.SetText(0, 0, 0, u"4");
  PcxSSFuncRec sum = Put(0, E1, u"=SUM(B1,A1)");
  PcxSSFuncRec guarded = Put(0, {4, 1}, u"=ISERROR(B1)+A1");
  Edit(Delete, Columns, 1, 1);
  Cache.FullReCalc();
  EXPECT_EQ(Cache.GetFuncValue(sum), TcxFuncValue(ecRefErr));
  EXPECT_EQ(Cache.GetFuncValue(guarded), TcxFuncValue(5.0));
  EXPECT_EQ(Cache.FormulaText(*guarded), u"=ISERROR(#REF!)+A1");
}

// --- sheets deleted and exchanged ---

TEST_F(ReferenceUpdate, DeletingTheFirstSheet) {
  Book.Captions = {u"One", u"Two", u"Three"};
  PcxSSFuncRec onThird = Put(2, A1, u"=One!A1+Two!B2+Three!C3+D4");
  Cache.DefineName(u"OnOne", 0, TRange{0, 0, 0, 0}, TNameValidation::Validate);
  Cache.DefineName(u"OnTwo", 1, TRange{1, 1, 1, 1}, TNameValidation::Validate);
  Book.Captions = {u"Two", u"Three"};
  IcxSSFormulasCache& link = Cache;
  // Deleting page 0 moves the formula on Three to page 1 and turns only One!A1 into #REF!, the
  // other sheet words staying; OnOne is deleted and OnTwo moves to page 0.
  link.UpdateOnDeleteSheet(0);
  EXPECT_EQ(onThird->Page, 1);
  EXPECT_EQ(Cache.FormulaText(*onThird), u"=#REF!+Two!B2+Three!C3+D4");
  EXPECT_TRUE(link.NameAt(0).IsDeleted);
  EXPECT_EQ(link.NameAt(1).Page, 0);
  // Evaluating the lost reference gives the reference error.
  Cache.FullReCalc();
  EXPECT_EQ(Cache.GetFuncValue(onThird), TcxFuncValue(ecRefErr));
}

// A formula still registered on page 0 makes UpdateOnDeleteSheet(0) throw and leaves the record on
// its page, so a sheet's formulas have to leave the cache before it is deleted.
TEST_F(ReferenceUpdate, DeletingASheetWhoseFormulasRemainIsRefused) {
  PcxSSFuncRec left = Put(0, A1, u"=1");
  IcxSSFormulasCache& link = Cache;
  try {
    link.UpdateOnDeleteSheet(0);
    FAIL() << "no error";
  } catch (const ESpreadSheetError& e) {
    EXPECT_EQ(Utf16ToUtf8(e.Message()), "Invalid page number");
  }
  EXPECT_EQ(left->Page, 0);
}

// a refers to the sheets named Sheet2 and My Sheet, and its tokens change when pages 1 and 2 are
// exchanged; b moves to page 2 with its tokens unchanged, as does the name Middle. Exchanging back
// restores every token and page.
TEST_F(ReferenceUpdate, ExchangingSheetsTwiceRestoresEverything) {
  PcxSSFuncRec a = Put(0, A1, u"=Sheet2!A1+'My Sheet'!B2");
  PcxSSFuncRec b = Put(1, B1, u"=Sheet1!A1+A2");
  Cache.DefineName(u"Middle", 1, TRange{0, 0, 0, 0}, TNameValidation::Validate);
  const TcxStackItem aTokens = a->FuncTree, bTokens = b->FuncTree;
  IcxSSFormulasCache& link = Cache;
  link.UpdateOnExchangeSheets(1, 2);
  EXPECT_EQ(a->Page, 0);
  EXPECT_EQ(b->Page, 2);
  EXPECT_EQ(link.NameAt(0).Page, 2);
  EXPECT_NE(a->FuncTree, aTokens);
  EXPECT_EQ(b->FuncTree, bTokens);  // refers to an uninvolved sheet only
  link.UpdateOnExchangeSheets(2, 1);
  EXPECT_EQ(a->FuncTree, aTokens);
  EXPECT_EQ(b->Page, 1);
  EXPECT_EQ(link.NameAt(0).Page, 1);
}

// --- formulas placed elsewhere ---

struct TPasteCase {
  const char* Name;
  const char16_t* Formula;
  TCell From;
  TCell To;
  // Whether every reference still falls on the sheet after the paste offset.
  bool Valid;
  const char16_t* Expected;  // at the new place, when valid
};

// Example, SheetArea: moved from A1 to B2, one row and one column on, A1 becomes B2 and $B2 keeps
// its column and goes to row 3. PlainRefOffTheTop: =B2 moved up two rows from C3 to C1 would need
// row index -1, so it is invalid.
const TPasteCase kPasteCases[] = {
    {"SheetRefMovesDown", u"=Sheet2!A1", A1, A3, true, u"=Sheet2!A3"},
    {"AbsoluteSheetRefStays", u"=Sheet2!$A$1", A1, A3, true, u"=Sheet2!$A$1"},
    {"MixedSheetRef", u"=Sheet2!A$1", A1, {1, 2}, true, u"=Sheet2!B$1"},
    {"SheetArea", u"=SUM(Sheet2!A1:$B2)", A1, {1, 1}, true, u"=SUM(Sheet2!B2:$B3)"},
    {"PlainRefsAreOffsets", u"=$A$1+B1", C1, C5, true, u"=$A$1+B5"},
    {"SameCell", u"=Sheet2!B2+C3", {1, 1}, {1, 1}, true, u"=Sheet2!B2+C3"},
    {"PlainRefOffTheTop", u"=B2", {2, 2}, C1, false, nullptr},
    {"PlainRefOffTheLeft", u"=A1", {1, 1}, A1, false, nullptr},
    {"SheetRefOffTheTop", u"=Sheet2!A2", A3, A1, false, nullptr},
    {"SheetAreaOffTheLeft", u"=SUM(Sheet2!B1:$C1)", C1, A1, false, nullptr},
};

void PrintTo(const TPasteCase& c, std::ostream* os) { *os << c.Name; }

class PasteTable : public ReferenceUpdate, public ::testing::WithParamInterface<TPasteCase> {};

TEST_P(PasteTable, RelativePartsFollowThePaste) {
  const TPasteCase& c = GetParam();
  // The record is built as a paste builds it: tokens parsed at the source cell, stored at the
  // target with fsSource.
  TcxSSFuncRec source = Parse(c.Formula, c.From.Col, c.From.Row);
  ASSERT_FALSE(source.FuncTree.Empty());
  // As the paste builds it: the stored tokens at the target cell.
  auto rec = std::make_unique<TcxSSFuncRec>();
  rec->Col = c.To.Col;
  rec->Row = c.To.Row;
  rec->States = fsSource;
  rec->FuncTree = source.FuncTree;
  PcxSSFuncRec added = Cache.Add(std::move(rec));
  IcxSSFormulasCache& link = Cache;
  bool valid = link.ValidateRef(added);
  // UpdateExternalLinks comes first in the && so it runs even when ValidateRef has already failed;
  // it takes the row offset, then the column offset.
  valid = link.UpdateExternalLinks(added, c.To.Row - c.From.Row, c.To.Col - c.From.Col) && valid;
  EXPECT_EQ(valid, c.Valid);
  // Either order of the two calls gives the same verdict.
  EXPECT_EQ(link.ValidateRef(added), c.Valid);
  if (c.Valid) {
    EXPECT_EQ(Utf16ToUtf8(Cache.FormulaText(*added)), Utf16ToUtf8(c.Expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PasteTable, ::testing::ValuesIn(kPasteCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The stream loses its last six bytes; inserting column B still moves the record to E1 and updates
// the tokens before the cut, and a message is reported.
TEST_F(ReferenceUpdate, DamagedStreamIsUpdatedUpToTheCut) {
  PcxSSFuncRec rec = Put(0, D1, u"=$B$1+Sheet2!B2");
  rec->FuncTree.Tokens.resize(rec->FuncTree.Tokens.size() - 6);
  const std::u16string storedText = Book.Cell(0, 3, 0).Text;
  TcxSSFuncRec expected = Parse(u"=$C$1", 4, 0);
  Edit(Insert, Columns, 1, 1);
  ASSERT_TRUE(Cache.Contains(rec));
  EXPECT_EQ(rec->Col, 4);
  // std::equal walks only the expected tokens, so just the prefix of the damaged stream is
  // compared against =$C$1 parsed at E1.
  EXPECT_TRUE(std::equal(expected.FuncTree.Tokens.begin(), expected.FuncTree.Tokens.end(),
                         rec->FuncTree.Tokens.begin()));
  // Its text cannot be rebuilt: the cell keeps the one it had.
  EXPECT_EQ(Book.Cell(0, 3, 0).Text, storedText);
  EXPECT_FALSE(Messages().empty());
}

// ValidateRef accepts the whole stream, and both calls return false for a null record and for a
// stream cut short.
TEST_F(ReferenceUpdate, DamagedStreamsDoNotValidate) {
  TcxSSFuncRec rec = Parse(u"=A1+Sheet2!B2");
  ASSERT_TRUE(Cache.ValidateRef(&rec));
  EXPECT_FALSE(Cache.ValidateRef(nullptr));
  rec.FuncTree.Tokens.resize(rec.FuncTree.Tokens.size() - 6);  // cut inside the second reference
  EXPECT_FALSE(Cache.ValidateRef(&rec));
  EXPECT_FALSE(Cache.UpdateExternalLinks(&rec, 1, 0));
  EXPECT_FALSE(Cache.UpdateExternalLinks(nullptr, 1, 0));
}

} // namespace
} // namespace tabulora::testing
