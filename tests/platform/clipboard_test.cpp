// The engine's clipboard object over the installed clipboard service.

#include "platform/clipboard.h"
#include "platform/platform_services.h"

#include <gtest/gtest.h>

namespace tabulora {
namespace {

// Memory is declared first, so it exists before Installed makes it the clipboard service and
// outlives it. Object then works against the memory clipboard.
class ClipboardObject : public ::testing::Test {
protected:
  TMemoryClipboard Memory;
  TScopedClipboard Installed{Memory};
  TcxSSClipboard Object;
};

// Writing the engine's own format clears the existing text and appends a zero byte to the data.
// Both the raw format data and the read-back data show the zero.
TEST_F(ClipboardObject, OwnFormatGetsItsTerminatingZeroAndEmptiesTheClipboard) {
  Memory.SetUnicodeText(u"old text", TClipboardWrite::cwReplace);
  Object.SetDataAsVellFormat({1, 2, 3});
  EXPECT_EQ(Memory.FormatData(u"Cellvane 1.0"), (TClipboardBytes{1, 2, 3, 0}));
  EXPECT_EQ(Object.DataAsVellFormat(), (TClipboardBytes{1, 2, 3, 0}));
  EXPECT_EQ(Memory.UnicodeText(), u"");
}

// Unicode text written after the own-format data is stored alongside it, so both formats can be
// read back.
TEST_F(ClipboardObject, UnicodeTextIsAddedBesideTheOwnFormat) {
  Object.SetDataAsVellFormat({7});
  Object.SetDataAsUnicode(u"a\tb\r\n");
  EXPECT_EQ(Object.DataAsVellFormat(), (TClipboardBytes{7, 0}));
  EXPECT_EQ(Object.DataAsUnicode(), u"a\tb\r\n");
}

TEST_F(ClipboardObject, EmptyWritesLeaveTheContents) {
  Object.SetDataAsVellFormat({7});
  Object.SetDataAsUnicode(u"kept");
  // An empty byte list or an empty string is not written, so the earlier contents remain.
  Object.SetDataAsVellFormat({});
  Object.SetDataAsUnicode(u"");
  EXPECT_EQ(Object.DataAsVellFormat(), (TClipboardBytes{7, 0}));
  EXPECT_EQ(Memory.UnicodeText(), u"kept");
}

// Reading text adds a CR LF only when the text does not already end in CR or LF. An empty
// clipboard reads as empty.
TEST_F(ClipboardObject, TextReadsEndWithALineEnd) {
  const struct {
    std::u16string Put;
    std::u16string Read;
  } cases[] = {
      {u"", u""},
      {u"x", u"x\r\n"},
      {u"a\tb", u"a\tb\r\n"},
      {u"line\n", u"line\n"},
      {u"line\r", u"line\r"},
      {u"two\r\nlines\r\n", u"two\r\nlines\r\n"},
  };
  for (const auto& c : cases) {
    Memory.Clear();
    // Empty text is never put on the clipboard, so the empty case reads from a cleared clipboard.
    if (!c.Put.empty()) Memory.SetUnicodeText(c.Put, TClipboardWrite::cwReplace);
    EXPECT_EQ(Object.DataAsUnicode(), c.Read);
  }
}

// TScopedClipboard installs a clipboard service for its scope and restores the previous one on
// destruction. A default-constructed TcxSSClipboard uses whichever service is installed at the
// time.
TEST(ClipboardService, ScopedClipboardIsRestored) {
  IClipboard& before = Clipboard();
  {
    TMemoryClipboard mine;
    TScopedClipboard scoped(mine);
    EXPECT_EQ(&Clipboard(), &mine);
    TcxSSClipboard().SetDataAsUnicode(u"private");
    EXPECT_EQ(mine.UnicodeText(), u"private");
  }
  EXPECT_EQ(&Clipboard(), &before);
  EXPECT_NE(Clipboard().UnicodeText(), u"private");
}

} // namespace
} // namespace tabulora
