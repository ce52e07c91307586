#include "editing/auto_sum.h"

#include "formula/function_table.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/scope_exit.h"

#include <array>

namespace tabulora {

namespace {

// The functions by their built-in function index, which keeps the name the
// table gives them (a translation may rename them).
constexpr std::array<std::uint16_t, 5> kFunctionTokens = {4, 5, 0, 7, 6};

} // namespace

TPoint AutoSumTarget(const TRect& ASelection) { return {ASelection.Right, ASelection.Bottom + 1}; }

std::u16string AutoSumFormula(const TcxCustomSpreadSheetBook& ABook, TcxAutoSumFunction AFunction,
                              const TRect& ASelection) {
  TcxFuncDefinition definition;
  FuncDefByToken(kFunctionTokens[AFunction], definition);
  return u"=" + definition.Name + u"(" +
         ABook.CellsNameByRef(ABook.ActivePage(), ASelection, false) + u")";
}

void AutoSum(TcxCustomSpreadSheetBook& ABook, TcxAutoSumFunction AFunction) {
  const TRect selection = ABook.SelectionRect();
  const TPoint target = AutoSumTarget(selection);
  TFinally refresh([&] { ABook.UpdateControl(); });
  ABook.GetCellObject(target.X, target.Y)->SetText(AutoSumFormula(ABook, AFunction, selection));
}

} // namespace tabulora
