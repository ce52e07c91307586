/*
 * Reduces a book to plain values that compare with == and reports how two such pictures differ.
 * CaptureBookState walks each page's storage column by column and keeps only positions that hold a
 * record of their own differing from the default cell. It renders each kept record into one string
 * with CellText and adds the sorted merged rectangles and the sizes of the first columns and rows.
 * SameBookState compares whole pictures first and, only on a mismatch, lists differences sheet by
 * sheet, capped at twelve lines. StyleReferencesCoverCells counts stored cells per style record
 * pointer and checks each non-default record against the style cache.
 */
#include "book_state.h"

#include "formula/formula_types.h"
#include "model/data_storage.h"
#include "platform/unicode_text.h"
#include "styles/style_cache.h"

#include <algorithm>
#include <sstream>

namespace tabulora::testing {

namespace {

// Folds every compared field of one record into one string, so a cell compares by value and a
// difference prints readably. The formula part is written only for dtFunction records that carry a
// function record: its text is regenerated by the book's formulas cache, followed by the page,
// column and row stored in that record.
std::string CellText(TcxCustomSpreadSheetBook& book, const TcxSSCellRec& rec) {
  std::ostringstream out;
  out << '"' << Utf16ToUtf8(rec.Text) << "\" kind " << int(rec.DataType) << " date " << rec.DateTime
      << " literal " << rec.LiteralText << " number " << rec.LiteralNumber;
  if (rec.DataType == dtFunction && rec.FuncRecPtr) {
    const TcxSSFuncRec& f = *rec.FuncRecPtr;
    out << " formula \"" << Utf16ToUtf8(book.FormulasCache().FormulaText(f)) << "\" at " << f.Page
        << ':' << f.Col << ':' << f.Row;
  }
  const TcxSSCellStyleRec& s = *rec.StylePtr;
  out << " style " << s.FormatIndex << ',' << int(s.HorzAlign) << ',' << int(s.VertAlign) << ','
      << s.WordBreak << ',' << s.ShrinkToFit << ',' << int(s.CellState) << ',' << int(s.BrushStyle)
      << ',' << s.BrushFgColor << ',' << s.BrushBkColor;
  // Each border edge is written as style/colour, in the order Borders holds them.
  for (const TcxSSEdgeStyleRec& edge : s.Borders) out << ',' << int(edge.Style) << '/' << edge.Color;
  // The font is written by its attributes, not its address, so two font records with equal fields
  // give the same text. A style without a font record writes no font part.
  if (const TcxSSFontRec* font = s.FontPtr)
    out << " font " << Utf16ToUtf8(font->Name) << '/' << int(font->Size) << '/' << int(font->Style)
        << '/' << font->FontColor << '/' << int(font->Charset);
  return out.str();
}

// Always returns count sizes. Positions below header.Count() give their element's size and the
// rest give the default. With three stored elements and count 64, three sizes come from elements
// and 61 are the default.
std::vector<std::int32_t> Sizes(const TcxSSHeader& header, std::int32_t count) {
  std::vector<std::int32_t> sizes;
  for (std::int32_t i = 0; i < count; ++i)
    sizes.push_back(i < header.Count() ? header.Element(i).Size : header.DefaultSize());
  return sizes;
}

// Left:Top-Right:Bottom, so {1, 0, 3, 2} gives "1:0-3:2".
std::string RectText(const TRect& r) {
  return std::to_string(r.Left) + ':' + std::to_string(r.Top) + '-' + std::to_string(r.Right) + ':' +
         std::to_string(r.Bottom);
}

} // namespace

TBookState CaptureBookState(TcxCustomSpreadSheetBook& ABook, std::int32_t AHeaderCount) {
  TBookState state;
  // A cell counts as default only when it points at this very record, so a separate record with
  // equal fields still shows as a difference.
  const TcxSSCellStyleRec* defaultStyle = ABook.StyleCache().DefaultStyleRec();
  for (std::int32_t page = 0; page < ABook.PageCount(); ++page) {
    const TcxSSDataStorage& storage = ABook.Pages(page).DataStorage();
    TSheetState sheet;
    sheet.Caption = Utf16ToUtf8(storage.Caption());
    TcxSSCellRec rec;
    // Rows are walked per column up to that column's own cell count, so columns of different
    // lengths are each covered.
    for (std::int32_t c = 0; c < storage.MaxColumn(); ++c)
      for (std::int32_t r = 0; r < storage.GetColCellsCount(c); ++r) {
        // Positions without a record of their own are skipped, so a position covered by a merged
        // area appears only if it stores something itself.
        if (!storage.GetOwnCellRec(c, r, rec)) continue;
        // A record reset to the default cell is left out, so a position emptied by undo compares
        // equal to one never written.
        if (rec.Text.empty() && rec.DataType == dtText && rec.StylePtr == defaultStyle &&
            rec.DateTime == 0 && !rec.LiteralText && !rec.LiteralNumber)
          continue;
        sheet.Cells[{c, r}] = CellText(ABook, rec);
      }
    sheet.Merges = storage.MergedCells().Rects();
    // Sorting by Left, Top, Right, Bottom keeps the storage's list order from affecting equality.
    std::sort(sheet.Merges.begin(), sheet.Merges.end(), [](const TRect& a, const TRect& b) {
      return std::tie(a.Left, a.Top, a.Right, a.Bottom) < std::tie(b.Left, b.Top, b.Right, b.Bottom);
    });
    sheet.ColSizes = Sizes(storage.GetHeader(htCol), AHeaderCount);
    sheet.RowSizes = Sizes(storage.GetHeader(htRow), AHeaderCount);
    state.Sheets.push_back(std::move(sheet));
  }
  return state;
}

::testing::AssertionResult SameBookState(const TBookState& AActual, const TBookState& AExpected) {
  if (AActual == AExpected) return ::testing::AssertionSuccess();
  std::ostringstream out;
  // Every difference is counted, but only the first twelve are written. With fifteen differences
  // the message has twelve lines and then "... 3 more".
  int reported = 0;
  auto report = [&](const std::string& line) {
    if (reported++ < 12) out << '\n' << line;
  };
  // A differing sheet count is reported, and the sheets both sides have are still compared by
  // index.
  if (AActual.Sheets.size() != AExpected.Sheets.size())
    report("sheets: " + std::to_string(AActual.Sheets.size()) + " instead of " +
           std::to_string(AExpected.Sheets.size()));
  const std::size_t pages = std::min(AActual.Sheets.size(), AExpected.Sheets.size());
  for (std::size_t p = 0; p < pages; ++p) {
    const TSheetState& a = AActual.Sheets[p];
    const TSheetState& e = AExpected.Sheets[p];
    const std::string where = "sheet " + std::to_string(p) + ": ";
    if (a.Caption != e.Caption) report(where + "caption " + a.Caption + " instead of " + e.Caption);
    // Both cell maps are merged by position, so a cell present on one side only is reported
    // against an empty {} on the other.
    std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::string, std::string>> cells;
    for (const auto& [pos, text] : a.Cells) cells[pos].first = text;
    for (const auto& [pos, text] : e.Cells) cells[pos].second = text;
    for (const auto& [pos, texts] : cells)
      if (texts.first != texts.second)
        report(where + "cell " + std::to_string(pos.first) + ':' + std::to_string(pos.second) +
               " is {" + texts.first + "} instead of {" + texts.second + "}");
    // A mismatch prints both whole lists of areas on one line.
    if (a.Merges != e.Merges) {
      std::string line = where + "merged areas";
      for (const TRect& r : a.Merges) line += ' ' + RectText(r);
      line += " instead of";
      for (const TRect& r : e.Merges) line += ' ' + RectText(r);
      report(line);
    }
    // Sizes are compared position by position over the shorter of the two lists.
    for (std::size_t i = 0; i < std::min(a.ColSizes.size(), e.ColSizes.size()); ++i)
      if (a.ColSizes[i] != e.ColSizes[i])
        report(where + "column " + std::to_string(i) + " width " + std::to_string(a.ColSizes[i]) +
               " instead of " + std::to_string(e.ColSizes[i]));
    for (std::size_t i = 0; i < std::min(a.RowSizes.size(), e.RowSizes.size()); ++i)
      if (a.RowSizes[i] != e.RowSizes[i])
        report(where + "row " + std::to_string(i) + " height " + std::to_string(a.RowSizes[i]) +
               " instead of " + std::to_string(e.RowSizes[i]));
  }
  if (reported > 12) out << "\n... " << reported - 12 << " more";
  return ::testing::AssertionFailure() << "the books differ:" << out.str();
}

::testing::AssertionResult StyleReferencesCoverCells(const TcxCustomSpreadSheetBook& ABook) {
  // Counts stored cells per style record pointer over all pages. Cells without a style pointer are
  // not counted.
  std::map<const TcxSSCellStyleRec*, std::int32_t> users;
  for (std::int32_t page = 0; page < ABook.PageCount(); ++page) {
    const TcxSSDataStorage& storage = ABook.Pages(page).DataStorage();
    TcxSSCellRec rec;
    for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
      for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row)
        if (storage.GetOwnCellRec(col, row, rec) && rec.StylePtr) ++users[rec.StylePtr];
  }
  const TcxSSStyleCache& cache = ABook.StyleCache();
  std::string shortfalls;
  for (const auto& [style, count] : users) {
    if (style == cache.DefaultStyleRec()) continue;  // never freed
    // IndexOf below zero means the cache no longer lists the record these cells point at.
    if (cache.IndexOf(style) < 0)
      shortfalls += std::to_string(count) + " cells use a style record the cache no longer holds\n";
    else if (style->RefCount < count)
      shortfalls += std::to_string(count) + " cells use a style record with " +
                    std::to_string(style->RefCount) + " references\n";
  }
  if (shortfalls.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << shortfalls;
}

} // namespace tabulora::testing
