#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formula/function_table.h"
#include "function_library_fixture.h"

namespace tabulora::testing {
namespace {

using FunctionLibrarySweep = TFunctionLibraryFixture;

// Every evaluated function, called with 0 to 4 arguments of every kind,
// must end with a result: a value (never a NaN or an infinity) or an error,
// without an exception and without hanging.
TEST_F(FunctionLibrarySweep, EveryFunctionWithEveryKindOfArgument) {
  const std::vector<std::u16string> kinds = {
      u"1.5", u"-7", u"1E+300", u"\"x\"", u"\"12\"", u"TRUE", u"A4", u"A1", u"A5",
      u"A1:B3", u"Sheet2!A1:A2", u"1/0", u"F1",
  };
  int evaluated = 0;
  for (int i = 0; i < FuncDefCount(); ++i) {
    TcxFuncDefinition def = FuncDefAt(i);
    if (!def.Evaluated) continue;
    std::vector<std::u16string> calls;
    calls.push_back(def.Name + u"()");
    for (std::size_t argc = 1; argc <= 4; ++argc) {
      for (std::size_t first = 0; first < kinds.size(); ++first) {
        std::u16string call = def.Name + u"(";
        for (std::size_t a = 0; a < argc; ++a) {
          if (a > 0) call += u",";
          call += kinds[(first + a * (a + 1)) % kinds.size()];
        }
        calls.push_back(call + u")");
      }
    }
    for (const std::u16string& call : calls) {
      // Inside an expression too, so a function that takes more than its
      // own arguments from the stack would show.
      for (const std::u16string& formula : {u"=" + call, u"=1+" + call + u"*1"}) {
        SCOPED_TRACE(Utf16ToUtf8(formula));
        PcxSSFuncRec rec = Put(7, 19, formula);
        ASSERT_NE(rec, nullptr);
        EXPECT_NO_THROW(Cache.Evaluate(rec));
        ASSERT_FALSE(rec->CalcResult.Empty());
        const std::vector<std::uint8_t>& result = rec->CalcResult.Tokens;
        if (rec->States == fsError) {
          EXPECT_EQ(result.size(), 1u);
          EXPECT_GE(result[0], ecNull);
          EXPECT_LE(result[0], ecNA);
        } else if (result[0] == tcNumber) {
          EXPECT_TRUE(std::isfinite(ReadTokenDouble(result.data() + 1)));
        }
        ++evaluated;
      }
    }
  }
  EXPECT_GT(evaluated, 81 * 2 * 50);
  // Only the evaluation's own report of unknown tokens may be shown, and none is expected.
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

} // namespace
} // namespace tabulora::testing
