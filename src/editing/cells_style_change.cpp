#include "editing/cells_style_change.h"

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/resource_strings.h"
#include "platform/scope_exit.h"
#include "styles/cell_style.h"

namespace tabulora {

void ChangeCellsStyle(TcxSSBookSheet& ASheet, const TRect& ARect, const TcxCellStyleChange& AChange) {
  TcxCustomSpreadSheetBook& book = ASheet.Book();
  IcxSSHistory& history = book.History();
  // Without the group every cell would be a step of its own, and one click on
  // a column would push all earlier steps out of the history.
  const bool grouped = history.StartComplexAction(ResString(TResString::sHistFormatCells));
  book.BeginUpdate();
  TFinally finish([&] {
    if (grouped) history.StopComplexAction();
    book.EndUpdate();
    book.UpdateControl();
  });
  for (std::int32_t col = ARect.Left; col <= ARect.Right; ++col)
    for (std::int32_t row = ARect.Top; row <= ARect.Bottom; ++row) {
      const std::unique_ptr<TcxSSCellObject> cell = ASheet.GetCellObject(col, row);
      TcxSSCellStyle& style = cell->Style();
      TFontStyles fontStyles = style.Font().Style();
      AChange(style, fontStyles);
      style.Font().SetStyle(fontStyles);
    }
}

} // namespace tabulora
