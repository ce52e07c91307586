/*
 * Exercises the cell storage of a sheet through a fixture that owns one book and works on its
 * first page. Cells are written and read as whole records, so each write first fetches the current
 * record and replaces only its text, while styling goes through cell style objects taken from the
 * book's style cache. The tests cover capacity growth, text round trips, change detection with its
 * events and history records, content extents, merged ranges, loading limits, column copies,
 * clearing, assignment between sheets and books, cell rectangles from the headers, automatic row
 * height, and change notification under the update lock.
 */
#include "model/book.h"
#include "model/data_storage.h"
#include "model_test_support.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"

#include <gtest/gtest.h>

#include <random>

namespace tabulora {
namespace {

using testing::TextRec;

// Each test gets a fresh book, so capacity, styles, history and handlers start from their
// defaults.
class DataStorage : public ::testing::Test {
protected:
  TcxSSDataStorage& Storage() { return Book.Pages(0).DataStorage(); }
  // Starts from the stored record so the cell's style and other fields survive and only the text
  // changes.
  void Write(std::int32_t col, std::int32_t row, std::u16string text) {
    TcxSSCellRec rec;
    Storage().GetCellRec(col, row, rec);
    rec.Text = std::move(text);
    Storage().SetCellRec(col, row, rec);
  }
  // Returns whatever GetCellRec reports for the position, so a merged position without its own
  // record yields the text of the merge's top-left cell.
  std::u16string Read(std::int32_t col, std::int32_t row) {
    TcxSSCellRec rec;
    Storage().GetCellRec(col, row, rec);
    return rec.Text;
  }
  // Gives a cell a style through the style objects, as the editing commands do.
  void Style(std::int32_t col, std::int32_t row,
             const std::function<void(TcxSSCellStyle&)>& change) {
    auto style = Book.StyleCache().GetCellStyle(&Storage(), col, row);
    change(*style);
  }

