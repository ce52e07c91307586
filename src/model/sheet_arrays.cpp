// Array formulas and data tables on a sheet: entering an array formula over
// a range, and placing those of a file.

#include "model/array_ranges.h"
#include "model/book.h"
#include "model/book_sheet.h"
#include "model/cell_object.h"
#include "platform/resource_strings.h"

#include <algorithm>

namespace tabulora {

namespace {

// A history group with its StopComplexAction guaranteed.
struct TChangeGroup {
  IcxSSHistory& History;
  // Records whether StartComplexAction opened a group, so the destructor closes only a group that
  // was opened.
  bool Started;
  explicit TChangeGroup(IcxSSHistory& history)
      : History(history), Started(history.StartComplexAction(ResString(TResString::sHistChangeCells))) {}
  ~TChangeGroup() {
    if (Started) History.StopComplexAction();
  }
  // Copying is forbidden because a copy would stop the same group twice.
  TChangeGroup(const TChangeGroup&) = delete;
  TChangeGroup& operator=(const TChangeGroup&) = delete;
};

} // namespace

// All checks run before the history group and BeginUpdate, so a rejected call leaves nothing to
// close. Locals are destroyed in reverse order, so EndUpdate and UpdateControl run before
// StopComplexAction, also when an exception escapes.
void TcxSSBookSheet::SetArrayFormula(const TRect& ARange, const std::u16string& AText) {
  const TRect range = NormalizedRect(ARange);
  if (range.Left < 0 || range.Top < 0) return;
  const std::u16string text = ArrayFormulaText(AText);
  if (!IsFormulaText(text)) return;
  TcxCustomSpreadSheetBook& book = FOwner;
  if (!CanModifyRange(book, *this, range)) return;
  CheckArrayParts(*this, range);
  TChangeGroup group(book.History());
  book.BeginUpdate();
  struct TUpdate {
    TcxCustomSpreadSheetBook& Book;
    ~TUpdate() {
      Book.EndUpdate();
      Book.UpdateControl();
    }
  } update{book};
  PlaceArrayFormula(range, text);
  // Each row of the range is fitted after every cell holds the formula.
  for (std::int32_t row = range.Top; row <= range.Bottom; ++row) ApplyAutoHeight(row);
}

// Writes the same text into every cell of the range without history or update bracketing. Each
// cell that became a function is given the whole range in the formulas cache.
void TcxSSBookSheet::PlaceArrayFormula(const TRect& ARange, const std::u16string& AText) {
  const TRect range = NormalizedRect(ARange);
  if (range.Left < 0 || range.Top < 0) return;
  IcxSSFormulasCache& formulas = FOwner.FormulasCache();
  for (std::int32_t col = range.Left; col <= range.Right; ++col)
    for (std::int32_t row = range.Top; row <= range.Bottom; ++row) {
      FDataStorage->StoreCellText(col, row, AText, true, false);
      const TcxSSStoredCell* cell = FDataStorage->OwnCell(col, row);
      if (cell && cell->DataType() == dtFunction && cell->FuncRecPtr())
        formulas.SetArrayRange(cell->FuncRecPtr(), range);
    }
}

void TcxSSBookSheet::PlaceDataTable(const TRect& ARange, const TcxSSDataTable& ATable) {
  const TRect range = NormalizedRect(ARange);
  if (range.Left < 0 || range.Top < 0) return;
  IcxSSFormulasCache& formulas = FOwner.FormulasCache();
  const std::int32_t page = PageIndex();
  for (std::int32_t col = range.Left; col <= range.Right; ++col)
    for (std::int32_t row = range.Top; row <= range.Bottom; ++row) {
      // The cell needs a record of its own for the formula to replace.
      FDataStorage->StoreCellPlainText(col, row, u"=TABLE()", lkNone);
      // Every cell of the range gets its own data-table entry carrying the whole range.
      formulas.AddDataTable(page, col, row, range, ATable);
    }
}

} // namespace tabulora
