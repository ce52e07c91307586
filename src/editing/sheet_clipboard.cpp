// Copy, cut and paste of cell ranges: the sheet's operations and the book's
// writing and reading of its own clipboard format.

#include "editing/clipboard_format.h"
#include "formula/formula_types.h"
#include "model/array_ranges.h"
#include "model/book.h"
#include "model/book_sheet.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "platform/scope_exit.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace tabulora {

namespace {

constexpr std::int64_t kMaxIndex = std::numeric_limits<std::int32_t>::max();
constexpr std::u16string_view kLineEnd = u"\r\n";

TcxSSClipboardCell ClipboardCell(const TcxSSCellRec& ARec, const TcxSSStyleCache& AStyles) {
  const TcxSSCellStyleRec& style = ARec.StylePtr ? *ARec.StylePtr : *AStyles.DefaultStyleRec();
  const TcxSSFontRec& font = style.FontPtr ? *style.FontPtr : *AStyles.DefaultStyleRec()->FontPtr;
  TcxSSClipboardCell cell;
  cell.FormatIndex = style.FormatIndex;
  cell.HorzAlign = style.HorzAlign;
  cell.VertAlign = style.VertAlign;
  cell.WordBreak = style.WordBreak;
  cell.ShrinkToFit = style.ShrinkToFit;
  cell.BrushStyle = style.BrushStyle;
  cell.BrushFgColor = style.BrushFgColor;
  cell.BrushBkColor = style.BrushBkColor;
  cell.FontName = font.Name;
  cell.FontColor = font.FontColor;
  cell.FontStyle = font.Style;
  cell.FontCharset = font.Charset;
  cell.FontSize = font.Size;
  cell.Borders = style.Borders;
  cell.CellState = style.CellState;
  cell.DataType = ARec.DataType;
  if (ARec.DataType == dtDateTime) cell.DateTime = ARec.DateTime;
  if (ARec.DataType == dtFunction && ARec.FuncRecPtr) cell.Tokens = ARec.FuncRecPtr->FuncTree.Tokens;
  cell.Text = ARec.Text;
  cell.LiteralText = ARec.DataType == dtText && ARec.LiteralText;
  return cell;
}

// The stored texts of the rectangle, a TAB between the cells of a row and CR
// LF between rows.
std::u16string RectText(const TcxSSDataStorage& AStorage, const TRect& ARect) {
  std::u16string text;
  TcxSSCellRec rec;
  for (std::int64_t row = ARect.Top; row <= ARect.Bottom; ++row) {
    if (row > ARect.Top) text += kLineEnd;
    for (std::int64_t col = ARect.Left; col <= ARect.Right; ++col) {
      if (col > ARect.Left) text += u'\t';
      AStorage.GetCellRec(static_cast<std::int32_t>(col), static_cast<std::int32_t>(row), rec);
      text += rec.Text;
    }
  }
  return text;
}

void ApplyCellStyle(TcxSSBookSheet& ASheet, std::int32_t ACol, std::int32_t ARow,
                    const TcxSSClipboardCell& ACell) {
  const std::unique_ptr<TcxSSCellObject> object = ASheet.GetCellObject(ACol, ARow);
  TcxSSCellStyle& style = object->Style();
  TcxSSCellStyleRec& info = style.StyleInfo;
  // No state first, so that a read-only flag of the cell does not keep the font.
  info.CellState = 0;
  info.FormatIndex = ACell.FormatIndex;
  info.HorzAlign = ACell.HorzAlign;
  info.VertAlign = ACell.VertAlign;
  info.WordBreak = ACell.WordBreak;
  info.ShrinkToFit = ACell.ShrinkToFit;
  info.BrushStyle = ACell.BrushStyle;
  info.BrushFgColor = ACell.BrushFgColor;
  info.BrushBkColor = ACell.BrushBkColor;
  style.Font().AssignInfo(ACell.FontName, ACell.FontSize, ACell.FontStyle, ACell.FontCharset,
                          ACell.FontColor);
  style.NotifyChanged(nullptr, siAll);
  info.Borders = ACell.Borders;
  info.CellState = ACell.CellState;
  style.NotifyChanged(nullptr, siAll);
}

// Writes one pasted cell at (ACol, ARow), ADR rows and ADC columns away from
// where it was copied.
void ApplyClipboardCell(TcxSSBookSheet& ASheet, std::int32_t ACol, std::int32_t ARow,
                        const TcxSSClipboardCell& ACell, std::int32_t ADR, std::int32_t ADC) {
  TcxCustomSpreadSheetBook& book = ASheet.Book();
  if (!CanEditCell(book, ASheet, ACol, ARow)) return;
  ApplyCellStyle(ASheet, ACol, ARow, ACell);

  TcxSSDataStorage& storage = ASheet.DataStorage();
  IcxSSFormulasCache& formulas = book.FormulasCache();
  TcxSSCellRec rec;
  storage.GetCellRec(ACol, ARow, rec);
  TcxSSFuncRec* oldFormula = rec.DataType == dtFunction ? rec.FuncRecPtr : nullptr;
  if (oldFormula) rec.FuncRecPtr = nullptr;
  rec.DataType = ACell.DataType;
  rec.DateTime = ACell.DataType == dtDateTime ? ACell.DateTime : 0.0;
  rec.LiteralText = ACell.DataType == dtText && ACell.LiteralText;
  rec.Text = ACell.Text;
  TcxSSFuncRec* formula = nullptr;
  bool valid = true;
  if (ACell.DataType == dtFunction) {
    auto created = std::make_unique<TcxSSFuncRec>();
    created->Page = ASheet.PageIndex();
    created->Col = ACol;
    created->Row = ARow;
    created->States = fsSource;
    created->FuncTree.Tokens = ACell.Tokens;
    formula = formulas.Add(std::move(created));
    if (formula) {
      // Relative references without a sheet are offsets from the cell and
      // need nothing; those with a sheet move by the distance of the paste.
      valid = formulas.UpdateExternalLinks(formula, ADR, ADC) && formulas.ValidateRef(formula);
      rec.FuncRecPtr = formula;
      rec.Text = formulas.FormulaText(*formula);
    } else {
      rec.DataType = dtText;  // a book without the formula engine keeps the text
    }
  }

  // The storage skips a record that reads as the cell already does, which
  // for a formula means the same text: the cell then keeps its own record.
  auto taken = [&] {
    TcxSSCellRec stored;
    return storage.GetOwnCellRec(ACol, ARow, stored) && stored.FuncRecPtr == formula;
  };
  try {
    storage.SetCellRec(ACol, ARow, rec);
  } catch (...) {
    if (formula && !taken()) formulas.DestroyFunction(formula);
    throw;
  }
  if (formula && !taken()) {
    formulas.DestroyFunction(formula);
    return;
  }
  // The old formula goes only after the store, so that the history's
  // snapshot of the cell still finds it.
  if (oldFormula) formulas.DestroyFunction(oldFormula);
  if (!valid) storage.StoreCellText(ACol, ARow, ResString(TResString::sErrRef), false, true);
}

bool IsTextSeparator(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; }

// Pastes the clipboard's text at APlace: TAB moves to the next column, CR
// (with an LF after it) to the start of the next row, an LF alone nowhere;
// every field is entered as if typed into its cell. ARect receives the cells
// reached.
void PasteText(TcxSSBookSheet& ASheet, const TPoint& APlace, TRect& ARect) {
  const std::u16string text = TcxSSClipboard().DataAsUnicode();
  TcxCustomSpreadSheetBook& book = ASheet.Book();
  std::int64_t col = APlace.X;
  std::int64_t row = APlace.Y;
  // The text ends with a line end; its last character is never part of a field.
  const std::size_t last = text.empty() ? 0 : text.size() - 1;
  std::size_t i = 0;
  while (i < last) {
    std::size_t j = i;
    while (j < last && !IsTextSeparator(text[j])) ++j;
    std::u16string field;
    if (j == i) {
      if (text[i] == u'\t') {
        ++col;
      } else if (text[i] == u'\r') {
        ++row;
        col = APlace.X;
        if (text[i + 1] == u'\n') ++j;
      }
      ++j;
      if (j > last) --row;  // the final line end opens no row
    } else {
      field = text.substr(i, j - i);
    }
    if (j <= last && col <= kMaxIndex && row <= kMaxIndex) {
      const auto c = static_cast<std::int32_t>(col);
      const auto r = static_cast<std::int32_t>(row);
      if (CanEditCell(book, ASheet, c, r)) ASheet.GetCellObject(c, r)->SetText(field);
    }
    ARect.Bottom = static_cast<std::int32_t>(std::min(row, kMaxIndex));
    ARect.Right = std::max(ARect.Right, static_cast<std::int32_t>(std::min(col, kMaxIndex)));
    i = j;
  }
}

} // namespace