  TcxSpreadSheetBook Book;
};

TEST_F(DataStorage, NewStorageReadsTheDefaultRecordEverywhere) {
  TcxSSDataStorage& s = Storage();
  // The positions include negative ones and one far beyond any capacity; every one must read as
  // the default record without creating a cell.
  for (auto [col, row] : std::vector<std::pair<int, int>>{{0, 0}, {-1, 5}, {7, -3}, {300, 70000}}) {
    TcxSSCellRec rec;
    // Pre-filled so that the empty expectation proves GetCellRec overwrites the record rather than
    // leaving it untouched.
    rec.Text = u"junk";
    s.GetCellRec(col, row, rec);
    EXPECT_TRUE(rec.Text.empty());
    EXPECT_EQ(rec.StylePtr, Book.StyleCache().DefaultStyleRec());
    EXPECT_EQ(rec.DataType, dtText);
    EXPECT_EQ(rec.FuncRecPtr, nullptr);
    EXPECT_EQ(rec.DateTime, 0.0);
    EXPECT_FALSE(s.HasCell(col, row));
    EXPECT_TRUE(s.IsEmptyCell(col, row));
  }
  // Extents are one past the highest used index, so an untouched storage reports zero for each of
  // them.
  EXPECT_EQ(s.MaxColumn(), 0);
  EXPECT_EQ(s.MaxRow(), 0);
  EXPECT_EQ(s.GetContentColCount(), 0);
  EXPECT_EQ(s.GetContentRowCount(), 0);
  EXPECT_EQ(s.Capacity(), (TSize{0, 0}));
}

TEST_F(DataStorage, GrowthFollowsTheCapacitySteps) {
  struct TCase {
    int Col, Row;
    TSize Capacity;
    int MaxColumn, MaxRow, CellsCount;
  } cases[] = {
      {0, 2500, {10, 3500}, 1, 2501, 2501},
      {12, 0, {22, 3500}, 13, 2501, 1},
      {5, 3499, {22, 3500}, 13, 3500, 3500},
      {5, 3500, {22, 4500}, 13, 3501, 3501},
  };
  // The expected capacities match growth to the written index plus 10 columns or plus 1000 rows
  // once a position falls outside: column 0 gives 10 and column 12 gives 22, row 2500 gives 3500
  // and row 3500 gives 4500, while row 3499 still fits in 3500 and grows nothing. A column's cell
  // count is one past its highest written row.
  for (const TCase& c : cases) {
    Write(c.Col, c.Row, u"x");
    EXPECT_EQ(Storage().Capacity(), c.Capacity) << c.Col << "," << c.Row;
    EXPECT_EQ(Storage().MaxColumn(), c.MaxColumn);
    EXPECT_EQ(Storage().MaxRow(), c.MaxRow);
    EXPECT_EQ(Storage().GetColCellsCount(c.Col), c.CellsCount);
    EXPECT_TRUE(Storage().HasCell(c.Col, c.Row));
    // The neighbouring column has no cell at that row even though the position lies within
    // capacity.
    EXPECT_FALSE(Storage().HasCell(c.Col + 1, c.Row));
  }
  // Column 99 lies beyond capacity and reports zero cells.
  EXPECT_EQ(Storage().GetColCellsCount(99), 0);
}

TEST_F(DataStorage, TextsOfEveryShapeReadBackUnchanged) {
  // The texts cover the empty string, lengths of 14 and 15 characters, accented and CJK
  // characters, one character outside the basic plane stored as a surrogate pair, and a
  // 5000-character text.
  const std::u16string texts[] = {
      u"", u"1", u"123456.75", u"14 characters!", u"fifteen chars..", u"\u00e9t\u00e9 \u00ff",
      u"\u20ac5", u"\u4e2d\u6587\u5b57\u7b26\u4e32\u4e03\u5b57", u"\u4e2d\u6587\u5b57\u7b26\u4e32\u4e03\u5b57\u516b",
      u"\U0001F600 smile", std::u16string(5000, u'z')};
  int row = 0;
  for (const std::u16string& text : texts) Write(0, row++, text);
  row = 0;
  for (const std::u16string& text : texts) EXPECT_EQ(Read(0, row++), text);
  // Overwriting long with short and short with long keeps them apart.
  Write(0, 10, u"short");
  Write(0, 1, std::u16string(40, u'\u00e4'));
  // Row 10 held the 5000-character text and row 1 the one-character "1", so both directions of
  // overwrite are checked.
  EXPECT_EQ(Read(0, 10), u"short");
  EXPECT_EQ(Read(0, 1), std::u16string(40, u'\u00e4'));

  // The date-time value is stored next to the text and must read back exactly, together with its
  // type.
  TcxSSCellRec date = TextRec(Book, u"45000.5");
  date.DataType = dtDateTime;
  date.DateTime = 45000.5;
  Storage().SetCellRec(3, 3, date);
  TcxSSCellRec back;
  Storage().GetCellRec(3, 3, back);
  EXPECT_EQ(back.DataType, dtDateTime);
  EXPECT_EQ(back.DateTime, 45000.5);
}

TEST_F(DataStorage, OnlyRealChangesAreStoredNotifiedRecordedAndMarkModified) {
  // The recorder is moved into the book, so the test keeps a plain reference to read what the book
  // records.
  auto history = std::make_unique<testing::TRecordingHistory>();
  testing::TRecordingHistory& recorder = *history;
  Book.SetHistory(std::move(history));
  std::vector<std::pair<int, int>> events;
  Book.OnCellChange = [&](TcxSSBookSheet&, std::int32_t col, std::int32_t row) {
    events.push_back({col, row});
  };
  // Seeding (1,1) and then clearing the modified flag, the events and the history gives every case
  // the same clean baseline.
  Write(1, 1, u"abc");
  Book.SetDocumentModified(false);
  events.clear();
  recorder.CellChanges.clear();

  // Tracks what the storage should currently hold at (1,1); each case starts from a copy of it.
  TcxSSCellRec rec = TextRec(Book, u"abc");
  // A cached style record equal to the default except for the merge state bit; Clone hands back
  // the cache's pointer for it.
  TcxSSCellStyleRec* merged = Book.StyleCache().Clone([&] {
    TcxSSCellStyleRec s = *Book.StyleCache().DefaultStyleRec();
    s.CellState |= CellStateBit(cMerge);
    return s;
  }());
  // A stored write must set the modified flag, raise one cell-change event and add one history
  // record; an unstored one does none of these. "other date only" keeps the "abd" stored by the
  // case before it and differs just in the date, while a record differing only by the
  // merge-flagged style is stored every time, even when repeated.
  struct TCase {
    const char* Name;
    int Col, Row;
    std::function<void(TcxSSCellRec&)> Change;
    bool Stored;
  } cases[] = {
      {"identical text", 1, 1, [](TcxSSCellRec&) {}, false},
      {"default record on an empty position", 4, 4, [](TcxSSCellRec& r) { r.Text.clear(); }, false},
      {"negative position", -1, 2, [](TcxSSCellRec&) {}, false},
      {"other text", 1, 1, [](TcxSSCellRec& r) { r.Text = u"abd"; }, true},
      {"other date only", 1, 1, [](TcxSSCellRec& r) { r.Text = u"abd"; r.DateTime = 2; }, true},
      {"identical but merge-flagged", 2, 2, [&](TcxSSCellRec& r) { r.Text.clear(); r.StylePtr = merged; }, true},
      {"merge-flagged again", 2, 2, [&](TcxSSCellRec& r) { r.Text.clear(); r.StylePtr = merged; }, true},
  };
  for (const TCase& c : cases) {
    // Works on a copy so that a case's change reaches the baseline only when it was stored.
    TcxSSCellRec attempt = rec;
    c.Change(attempt);
    Book.SetDocumentModified(false);
    events.clear();
    recorder.CellChanges.clear();
    Storage().SetCellRec(c.Col, c.Row, attempt);
    EXPECT_EQ(Book.DocumentModified(), c.Stored) << c.Name;
    EXPECT_EQ(events.size(), c.Stored ? 1u : 0u) << c.Name;
    EXPECT_EQ(recorder.CellChanges.size(), c.Stored ? 1u : 0u) << c.Name;
    // A stored change becomes the new baseline, reset to the default style pointer so the next
    // case starts from a default-styled record.
    if (c.Stored) {
      rec = attempt;
      rec.StylePtr = Book.StyleCache().DefaultStyleRec();
    }
  }
  // The history sees the cell as it was before the change.
  Write(1, 1, u"new");
  ASSERT_FALSE(recorder.CellChanges.empty());
  // (1,1) last held "abd" from the "other date only" case, so the newest history entry shows that
  // text as the state before the change.
  EXPECT_EQ(recorder.CellChanges.back().TextBefore, u"abd");
  // Nothing is recorded while the history is locked.
  recorder.BeginUpdate();
  Write(1, 1, u"newer");
  // The newest entry is still the one recorded for the write of "new", so the locked write added
  // none.
  EXPECT_EQ(recorder.CellChanges.back().TextBefore, u"abd");
  recorder.EndUpdate();
}

TEST_F(DataStorage, ClearingTextKeepsTheUsedArea) {
  Write(4, 9, u"x");
  Write(4, 9, u"");
  // One past (4,9) gives maxima of 5 and 10, which stay after the text is cleared, while the
  // content width drops to zero.
  EXPECT_EQ(Storage().MaxColumn(), 5);
  EXPECT_EQ(Storage().MaxRow(), 10);
  EXPECT_EQ(Storage().GetContentColCount(), 0);
}

TEST_F(DataStorage, FillAndBordersAreContentFontIsNot) {
  // A bold font creates a stored cell, but the test expects it to count neither as non-empty nor
  // toward the content extents.
  Style(2, 3, [](TcxSSCellStyle& s) { s.Font().SetStyle(FontStyleBit(fsBold)); });
  EXPECT_TRUE(Storage().HasCell(2, 3));
  EXPECT_TRUE(Storage().IsEmptyCell(2, 3));
  EXPECT_EQ(Storage().GetContentColCount(), 0);
  // A background colour at column 5, row 1 counts as content, giving extents of 6 columns and 2
  // rows.
  Style(5, 1, [](TcxSSCellStyle& s) { s.Brush().SetBackgroundColor(5); });
  EXPECT_FALSE(Storage().IsEmptyCell(5, 1));
  EXPECT_EQ(Storage().GetContentColCount(), 6);
  EXPECT_EQ(Storage().GetContentRowCount(), 2);
  // A top border also draws the bottom border of the cell above.
  Style(1, 7, [](TcxSSCellStyle& s) { s.Borders().Top().SetStyle(lsThin); });
  // Row 7 raises the row extent to 8, and the cell above at row 6 now reads as non-empty.
  EXPECT_EQ(Storage().GetContentRowCount(), 8);
  EXPECT_FALSE(Storage().IsEmptyCell(1, 6));
}

// The maintained extents against a scan of every position, after random edits.
TEST_F(DataStorage, ContentExtentsMatchAFullScan) {
  // A fixed seed makes the sequence of edits the same on every run.
  std::mt19937 random(11);
  TcxSSCellStyleRec filledRec = *Book.StyleCache().DefaultStyleRec();
  filledRec.BrushBkColor = 3;
  // Recomputes an extent by brute force: one past the highest column or row index of any non-empty
  // position within capacity.
  auto scan = [&](bool cols) {
    int extent = 0;
    for (int c = 0; c < Storage().Capacity().cx; ++c)
      for (int r = 0; r < Storage().Capacity().cy; ++r)
        if (!Storage().IsEmptyCell(c, r)) extent = std::max(extent, (cols ? c : r) + 1);
    return extent;
  };
  for (int round = 0; round < 400; ++round) {
    const int col = static_cast<int>(random() % 25), row = static_cast<int>(random() % 40);
    TcxSSCellRec rec = TextRec(Book, u"");
    // Six-way choice: a text, a filled style, two kinds of plain empty write, an occasional merge
    // starting at the position followed by an empty write, or a deletion that skips the write.
    switch (random() % 6) {
      case 0: rec.Text = u"v"; break;
      // One reference per stored record: deleting a cell gives its reference back.
      case 1: rec.StylePtr = Book.StyleCache().Clone(filledRec); break;
      case 2: case 3: break;  // empty
      case 4:
        if (random() % 4 == 0) Storage().MergedCells().AddMerge({col, row, col + 3, row + 2});
        break;
      case 5: Storage().DeleteCellRec(col, row); continue;
    }
    Storage().SetCellRec(col, row, rec);
    // The scan visits every position within capacity, so it runs only every seventh round.
    if (round % 7 == 0) {
      ASSERT_EQ(Storage().GetContentColCount(), scan(true)) << round;
      ASSERT_EQ(Storage().GetContentRowCount(), scan(false)) << round;
    }
  }
}

TEST_F(DataStorage, MergedPositionsReadAsTheirTopLeftCell) {
  Write(1, 1, u"top-left");
  Write(2, 2, u"own");
  Storage().MergedCells().AddMerge({1, 1, 4, 4});  // B2:D4
  // Positions inside the merge without a record of their own read the top-left text; (2,2) has its
  // own record and reads it, and (4,4) reads empty.
  EXPECT_EQ(Read(3, 3), u"top-left");
  EXPECT_EQ(Read(1, 3), u"top-left");
  EXPECT_EQ(Read(2, 2), u"own");
  EXPECT_EQ(Read(4, 4), u"");
  // Reading through the merge creates no cell at the read position.
  EXPECT_FALSE(Storage().HasCell(3, 3));
  // The written cells span columns 1 and 2, a width of 3, so the expected 4 shows the merged area
  // counting toward the content width.
  EXPECT_EQ(Storage().GetContentColCount(), 4);
  // Writing the identical record at a merged position stores nothing.
  Book.SetDocumentModified(false);
  Write(3, 3, u"top-left");
  EXPECT_FALSE(Storage().HasCell(3, 3));
  EXPECT_FALSE(Book.DocumentModified());
}

TEST_F(DataStorage, MergingThroughTheSheetFlagsCellsAndRecordsOneStep) {
  auto history = std::make_unique<testing::TRecordingHistory>();
  testing::TRecordingHistory& recorder = *history;
  Book.SetHistory(std::move(history));
  bool askedWhileLocked = false;
  // The handler only records that it ran and leaves the merge allowed.
  Book.OnMergeCells = [&](TcxSSBookSheet&, const TRect&, bool, bool&) { askedWhileLocked = true; };
  Write(0, 0, u"title");
  recorder.CellChanges.clear();
  // Merges columns 0 to 2 and rows 0 to 1; the history must get exactly one merge step and no
  // per-cell changes for flagging the cells.
  Storage().MergeUnMerge({0, 0, 2, 1}, true);
  EXPECT_TRUE(askedWhileLocked);  // the book is not locked here
  ASSERT_EQ(recorder.MergeSplits.size(), 1u);
  EXPECT_TRUE(recorder.CellChanges.empty());  // the history is locked during the merge
  EXPECT_EQ(Storage().MergedCells().Rects(), (TcxSSRectsArray{{0, 0, 2, 1}}));
  // Each of the six positions of the inclusive range reports as merged.
  for (int c = 0; c <= 2; ++c)
    for (int r = 0; r <= 1; ++r) EXPECT_TRUE(Storage().IsMerge(c, r)) << c << "," << r;
  EXPECT_EQ(Read(0, 0), u"title");
  TRect area;
  // The range's bottom-right corner finds the whole range.
  EXPECT_TRUE(Storage().CheckInMergeRange(2, 1, area));
  EXPECT_EQ(area, (TRect{0, 0, 2, 1}));
  // A handler may turn the merge into a split.
  Book.OnMergeCells = [](TcxSSBookSheet&, const TRect&, bool, bool& canMerge) { canMerge = false; };
  // With the handler refusing, a merge request for a single position inside the existing range
  // removes that range instead.
  Storage().MergeUnMerge({1, 1, 1, 1}, true);
  EXPECT_EQ(Storage().MergedCells().Count(), 0);
  EXPECT_FALSE(Storage().IsMerge(2, 1));
}

TEST_F(DataStorage, LoadingDimensionDropsRowsBeyondIt) {
  Book.SetIsLoaded(true);
  Book.Pages(0).SetDimension(3, 9);  // stores (4, 10)
  EXPECT_EQ(Storage().Dimension(), (TSize{4, 10}));
  // The capacity takes the values exactly as passed, one less than the stored dimension in each
  // direction.
  EXPECT_EQ(Storage().Capacity(), (TSize{3, 9}));
  // While loading, a write at row 11 is dropped and one at row 10 kept; once loading ends, row 11
  // accepts text.
  Write(0, 11, u"dropped");
  Write(0, 10, u"kept");
  EXPECT_FALSE(Storage().HasCell(0, 11));
  EXPECT_EQ(Read(0, 10), u"kept");
  Book.SetIsLoaded(false);
  Write(0, 11, u"after loading");
  EXPECT_EQ(Read(0, 11), u"after loading");
}

TEST_F(DataStorage, CopyCellsMovesOrDuplicatesRecords) {
  // Column 0, rows 0 to 4, gets "v0" to "v4".
  for (int r = 0; r < 5; ++r) Write(0, r, u"v" + std::u16string(1, char16_t(u'0' + r)));
  Book.SetDocumentModified(false);
  Storage().CopyCells(3, 0, 1, 10, 10, true);  // count cut to the 4 used rows from row 1
  EXPECT_FALSE(Book.DocumentModified());
  // Rows 1 to 4 of column 0 land in column 3 from row 10, so that column holds 14 rows and the
  // maximum column becomes 4; the move empties the source and leaves the modified flag unset.
  EXPECT_EQ(Read(3, 10), u"v1");
  EXPECT_EQ(Read(3, 13), u"v4");
  EXPECT_FALSE(Storage().HasCell(0, 2));
  EXPECT_EQ(Storage().GetColCellsCount(3), 14);
  EXPECT_EQ(Storage().MaxColumn(), 4);

  Storage().CopyCells(5, 3, 10, 0, 2, false);  // kept source: independent copies
  // Changing the source afterwards must not reach the copies in column 5.
  Write(3, 10, u"changed");
  EXPECT_EQ(Read(5, 0), u"v1");
  EXPECT_EQ(Read(5, 1), u"v2");
  // Moving within one column onto overlapping slots.
  Storage().CopyCells(3, 3, 10, 11, 4, true);
  EXPECT_EQ(Read(3, 11), u"changed");
  EXPECT_EQ(Read(3, 14), u"v4");
  EXPECT_FALSE(Storage().HasCell(3, 10));
  Storage().CopyCells(9, 50, 0, 0, 1, true);  // missing source column: nothing
  // No copy took place, so the maximum column stays one past column 5.
  EXPECT_EQ(Storage().MaxColumn(), 6);
  // Shortening a column drops the records beyond the new end.
  Storage().SetColCellsCount(3, 12);
  EXPECT_EQ(Storage().GetColCellsCount(3), 12);
  EXPECT_EQ(Read(3, 11), u"changed");
  EXPECT_FALSE(Storage().HasCell(3, 12));
  // Growing the column again does not bring back the dropped records.
  Storage().SetColCellsCount(3, 20);
  EXPECT_EQ(Read(3, 13), u"");
}

TEST_F(DataStorage, ClearReleasesStylesAndResetsEverything) {
  TcxSSStyleCache& cache = Book.StyleCache();
  const int stylesBefore = cache.StyleCount();
  Style(0, 0, [](TcxSSCellStyle& s) { s.Font().SetStyle(FontStyleBit(fsItalic)); });
  Style(0, 1, [](TcxSSCellStyle& s) { s.Font().SetStyle(FontStyleBit(fsItalic)); });
  // Both cells carry the same italic font and share one new cache entry, hence one extra style.
  EXPECT_EQ(cache.StyleCount(), stylesBefore + 1);
  Storage().MergedCells().AddMerge({0, 0, 1, 2});
  Storage().Clear();
  EXPECT_EQ(cache.StyleCount(), stylesBefore);  // both references given back
  EXPECT_EQ(Storage().Capacity(), (TSize{0, 0}));
  EXPECT_EQ(Storage().MaxColumn(), 0);
  EXPECT_EQ(Storage().MaxRow(), 0);
  EXPECT_EQ(Storage().MergedCells().Count(), 0);
  EXPECT_FALSE(Storage().HasCell(0, 0));
  // The cleared storage accepts writes again, starting from zero capacity.
  Write(0, 0, u"again");
  EXPECT_EQ(Read(0, 0), u"again");
}

TEST_F(DataStorage, AssignCopiesCellsStylesAndCaption) {
  Write(1, 2, u"copied");
  Style(1, 2, [](TcxSSCellStyle& s) { s.Font().SetStyle(FontStyleBit(fsBold)); });
  Storage().MergedCells().AddMerge({1, 2, 3, 4});
  Storage().StoreSelection({1, 2, 2, 3});

  // The target page is created as "Other", yet Assign replaces its caption.
  TcxSSBookSheet& second = Book.AddSheetPage(u"Other");
  second.DataStorage().Assign(Storage());
  EXPECT_EQ(second.Caption(), u"Sheet12");  // same book: the caption gets a "2"
  TcxSSCellRec rec;
  second.DataStorage().GetCellRec(1, 2, rec);
  EXPECT_EQ(rec.Text, u"copied");
  EXPECT_EQ(second.DataStorage().MergedCells().Count(), 1);
  EXPECT_EQ(second.DataStorage().Selection(), (TRect{1, 2, 2, 3}));

  // In a second book the caption stays "Sheet1", and the style record must come from that book's
  // own cache, index 1 or more, with the bold font intact.
  TcxSpreadSheetBook other;
  TcxSSDataStorage& target = other.Pages(0).DataStorage();
  target.Assign(Storage());
  EXPECT_EQ(other.Pages(0).Caption(), u"Sheet1");
  target.GetCellRec(1, 2, rec);
  EXPECT_EQ(rec.Text, u"copied");
  EXPECT_GE(other.StyleCache().IndexOf(rec.StylePtr), 1);  // a record of the other book
  EXPECT_TRUE(rec.StylePtr->FontPtr->Style & FontStyleBit(fsBold));
  // The copy is independent.
  Write(1, 2, u"changed");
  target.GetCellRec(1, 2, rec);
  EXPECT_EQ(rec.Text, u"copied");
}

TEST_F(DataStorage, CellRectFollowsTheHeaders) {
  TcxSSHeader& cols = Storage().GetHeader(htCol);
  TcxSSHeader& rows = Storage().GetHeader(htRow);
  cols.SetElementSize(1, 40);
  cols.SetElementVisible(0, false);
  rows.SetElementSize(2, 30);
  // Column 0 hidden and column 1 at 40 put column 2 at x 40, and its right edge of 125 shows an
  // 85-wide default column. Rows 0 and 1 at the default 20 plus row 2 at 30 put row 3 at y 70,
  // ending at 90. Hidden column 0 gives a zero-width rectangle.
  EXPECT_EQ(Storage().CellRect(2, 3), (TRect{40, 70, 125, 90}));
  EXPECT_EQ(Storage().CellRect(0, 0), (TRect{0, 0, 0, 20}));
}

} // namespace
} // namespace tabulora

