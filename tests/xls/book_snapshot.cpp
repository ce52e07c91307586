/*
 * Turns a book into a sorted list of text lines so that two books, or one book before and after a
 * save and a load, can be compared line by line. Each line starts with a letter for its kind: P
 * for a page, C for a cell, M for a merged area, D and H for header sizes and states, and N for a
 * defined name. StyleText and ValueKind build parts of each C line. SnapshotDifferences expects
 * two lists already sorted, as BookSnapshot returns them.
 */
#include "book_snapshot.h"

#include "model/cell_object.h"
#include "platform/unicode_text.h"
#include "styles/excel_palette.h"
#include "styles/style_types.h"

#include <algorithm>
#include <sstream>

namespace tabulora::testing {

namespace {

// Colours as they show: the default brush colour and the automatic one are
// both the window colour; a solid fill shows its background colour only.
std::string StyleText(const TcxSSCellStyleRec& s, const TcxExcelPalette& palette) {
  std::ostringstream out;
  // The merge bit is masked out of CellState, because merged areas appear as their own M lines; a
  // solid brush writes 0 in place of its foreground colour.
  out << int(s.FormatIndex) << ',' << int(s.HorzAlign) << ',' << int(s.VertAlign) << ','
      << s.WordBreak << ',' << int(s.CellState & ~CellStateBit(cMerge)) << ',' << int(s.BrushStyle)
      << ',' << (s.BrushStyle == fsSolid ? 0 : BackgroundColorToRGB(s.BrushFgColor, palette,
                                                                    kSystemWindowColor))
      << ',' << BackgroundColorToRGB(s.BrushBkColor, palette, kSystemWindowColor);
  // Every edge in Borders is written as style/colour, in array order.
  for (const auto& edge : s.Borders) out << ',' << int(edge.Style) << '/' << int(edge.Color);
  // Without a font, the line ends after the borders.
  if (s.FontPtr)
    out << ',' << Utf16ToUtf8(s.FontPtr->Name) << '/' << int(s.FontPtr->Size) << '/'
        << int(s.FontPtr->Style) << '/' << FontColorToRGB(s.FontPtr->FontColor, palette);
  return out.str();
}

// With withSizes, the default size comes first as a D line. Each element up to min(Count, limit)
// is then written as an H line if it is hidden or has a size other than the default. Without
// withSizes, only hidden elements are written, with "-" in place of the size.
void HeaderLines(const TcxSSHeader& header, const char* kind, int page, std::size_t limit,
                 bool withSizes, std::vector<std::string>& lines) {
  if (withSizes)
    lines.push_back("D|" + std::to_string(page) + '|' + kind + '|' +
                    std::to_string(header.DefaultSize()));
  const std::size_t count = std::min<std::size_t>(header.Count(), limit);
  for (std::size_t i = 0; i < count; ++i) {
    const TcxSSHeaderElement& e = header.Element(static_cast<std::int32_t>(i));
    const bool hidden = e.States & hsHidden;
    // For example, with withSizes, visible row 5 at height 40 on page 0, where the default is not
    // 40, gives "H|0|row|5|40|0".
    if (!hidden && (!withSizes || e.Size == header.DefaultSize())) continue;
    lines.push_back("H|" + std::to_string(page) + '|' + kind + '|' + std::to_string(i) + '|' +
                    (withSizes ? std::to_string(e.Size) : std::string("-")) + '|' +
                    std::to_string(hidden));
  }
}

// The kind of value a cell's file record holds: a string (s), a number (n),
// a boolean (b), or none for other cells; strings of a file and text in the
// text format are strings whatever they look like, a number of a file is a
// number whatever the format.
std::string ValueKind(const TcxSSDataStorage& storage, std::int32_t col, std::int32_t row,
                      const TcxSSCellRec& rec) {
  // Only text records with non-empty text get a kind, so the C line for any other record carries
  // no letter after its type.
  if (rec.DataType != dtText || rec.Text.empty()) return "";
  if (rec.LiteralText) return "s";
  if (rec.LiteralNumber) return "n";
  // Format 49 makes the text a string whatever it looks like, before the storage gets a chance to
  // parse it.
  if (rec.StylePtr && rec.StylePtr->FormatIndex == 49) return "s";
  // Otherwise the storage's parsed value decides: a double gives "n", a bool gives "b", and
  // anything else gives "s".
  const TcxSSCellValue value = storage.GetCellValue(col, row);
  if (std::holds_alternative<double>(value)) return "n";
  if (std::holds_alternative<bool>(value)) return "b";
  return "s";
}

} // namespace

std::vector<std::string> BookSnapshot(const TcxCustomSpreadSheetBook& book, bool withSizes) {
  std::vector<std::string> lines;
  for (std::int32_t page = 0; page < book.PageCount(); ++page) {
    TcxSSBookSheet& sheet = book.Pages(page);
    const std::string p = std::to_string(page);
    lines.push_back("P|" + p + '|' + Utf16ToUtf8(sheet.Caption()) + '|' +
                    std::to_string(book.PageVisible(page)));
    const TcxSSDataStorage& storage = sheet.DataStorage();
    TcxSSCellRec rec;
    // Only the first 256 columns and the first 65536 rows of each column are read.
    for (std::int32_t col = 0; col < std::min(storage.MaxColumn(), 256); ++col) {
      const std::int32_t count = std::min(storage.GetColCellsCount(col), 65536);
      for (std::int32_t row = 0; row < count; ++row) {
        // Cells without a record of their own are skipped.
        if (!storage.GetOwnCellRec(col, row, rec)) continue;
        // A formula is shown as the cell object's Text(), not as the raw rec.Text.
        std::string text = rec.DataType == dtFunction
                               ? Utf16ToUtf8(sheet.GetCellObject(col, row)->Text())
                               : Utf16ToUtf8(rec.Text);
        // The value kind follows the type number with no separator, for example "C|0|2|4|"
        // followed by the type number and then "n".
        lines.push_back("C|" + p + '|' + std::to_string(col) + '|' + std::to_string(row) + '|' +
                        std::to_string(int(rec.DataType)) + ValueKind(storage, col, row, rec) +
                        '|' + text + '|' + StyleText(*rec.StylePtr, book.Palette()));
      }
    }
    for (const TRect& r : storage.MergedCells().Rects())
      lines.push_back("M|" + p + '|' + std::to_string(r.Left) + ',' + std::to_string(r.Top) + ',' +
                      std::to_string(r.Right) + ',' + std::to_string(r.Bottom));
    HeaderLines(sheet.Cols(), "col", page, 256, withSizes, lines);
    HeaderLines(sheet.Rows(), "row", page, 65536, withSizes, lines);
  }
  for (const TcxSSDefinedNameInfo& name : book.DefinedNames()) {
    if (name.IsDeleted) continue;
    lines.push_back("N|" + Utf16ToUtf8(name.Name) + '|' + std::to_string(name.Scope) + '|' +
                    std::to_string(name.Options) + '|' + std::to_string(name.Page) + '|' +
                    std::to_string(name.Area.Left) + ',' + std::to_string(name.Area.Top) + ',' +
                    std::to_string(name.Area.Right) + ',' + std::to_string(name.Area.Bottom) +
                    '|' + Utf16ToUtf8(name.Formula));
  }
  // Sorting makes the result independent of the order in which lines were produced, and
  // SnapshotDifferences needs sorted input for std::set_difference.
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> SnapshotDifferences(const std::vector<std::string>& before,
                                             const std::vector<std::string>& after,
                                             std::size_t maxLines) {
  std::vector<std::string> missing, extra, result;
  // Missing lines are those in before and not in after; extra lines are the reverse.
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(missing));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(extra));
  for (std::size_t i = 0; i < missing.size() && result.size() < maxLines; ++i)
    result.push_back("- " + missing[i]);
  // The cap is on the whole result, so extra lines fill whatever room the missing lines left: with
  // maxLines 5 and 2 missing lines, up to 8 extra lines are kept.
  for (std::size_t i = 0; i < extra.size() && result.size() < 2 * maxLines; ++i)
    result.push_back("+ " + extra[i]);
  return result;
}

} // namespace tabulora::testing
