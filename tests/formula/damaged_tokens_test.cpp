/*
 * Checks that turning a damaged formula token stream back into text reads no byte past the stream
 * and yields either no text or the text each case names. The first test parses real formulas, cuts
 * their tokens at every length and expects cuts inside a token to give empty text and an
 * incomplete expression. The second runs hand-built malformed streams against expected texts and
 * error codes. The third runs seeded random byte streams and needs every text it gets to start
 * with '='.
 */
#include <gtest/gtest.h>

#include <random>

#include "formula/expression_parser.h"
#include "formula_fixture.h"

namespace tabulora::testing {
namespace {

// TextOf places the bytes in a record at column 2, row 2, so the stream is read from that position
// and every case shares it.
class DamagedTokens : public TFormulaFixture {
protected:
  std::u16string TextOf(std::vector<std::uint8_t> bytes) {
    TcxSSFuncRec rec;
    rec.Col = 2;
    rec.Row = 2;
    rec.FuncTree.Tokens = std::move(bytes);
    return Text(rec);
  }
};

// Token streams cut inside a token, or holding codes the engine does not
// know, give no text and a message, and are never read past their end (the
// sanitizer build checks the reads).
TEST_F(DamagedTokens, TruncatedStreamsGiveNoText) {
  // Defines TAX so that the first formula's name resolves and its stream holds a name token.
  Cache.DefineName(u"TAX", 0, TRange{1, 1, 1, 1}, TNameValidation::Validate);
  const char16_t* formulas[] = {
      u"=SUM(Sheet2!A1:B2,'My Sheet'!C3,\"" u"abcdefghij\")*-TAX%",
      u"=IF(A1:B2<>$C$3,TRUE,1.5)",
      u"=\"" u"0123456789012345678901234567890123456789012345678901234567890123456789"
      u"0123456789012345678901234567890123456789012345678901234567890123456789"
      u"0123456789012345678901234567890123456789012345678901234567890123456789"
      u"0123456789012345678901234567890123456789012345678901234567890123456789\"",
  };
  for (const char16_t* formula : formulas) {
    TcxSSFuncRec rec = Parse(formula);
    const std::vector<std::uint8_t>& full = rec.FuncTree.Tokens;
    ASSERT_FALSE(full.empty());
    std::vector<std::size_t> boundaries;
    // TokenSize steps from each token's start to the next one. The starts of all tokens end up in
    // boundaries, with 0 first and the end of the stream left out.
    for (std::size_t pos = 0; pos < full.size(); pos += TokenSize(&full[pos], full.size() - pos))
      boundaries.push_back(pos);
    for (std::size_t cut = 1; cut < full.size(); ++cut) {
      // Each prefix in its own allocation so that any overread is caught.
      std::u16string text = TextOf(std::vector<std::uint8_t>(full.begin(), full.begin() + cut));
      // A cut at a token start keeps only whole tokens, so it may still form an expression. Only
      // cuts inside a token must give empty text.
      bool atBoundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
      if (!atBoundary) {
        EXPECT_EQ(text, u"") << "cut at " << cut;
        EXPECT_FALSE(IsCompleteExpression(TcxStackItem{
            std::vector<std::uint8_t>(full.begin(), full.begin() + cut)}));
      }
    }
    // Each formula has cuts inside its tokens, so at least one message must have been reported.
    EXPECT_FALSE(Messages().empty());
  }
}

struct TDamagedCase {
  const char* What;
  std::vector<std::uint8_t> Tokens;
  // The error code is expected to be set exactly when this is empty.
  std::u16string Text;  // empty: no formula text
};

TEST_F(DamagedTokens, MalformedStreams) {
  const TDamagedCase cases[] = {
      {"unknown code", {0x1D, 1, 0x99}, u""},
      {"error byte as token", {0x00}, u""},
      {"short string past end", {0x17, 5, 1, 'a', 0}, u""},
      {"long string past end", {0xF7, 0xFF, 0xFF, 'a', 0}, u""},
      {"long string count only", {0xF7, 0x01}, u""},
      {"number cut", {0x1F, 0, 0, 0}, u""},
      {"function cut", {0x42, 1}, u""},
      {"unknown function", {0x1D, 1, 0x42, 1, 0xFF, 0x7F}, u""},
      {"two values", {0x1D, 1, 0x1D, 0}, u""},
      {"function name cut", {0x39, 3, 'A', 0, 'B'}, u""},
      {"function name count only", {0x39}, u""},
      {"named call without arguments", {0x39, 1, 'F', 0, 0x42, 0, 0xFF, 0}, u""},
      {"function name of another function", {0x39, 1, 'F', 0, 0x42, 1, 4, 0}, u"=SUM(F)"},
      {"nothing to negate", {0x13}, u""},
      {"operator without operands", {0x1D, 1, 0x03}, u"=Missing tokens"},
      {"function with more arguments than values", {0x1D, 1, 0x42, 5, 4, 0}, u"=SUM(TRUE)"},
      {"name beyond the list", {0x23, 0x10, 0x00}, u"=#REF!"},
      {"sheet beyond the list", {0x3A, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, u"=#REF!"},
      {"relative cell above the sheet", {0x24, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, u"=#REF!"},
      {"absolute row at the limit", {0x24, 1, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},
       u"=$A$2147483648"},
  };
  for (const TDamagedCase& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(TextOf(c.Tokens)), Utf16ToUtf8(c.Text)) << c.What;
    EXPECT_EQ(Cache.FuncHandler().ErrorCode() != ecNone, c.Text.empty()) << c.What;
  }
}

TEST_F(DamagedTokens, RandomBytesNeverCrash) {
  // The fixed seed makes all 20000 rounds the same on every run.
  std::mt19937 random(1213);
  std::uniform_int_distribution<int> length(0, 48);
  // Mostly codes the engine knows, so that walks get past the first token.
  const std::uint8_t codes[] = {0x03, 0x07, 0x0F, 0x11, 0x13, 0x14, 0x15, 0x17, 0x1D, 0x1F,
                                0x23, 0x24, 0x25, 0x39, 0x3A, 0x3B, 0x42, 0xF7, 0x00, 0xFF};
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(codes)) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  int withText = 0;
  for (int round = 0; round < 20000; ++round) {
    // Lengths run from 0 to 48, so some rounds test an empty stream.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(random)));
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::uint8_t>(byte(random) < 96 ? codes[pick(random)] : byte(random));
    std::u16string text = TextOf(bytes);
    bool complete = IsCompleteExpression(TcxStackItem{bytes});
    if (!text.empty()) {
      ASSERT_EQ(text[0], u'=');
      ++withText;
    }
    // A stream the parser would accept always has a text.
    if (complete) {
      ASSERT_FALSE(text.empty());
    }
  }
  // At least one random stream must have rendered, or the walks never got past the first token.
  EXPECT_GT(withText, 0);
  // Drops the messages the malformed rounds reported.
  Reporter.Clear();
}

} // namespace
} // namespace tabulora::testing