TClipboardBytes TcxCustomSpreadSheetBook::SaveClipboardCells(
    const TcxSSBookSheet& ASheet, const TRect& ARect,
    std::vector<std::uint32_t>& ALiteralTexts) const {
  const TcxSSDataStorage& storage = ASheet.DataStorage();
  TClipboardBytes data;
  const TRect stored{ARect.Left, ARect.Top,
                     static_cast<std::int32_t>(std::min<std::int64_t>(ARect.Right, kMaxIndex - 1) + 1),
                     static_cast<std::int32_t>(std::min<std::int64_t>(ARect.Bottom, kMaxIndex - 1) + 1)};
  AppendClipboardHeader(data, ARect, storage.MergedCells().IntersectMergedCells(stored));
  ALiteralTexts.clear();
  TcxSSCellRec rec;
  std::uint32_t index = 0;
  for (std::int64_t col = ARect.Left; col <= ARect.Right; ++col)
    for (std::int64_t row = ARect.Top; row <= ARect.Bottom; ++row, ++index) {
      storage.GetCellRec(static_cast<std::int32_t>(col), static_cast<std::int32_t>(row), rec);
      const TcxSSClipboardCell cell = ClipboardCell(rec, StyleCache());
      AppendClipboardCell(data, cell);
      if (cell.LiteralText) ALiteralTexts.push_back(index);
    }
  return data;
}