namespace tabulora {
namespace {

TEST(DataStorageRows, ATallerFontLetsTheRowGrowWhenAutoHeightIsOn) {
  struct TCase {
    const char* Name;
    bool AutoHeight;
    std::int8_t FontSize;
    bool Grows;
  } cases[] = {
      {"taller font", true, 24, true},
      {"auto height off", false, 24, false},
      {"smaller font", true, 8, false},
  };
  for (const TCase& c : cases) {
    // Each case uses a fresh book; the cell in row 4 gets the given font size, and the row height
    // is compared with that font's line height.
    TcxSpreadSheetBook book;
    book.SetRowsAutoHeight(c.AutoHeight);
    TcxSSDataStorage& storage = book.Pages(0).DataStorage();
    int lineHeight = 0;
    {
      auto style = book.StyleCache().GetCellStyle(&storage, 1, 4);
      style->Font().SetSize(c.FontSize);
      lineHeight = style->Font().Extents().Height;
    }
    const int height = book.Pages(0).Rows().GetElementSize(4);
    if (c.Grows) {
      // A grown row is the line height plus 2; rows that do not grow keep the default 20.
      EXPECT_EQ(height, lineHeight + 2) << c.Name;
      EXPECT_GT(height, 20) << c.Name;
    } else {
      EXPECT_EQ(height, 20) << c.Name;
    }
  }
}

TEST(DataStorageRows, CellsChangedRecalculatesAndRefreshesUnlessLocked) {
  TcxSpreadSheetBook book;
  auto cache = std::make_unique<testing::TCountingFormulasCache>();
  testing::TCountingFormulasCache& formulas = *cache;
  book.SetFormulasCache(std::move(cache));
  testing::TRecordingView view;
  book.SetView(&view);
  // Unlocked, one change recalculates once and invalidates the view once.
  book.Listener().CellsChanged(book.Pages(0), {0, 0, 3, 3});
  EXPECT_EQ(formulas.Recalcs, 1);
  EXPECT_EQ(view.Invalidated.size(), 1u);
  book.BeginUpdate();
  // Between BeginUpdate and EndUpdate no invalidation reaches the view.
  book.Listener().CellsChanged(book.Pages(0), {0, 0, 3, 3});
  EXPECT_EQ(view.Invalidated.size(), 1u);
  book.EndUpdate();
  EXPECT_EQ(formulas.Recalcs, 2);  // the last EndUpdate recalculates
  // The view is a local declared after the book and so is destroyed first; detaching it keeps the
  // book from holding a pointer to it.
  book.SetView(nullptr);
}

} // namespace
} // namespace tabulora
