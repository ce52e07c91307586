#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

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
  int evaluated = 0;
  for (int i = 0; i < FuncDefCount(); ++i) evaluated += FuncDefAt(i).Evaluated ? 1 : 0;
  EXPECT_EQ(evaluated, 81);
  TcxFuncDefinition vlookup;
  ASSERT_TRUE(FuncDefByName(u"VLOOKUP", vlookup));
  EXPECT_FALSE(vlookup.Evaluated);
}

TEST(FunctionTable, EntriesAreConsistent) {
  std::set<std::uint16_t> tokens;
  std::set<std::u16string> names;
  for (int i = 0; i < FuncDefCount(); ++i) {
    TcxFuncDefinition def = FuncDefAt(i);
    EXPECT_TRUE(tokens.insert(def.Token).second) << def.Token;
    EXPECT_TRUE(names.insert(def.Name).second) << Utf16ToUtf8(def.Name);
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
  EXPECT_FALSE(SetFuncDefinitionBody(102, body));  // VLOOKUP is not evaluated
  EXPECT_FALSE(SetFuncDefinitionBody(999, body));
  TcxFuncDefinition def;
  ASSERT_TRUE(FuncDefByToken(102, def));
  EXPECT_EQ(def.Definition, nullptr);
}

// Every function index used by the corpus files must carry the name an
// independent reader gives it.
TEST(FunctionTable, AgreesWithCorpusOracles) {
  auto corpus = testing::CorpusDirectory();
  if (!corpus) GTEST_SKIP() << "corpus folder not present";
  const std::regex pair("\"(\\d+)\"\\s*:\\s*(null|\"([^\"]*)\")");
  const std::regex section("\"function_names\"\\s*:\\s*\\{([^}]*)\\}");
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*corpus)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    for (std::sregex_iterator s(text.begin(), text.end(), section), end; s != end; ++s) {
      std::string body = (*s)[1];
      for (std::sregex_iterator p(body.begin(), body.end(), pair); p != end; ++p) {
        if ((*p)[2] == "null") continue;
        int index = std::stoi((*p)[1]);
        TcxFuncDefinition def;
        ASSERT_TRUE(FuncDefByToken(static_cast<std::uint16_t>(index), def))
            << index << " in " << entry.path();
        EXPECT_EQ(Utf16ToUtf8(def.Name), (*p)[3].str()) << index << " in " << entry.path();
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0);
}

} // namespace
} // namespace tabulora

namespace tabulora {
namespace {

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