bool TcxCustomSpreadSheetBook::LoadClipboardCells(TcxSSBookSheet& ASheet, std::int32_t ACol,
                                                  std::int32_t ARow, TRect& ARect) {
  const TClipboardBytes data = TcxSSClipboard().DataAsVellFormat();
  if (data.empty()) return false;
  TcxSSDataStorage& storage = ASheet.DataStorage();
  // Whatever happens, a paste into a merged area leaves the whole area selected.
  const TFinally selectArea{[&] {
    TRect area;
    if (storage.CheckInMergeRange(TPoint{ACol, ARow}, area)) ASheet.SetSelectionRect(area);
  }};

  std::optional<TcxSSClipboardCells> cells = ReadClipboardCells(data);
  if (!cells) throw ESpreadSheetError(ResString(TResString::sInvalidClipboardData));
  if (const auto literal = ReadLiteralTexts(TcxSSClipboard().DataAsLiteralTexts(), data,
                                            cells->Cells.size()))
    for (const std::uint32_t index : *literal)
      if (cells->Cells[index]) cells->Cells[index]->LiteralText = true;
  const TRect& source = cells->Source;
  const std::int64_t right = std::int64_t{ACol} + source.Right - source.Left;
  const std::int64_t bottom = std::int64_t{ARow} + source.Bottom - source.Top;
  // The stored form of the target needs one more column and row.
  if (right >= kMaxIndex || bottom >= kMaxIndex)
    throw ESpreadSheetError(ResString(TResString::sPasteBeyondSheet));
  const TRect target{ACol, ARow, static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
  if (storage.MergedCells().IntersectMerge({target.Left, target.Top, target.Right + 1, target.Bottom + 1}))
    throw ESpreadSheetError(ResString(TResString::sCannotChangeMergedPart));
  if (!CanModifyRange(*this, ASheet, target)) return true;
  CheckArrayParts(ASheet, target);

  // Sources start at column and row 0 or later, so the distances fit.
  const std::int32_t dc = ACol - source.Left;
  const std::int32_t dr = ARow - source.Top;
  std::size_t index = 0;
  for (std::int32_t col = target.Left; col <= target.Right; ++col)
    for (std::int32_t row = target.Top; row <= target.Bottom; ++row) {
      const std::optional<TcxSSClipboardCell>& cell = cells->Cells[index++];
      if (cell) ApplyClipboardCell(ASheet, col, row, *cell, dr, dc);
    }
  ARect = target;

  // The areas come whole, also where they reach beyond the copied cells; a
  // part that would lie before column A or row 1 is cut off.
  for (const TRect& area : cells->MergedAreas) {
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{area.Left} + dc, 0);
    const std::int64_t top = std::max<std::int64_t>(std::int64_t{area.Top} + dr, 0);
    const std::int64_t last = std::min<std::int64_t>(std::int64_t{area.Right} - 1 + dc, kMaxIndex - 1);
    const std::int64_t lastRow = std::min<std::int64_t>(std::int64_t{area.Bottom} - 1 + dr, kMaxIndex - 1);
    if (left > last || top > lastRow) continue;
    ASheet.SetMergedState({static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                           static_cast<std::int32_t>(last), static_cast<std::int32_t>(lastRow)},
                          true);
  }
  return true;
}

