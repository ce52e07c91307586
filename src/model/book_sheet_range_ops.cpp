// The sheet's side of clearing, inserting and deleting: protection, history
// groups, the book's update bracket and the formula references.

#include "model/array_ranges.h"
#include "model/book.h"
#include "model/book_sheet.h"
#include "model/cell_object.h"
#include "platform/resource_strings.h"

#include <algorithm>

namespace tabulora {

namespace {

// BeginUpdate of the book with its EndUpdate guaranteed.
struct TBookUpdate {
  TcxCustomSpreadSheetBook& Book;
  explicit TBookUpdate(TcxCustomSpreadSheetBook& book) : Book(book) { Book.BeginUpdate(); }
  ~TBookUpdate() { Book.EndUpdate(); }
};

// A history group with its StopComplexAction guaranteed.
struct THistoryGroup {
  IcxSSHistory& History;
  bool Started;
  THistoryGroup(IcxSSHistory& history, TResString description)
      : History(history), Started(history.StartComplexAction(ResString(description))) {}
  ~THistoryGroup() {
    if (Started) History.StopComplexAction();
  }
};

bool StructureEdit(TcxSSBookSheet& sheet, const TRect& cells, TcxSSCellsModify modify,
                   bool isDelete) {
  TcxCustomSpreadSheetBook& book = sheet.Book();
  if (book.ExcelProtectionStyle() && !CanModifyRange(book, sheet, cells)) return false;
  CheckArrayShift(sheet, cells, modify, isDelete);
  TBookUpdate update(book);
  // The cells whose formulas the reference update rewrites (to "#REF!" where a
  // reference is cut) are recorded in the same step as the structural edit:
  // undo takes the edit back first and then puts those cells back as they
  // were. Replaying the edit replays the update, unrecorded.
  THistoryGroup group(book.History(), isDelete ? TResString::sHistDeleteCells : TResString::sHistInsertCells);
  if (modify == msAllCol || modify == msAllRow) {
    TRect band = cells;
    band.Left = std::max(band.Left, 0);
    band.Top = std::max(band.Top, 0);
    book.FormulasCache().UpdateRef(sheet.PageIndex(), band,
                                   isDelete ? TcxSSBandEdit::Delete : TcxSSBandEdit::Insert,
                                   modify == msAllCol ? TcxSSBandAxis::Columns : TcxSSBandAxis::Rows);
  }
  if (isDelete)
    sheet.DataStorage().DeleteCells(cells, modify);
  else
    sheet.DataStorage().InsertCells(cells, modify);
  return true;
}

} // namespace

void TcxSSBookSheet::ClearCells(const TRect& ARect, bool SetDefaultStyle) {
  TcxCustomSpreadSheetBook& book = Book();
  if (!CanModifyRange(book, *this, ARect)) return;
  CheckArrayParts(*this, ARect);
  book.View().DeactivateEditor();
  IcxSSHistory& history = book.History();
  struct TFinish {
    TcxSSBookSheet& Sheet;
    const TRect& Rect;
    bool Grouped;
    ~TFinish() {
      TcxCustomSpreadSheetBook& b = Sheet.Book();
      if (Grouped) b.History().StopComplexAction();
      b.View().Refresh();
      // Only the stored part of the rectangle can have changed.
      const TRect& area = Rect;
      const std::int32_t right = std::min(area.Right, Sheet.ColumnCount() - 1);
      const std::int32_t bottom = std::min(area.Bottom, Sheet.RowCount() - 1);
      for (std::int32_t c = std::max(area.Left, 0); c <= right; ++c)
        for (std::int32_t r = std::max(area.Top, 0); r <= bottom; ++r)
          b.Listener().CellChanged(Sheet, c, r);
    }
  } finish{*this, ARect, history.StartComplexAction(ResString(TResString::sHistClearCells))};
  FDataStorage->ClearCells(ARect, SetDefaultStyle);
  const std::int32_t bottom = std::min(ARect.Bottom, RowCount() - 1);
  for (std::int32_t r = std::max(ARect.Top, 0); r <= bottom; ++r) ApplyAutoHeight(r);
}

void TcxSSBookSheet::ClearAll() {
  TcxCustomSpreadSheetBook& book = Book();
  book.View().DeactivateEditor();
  IcxSSHistory& history = book.History();
  const bool grouped = history.StartComplexAction(ResString(TResString::sHistClearAll));
  struct TFinish {
    TcxCustomSpreadSheetBook& Book;
    bool Grouped;
    ~TFinish() {
      Book.View().Refresh();
      if (Grouped) Book.History().StopComplexAction();
    }
  } finish{book, grouped};
  FDataStorage->ClearCells({-1, -1, -1, -1}, true);
}

bool TcxSSBookSheet::InsertCells(const TRect& ACells, TcxSSCellsModify ACellsModify) {
  return StructureEdit(*this, ACells, ACellsModify, false);
}

bool TcxSSBookSheet::DeleteCells(const TRect& ACells, TcxSSCellsModify ACellsModify) {
  return StructureEdit(*this, ACells, ACellsModify, true);
}

} // namespace tabulora
