// The text helpers of tabulora-cli: plain functions without the engine's state.
#include "cli/cli_text.h"

#include <gtest/gtest.h>

namespace {

using namespace tabulora::cli;

// A field is quoted only when it needs quotes: the same "a,b" is quoted with a comma separator but
// left bare with a tab. An inner quote is doubled, and non-ASCII bytes pass untouched.
TEST(CliText, CsvFieldsQuotedOnlyWhenNeeded) {
  struct TCase {
    const char* Field;
    char Separator;
    const char* Expected;
  };
  const TCase cases[] = {
      {"plain", ',', "plain"},
      {"", ',', ""},
      {"a,b", ',', "\"a,b\""},
      {"a,b", '\t', "a,b"},
      {"tab\there", '\t', "\"tab\there\""},
      {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
      {"two\nlines", ',', "\"two\nlines\""},
      {"cr\rhere", ',', "\"cr\rhere\""},
      {"caf\xc3\xa9", ',', "caf\xc3\xa9"},
  };
  for (const TCase& c : cases) EXPECT_EQ(CsvField(c.Field, c.Separator), c.Expected) << c.Field;
  // Fields are joined by the separator and the record ends with CRLF. An empty last field leaves a
  // trailing comma.
  EXPECT_EQ(CsvRecord({"1", "a,b", ""}, ','), "1,\"a,b\",\r\n");
  // A record with no fields is just the line ending.
  EXPECT_EQ(CsvRecord({}, ','), "\r\n");
}

TEST(CliText, EscapesRoundTripAndBadSequencesAreNamed) {
  struct TCase {
    const char16_t* Escaped;
    const char16_t* Text;
  };
  const TCase cases[] = {
      {u"a\\tb", u"a\tb"},
      {u"line\\r\\nnext", u"line\r\nnext"},
      {u"back\\\\slash", u"back\\slash"},
      {u"none", u"none"},
      {u"", u""},
  };
  // Every case is checked both ways: unescaping gives the text, and escaping that text gives back
  // exactly the escaped form. Only tab, CR, LF and backslash take an escape.
  for (const TCase& c : cases) {
    std::u16string bad;
    const auto text = UnescapeText(c.Escaped, bad);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.Text);
    EXPECT_EQ(EscapeText(c.Text), c.Escaped);
  }
  // An unknown escape and a trailing lone backslash both fail, and bad receives the offending
  // sequence starting with its backslash.
  for (const char16_t* wrong : {u"a\\x", u"end\\"}) {
    std::u16string bad;
    EXPECT_FALSE(UnescapeText(wrong, bad).has_value());
    EXPECT_EQ(bad.front(), u'\\');
  }
}

TEST(CliText, Utf8ValidationAndAnswerLines) {
  EXPECT_TRUE(IsValidUtf8("plain \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"));
  for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
    EXPECT_FALSE(IsValidUtf8(bad)) << static_cast<int>(static_cast<unsigned char>(bad[0]));
  // AnswerText escapes CR, LF and tab but leaves a backslash single, unlike EscapeText, which
  // doubles it.
  EXPECT_EQ(AnswerText(u"a\r\nb\tc\\d"), "a\\r\\nb\\tc\\d");
  EXPECT_EQ(FindControlCharacter(u"ok text"), std::nullopt);
  EXPECT_EQ(FindControlCharacter(u"bell\u0007"), u'\u0007');
  // DEL counts as a control character as well as the characters below space.
  EXPECT_EQ(FindControlCharacter(u"del\u007f"), u'\u007f');
}

TEST(CliText, InvalidUtf8OffsetPointsAtTheFirstBadSequence) {
  struct TCase {
    std::string_view Bytes;
    std::size_t Offset;
  };
  // The offset is the byte index where the first bad sequence starts. For example, "x" plus a
  // three-byte character ends at 4, so the bad pair after it is reported at 4. A fully valid text
  // gives npos.
  const TCase cases[] = {
      {"all good \xc3\xa9", std::string_view::npos},
      {"ab\xff" "cd", 2},
      {"\xc3\xa9\xc3", 2},                 // cut off at the end
      {"x\xe2\x82\xac\xc0\xaf", 4},        // overlong after a good euro sign
      {"\xed\xa0\x80", 0},                 // a surrogate
  };
  for (const TCase& c : cases) EXPECT_EQ(InvalidUtf8Offset(c.Bytes), c.Offset) << c.Bytes;
}

TEST(CliText, JsonStringsEscapeWhatJsonRequires) {
  struct TCase {
    const char16_t* Text;
    const char* Json;
  };
  const TCase cases[] = {
      {u"plain", "\"plain\""},
      {u"", "\"\""},
      {u"say \"hi\"", "\"say \\\"hi\\\"\""},
      {u"back\\slash", "\"back\\\\slash\""},
      {u"two\r\nlines\tand tab", "\"two\\r\\nlines\\tand tab\""},
      {u"bell\u0007", "\"bell\\u0007\""},
      {u"Gr\u00fc\u00dfe \u65e5", "\"Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\""},
  };
  for (const TCase& c : cases) EXPECT_EQ(JsonString(c.Text), c.Json) << c.Json;
}

} // namespace