void TcxSSBookSheet::Copy(const TRect& ARect, bool IsCut) {
  const TRect rect = NormalizedRect(ARect);
  // A cut that would take part of an array away copies nothing either.
  if (IsCut && CanModifyRange(FOwner, *this, rect)) CheckArrayParts(*this, rect);
  const std::u16string text = RectText(*FDataStorage, rect);
  std::vector<std::uint32_t> literal;
  TClipboardBytes data = FOwner.SaveClipboardCells(*this, rect, literal);
  data.insert(data.end(), {'\r', '\n'});
  const TcxSSClipboard clipboard;
  clipboard.SetDataAsVellFormat(data);
  clipboard.SetDataAsUnicode(text + std::u16string(kLineEnd));
  if (!literal.empty()) clipboard.SetDataAsLiteralTexts(LiteralTextsData(data, literal));
  if (!IsCut || !CanModifyRange(FOwner, *this, rect)) return;
  IcxSSHistory& history = FOwner.History();
  const bool grouped = history.StartComplexAction(ResString(TResString::sHistCutCells));
  const TFinally stop{[&] {
    if (grouped) history.StopComplexAction();
  }};
  FDataStorage->ClearCells(rect, false);
}

void TcxSSBookSheet::Paste(const TPoint& APlace) {
  TcxCustomSpreadSheetBook& book = FOwner;
  if (APlace.X < 0 || APlace.Y < 0 || !CanEditCell(book, *this, APlace.X, APlace.Y)) return;
  if (!book.Listener().Editing(*this, APlace.X, APlace.Y)) return;

  IcxSSHistory& history = book.History();
  const bool grouped = history.StartComplexAction(ResString(TResString::sHistPasteCells));
  const TFinally stop{[&] {
    if (grouped) history.StopComplexAction();
  }};
  book.BeginUpdate();
  const TFinally update{[&] {
    book.EndUpdate();
    book.UpdateControl();
  }};
  bool changed = true;
  TRect pasted{APlace.X, APlace.Y, APlace.X - 1, APlace.Y - 1};
  const TFinally notify{[&] {
    book.Listener().EndEdit(*this);
    if (!changed || !book.OnCellChange) return;
    for (std::int64_t col = pasted.Left; col <= pasted.Right; ++col)
      for (std::int64_t row = pasted.Top; row <= pasted.Bottom; ++row)
        book.OnCellChange(*this, static_cast<std::int32_t>(col), static_cast<std::int32_t>(row));
  }};
  try {
    if (!book.LoadClipboardCells(*this, APlace.X, APlace.Y, pasted)) PasteText(*this, APlace, pasted);
  } catch (const ESpreadSheetError&) {
    changed = false;
    throw;
  }
}

} // namespace tabulora
