// The names of the functions a book calls that the engine cannot evaluate.

#include "formula/function_calls.h"
#include "formula/formulas_cache.h"
#include "model/book.h"
#include "model/cell_object.h"

#include <gtest/gtest.h>

namespace tabulora {
namespace {

std::vector<std::u16string> CallsOf(std::initializer_list<const char16_t*> formulas) {
  TcxSpreadSheetBook book;
  int row = 0;
  for (const char16_t* formula : formulas) book.GetCellObject(0, row++)->SetText(formula);
  return UnevaluatedFunctionCalls(dynamic_cast<const TcxSSFormulasCache&>(book.FormulasCache()));
}

TEST(FunctionCallsTest, NamesEachUnknownFunctionOnceSorted) {
  using TNames = std::vector<std::u16string>;
  EXPECT_EQ(CallsOf({u"=SUM(1,2)", u"=1+2", u"plain text"}), TNames{});
  EXPECT_EQ(CallsOf({u"=ZETA(1)+alpha(2)", u"=SUM(Zeta(3),\"MYFUNC(\")"}), TNames({u"alpha", u"ZETA"}));
  EXPECT_EQ(CallsOf({u"=IF(A2>1,OUTER(INNER(1)),2)"}), TNames({u"INNER", u"OUTER"}));
}

// Functions the table knows by index but the library cannot compute are
// named too; those it computes are not.
TEST(FunctionCallsTest, NamesTableFunctionsWithoutABody) {
  using TNames = std::vector<std::u16string>;
  EXPECT_EQ(CallsOf({u"=TTEST(A1:A3,B1:B3,2,1)+SUM(1)", u"=ttest(C1:C3,D1:D3,1,1)"}), TNames{u"TTEST"});
  EXPECT_EQ(CallsOf({u"=ABS(-1)+ROUND(2.5,0)"}), TNames{});
}

} // namespace
} // namespace tabulora
