/*
 * Tests the function table that maps the file format's function tokens to names and definitions.
 * It covers lookup by name ignoring case and by token, the evaluated subset with its bodies, the
 * consistency of every entry's argument data, and names that follow translated texts. Tests that
 * change global names or resource texts restore them with the reset calls before they end. One
 * test compares token names with the JSON oracles of an optional corpus folder and is skipped when
 * the folder is missing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formula/function_table.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "support/test_support.h"

namespace tabulora {
namespace {

struct TLookupCase {
  std::u16string Name;
  int Token;  // -1: not found
};

// Only whole names match apart from case: a prefix, a trailing space or an empty name finds
// nothing.
TEST(FunctionTable, LooksUpByNameIgnoringCase) {
  const TLookupCase cases[] = {
      {u"sum", 4},        {u"Sum", 4},       {u"SUM", 4},          {u"count", 0},
      {u"IF", 1},         {u"countif", 346}, {u"VLOOKUP", 102},    {u"averagea", 361},
      {u"true", 34},      {u"FALSE", 35},    {u"error.type", 261}, {u"SUMM", -1},
      {u"", -1},          {u"SU", -1},       {u"SUM ", -1},
  };
  for (const TLookupCase& c : cases) {
    TcxFuncDefinition def;
    bool found = FuncDefByName(c.Name, def);
    EXPECT_EQ(found, c.Token >= 0) << Utf16ToUtf8(c.Name);
    if (found) {
      EXPECT_EQ(def.Token, c.Token) << Utf16ToUtf8(c.Name);
    }
  }
}

TEST(FunctionTable, LooksUpByToken) {
  const std::pair<int, std::u16string> cases[] = {
      {0, u"COUNT"}, {1, u"IF"}, {346, u"COUNTIF"}, {4, u"SUM"}, {379, u"RTD"}, {102, u"VLOOKUP"}};
  for (const auto& [token, name] : cases) {
    TcxFuncDefinition def;
    ASSERT_TRUE(FuncDefByToken(static_cast<std::uint16_t>(token), def)) << token;
    EXPECT_EQ(def.Name, name);
  }
  // None of these tokens has an entry; 380 is one past RTD at 379.
  for (int token : {202, 380, 1000, 0xFFFF}) {
    TcxFuncDefinition def;
    EXPECT_FALSE(FuncDefByToken(static_cast<std::uint16_t>(token), def)) << token;
  }
}

TEST(FunctionTable, EvaluatedSubsetHasTheDocumentedCounts) {
  // Name, token and implied argument count of a sample of the evaluated functions.
  const std::tuple<std::u16string, int, int> cases[] = {
      {u"ABS", 24, 1},   {u"ATAN2", 97, 2},  {u"DATE", 65, 3},     {u"FALSE", 35, 0},
      {u"IF", 1, 2},     {u"MID", 31, 3},    {u"ROUNDUP", 212, 2}, {u"NOW", 74, 0},
      {u"TIME", 66, 3},  {u"COUNTIF", 346, 2}, {u"CEILING", 288, 2}, {u"YEAR", 69, 1}};
  for (const auto& [name, token, count] : cases) {
    TcxFuncDefinition def;
    ASSERT_TRUE(FuncDefByName(name, def)) << Utf16ToUtf8(name);
    EXPECT_EQ(def.Token, token);
    EXPECT_EQ(def.ParamsCount, count) << Utf16ToUtf8(name);
    EXPECT_TRUE(def.Evaluated);
    EXPECT_EQ(def.Params, fpVariable);
  }
  // The classic 81 and the library's further functions are evaluated, each
  // with a body; the rest of the file format's functions are not.
  int evaluated = 0;
  for (int i = 0; i < FuncDefCount(); ++i) {
    TcxFuncDefinition def = FuncDefAt(i);
    evaluated += def.Evaluated ? 1 : 0;
    EXPECT_EQ(def.Evaluated, def.Definition != nullptr) << def.Token;
  }
  // The 81 + 51 = 132 evaluated entries bound the sweep test's call count from below.
  EXPECT_EQ(evaluated, 81 + 51);
  TcxFuncDefinition vlookup;
  ASSERT_TRUE(FuncDefByName(u"VLOOKUP", vlookup));
  EXPECT_TRUE(vlookup.Evaluated);
  TcxFuncDefinition irr;
  ASSERT_TRUE(FuncDefByName(u"IRR", irr));
  EXPECT_FALSE(irr.Evaluated);
}

TEST(FunctionTable, EntriesAreConsistent) {
  std::set<std::uint16_t> tokens;
  std::set<std::u16string> names;
  for (int i = 0; i < FuncDefCount(); ++i) {
    TcxFuncDefinition def = FuncDefAt(i);
    EXPECT_TRUE(tokens.insert(def.Token).second) << def.Token;
    EXPECT_TRUE(names.insert(def.Name).second) << Utf16ToUtf8(def.Name);
    // Each entry's argument range must be ordered and at most 30, and its class string must be
    // empty exactly for functions that take no argument.
    EXPECT_LE(def.MinArgs, def.MaxArgs) << def.Token;
    EXPECT_LE(def.MaxArgs, 30) << def.Token;
    EXPECT_EQ(def.ArgClasses.empty(), def.MaxArgs == 0) << def.Token;
    for (char c : def.ArgClasses) EXPECT_TRUE(c == 'R' || c == 'V' || c == 'A') << def.Token;
    if (def.Evaluated) {
      // An evaluated function's implied count must be a count the file format allows.
      EXPECT_GE(def.ParamsCount, def.MinArgs) << def.Token;
      EXPECT_LE(def.ParamsCount, def.MaxArgs) << def.Token;
    } else if (def.FixedArgs()) {
      EXPECT_EQ(def.ParamsCount, def.MinArgs) << def.Token;
    }
  }
  EXPECT_GT(FuncDefCount(), 340);
}

TEST(FunctionTable, BooleanFunctionsFollowTheTranslatedTexts) {
  // TRUE and FALSE take their names from the resource texts, so after sTrue is translated, TRUE no
  // longer resolves and token 34 reads back as WAHR. ResetResStrings brings the English name back.
  SetResString(TResString::sTrue, u"WAHR");
  TcxFuncDefinition def;
  EXPECT_TRUE(FuncDefByName(u"wahr", def));
  EXPECT_EQ(def.Token, 34);
  EXPECT_FALSE(FuncDefByName(u"TRUE", def));
  ASSERT_TRUE(FuncDefByToken(34, def));
  EXPECT_EQ(def.Name, u"WAHR");
  ResetResStrings();
  EXPECT_TRUE(FuncDefByName(u"TRUE", def));
}

TEST(FunctionTable, BodiesOnlyForEvaluatedFunctions) {
  TcxSSFunction body = [](TcxSSFunctionHandler&) {};
  // Setting a body fails both for a known but unevaluated token and for a token with no entry, and
  // IRR's entry stays without a body.
  EXPECT_FALSE(SetFuncDefinitionBody(62, body));  // IRR is not evaluated
  EXPECT_FALSE(SetFuncDefinitionBody(999, body));
  TcxFuncDefinition def;
  ASSERT_TRUE(FuncDefByToken(62, def));
  EXPECT_EQ(def.Definition, nullptr);
}

// The index -> name pairs of every "function_names" object of an oracle
// (null names, for indexes the reader has no name for, are left out).
std::vector<std::pair<int, std::string>> OracleFunctionNames(const std::string& json) {
  std::vector<std::pair<int, std::string>> pairs;
  const std::string key = "\"function_names\"";
  // Each occurrence of the key is searched from one past the last, and its object is taken up to
  // the next closing brace. Its keys are quoted index numbers and its values are quoted names or
  // null.
  for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
    std::size_t open = json.find('{', at);
    std::size_t close = json.find('}', open);
    if (open == std::string::npos || close == std::string::npos) break;
    std::string body = json.substr(open + 1, close - open - 1);
    std::size_t pos = 0;
    while ((pos = body.find('"', pos)) != std::string::npos) {
      std::size_t keyEnd = body.find('"', pos + 1);
      std::size_t colon = body.find(':', keyEnd);
      if (keyEnd == std::string::npos || colon == std::string::npos) break;
      int index = std::stoi(body.substr(pos + 1, keyEnd - pos - 1));
      std::size_t value = body.find_first_not_of(" \t\r\n", colon + 1);
      if (value == std::string::npos) break;
      if (body[value] == '"') {
        std::size_t valueEnd = body.find('"', value + 1);
        pairs.emplace_back(index, body.substr(value + 1, valueEnd - value - 1));
        pos = valueEnd + 1;
      } else {
        // A null value is skipped up to the next comma. For example, the body "4": "SUM", "62":
        // null yields only (4, SUM).
        pos = value;  // null
        pos = body.find(',', pos);
        if (pos == std::string::npos) break;
      }
    }
  }
  return pairs;
}

// Every function index used by the corpus files must carry the name an
// independent reader gives it.
TEST(FunctionTable, AgreesWithCorpusOracles) {
  auto corpus = testing::CorpusDirectory();
  if (!corpus) GTEST_SKIP() << "corpus folder not present";
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*corpus)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream buffer;
    buffer << in.rdbuf();
    for (const auto& [index, name] : OracleFunctionNames(buffer.str())) {
      TcxFuncDefinition def;
      ASSERT_TRUE(FuncDefByToken(static_cast<std::uint16_t>(index), def))
          << index << " in " << entry.path();
      EXPECT_EQ(Utf16ToUtf8(def.Name), name) << index << " in " << entry.path();
      ++checked;
    }
  }
  // Requiring more than 100 checked names ensures the corpus actually contributed names rather
  // than passing with none.
  EXPECT_GT(checked, 100);
}

} // namespace
} // namespace tabulora

namespace tabulora {
namespace {

// A translated name replaces the English one for lookup until the names are reset, and it reads
// back upper-cased (Summe becomes SUMME). GROß found as groß checks case folding beyond ASCII.
TEST(FunctionTable, TranslatedNamesAreFoundIgnoringCase) {
  SetFuncDefinitionName(4, u"Summe");
  TcxFuncDefinition def;
  EXPECT_TRUE(FuncDefByName(u"SUMME", def));
  EXPECT_EQ(def.Token, 4);
  EXPECT_EQ(def.Name, u"SUMME");
  EXPECT_FALSE(FuncDefByName(u"SUM", def));
  SetFuncDefinitionName(113, u"GROß");
  EXPECT_TRUE(FuncDefByName(u"groß", def));
  EXPECT_EQ(def.Token, 113);
  ResetFuncDefinitionNames();
  EXPECT_TRUE(FuncDefByName(u"sum", def));
  EXPECT_FALSE(FuncDefByName(u"summe", def));
}

} // namespace
} // namespace tabulora
