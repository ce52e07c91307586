// The desktop's implementations of the engine's platform services: text
// measurement with the real fonts, and the clipboard, within one program
// and between two running programs on a real display (xvfb-run).

#include "view_test_support.h"

#include "model/header.h"
#include "support/test_support.h"
#include "styles/style_cache.h"
#include "view/qt_text_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace tabulora::testing {
namespace {

TFontAttributes Font(int pixels, int weight = 400) {
  TFontAttributes font;
  font.Name = u"DejaVu Sans";
  font.Height = -pixels;
  font.Weight = weight;
  return font;
}

TEST(QtTextMeasurer, MeasuresWithTheFontsOfTheScreen) {
  TQtTextMeasurer measurer;
  EXPECT_EQ(measurer.PixelsPerInch(), 96);  // the offscreen screen
  const TFontHandle small = measurer.CreateFontHandle(Font(13));
  const TFontHandle large = measurer.CreateFontHandle(Font(26));
  const TFontHandle bold = measurer.CreateFontHandle(Font(13, 700));
  const TTextExtent zq = measurer.TextExtent(small, u"Zq");
  // A line holds the ascent of Z and the descent of q.
  EXPECT_GT(zq.Height, 13);
  EXPECT_LT(zq.Height, 20);
  EXPECT_NEAR(measurer.TextExtent(large, u"Zq").Height, 2 * zq.Height, 3);
  EXPECT_GT(measurer.TextExtent(small, u"WWWW").Width, measurer.TextExtent(small, u"iiii").Width);
  EXPECT_GT(measurer.TextExtent(bold, u"Heading").Width, measurer.TextExtent(small, u"Heading").Width);
  EXPECT_EQ(measurer.TextExtent(small, u"").Width, 0);
  // A deleted handle measures with the application's font rather than failing.
  measurer.DeleteFontHandle(large);
  EXPECT_GT(measurer.TextExtent(large, u"Zq").Height, 0);
}

TEST(QtTextMeasurer, WrapsAtBlanksAndLineBreaksAndKeepsLongWordsWhole) {
  TQtTextMeasurer measurer;
  const TFontHandle font = measurer.CreateFontHandle(Font(13));
  const int twoWords = measurer.TextExtent(font, u"one two").Width;
  struct TCase {
    std::u16string Text;
    int Width;
    std::vector<std::u16string> Lines;
  };
  const TCase cases[] = {
      {u"one two three", twoWords + 1, {u"one two", u"three"}},
      {u"one two three", 10000, {u"one two three"}},
      {u"incomprehensibilities", 20, {u"incomprehensibilities"}},
      {u"a\r\nb\rc\nd", 10000, {u"a", u"b", u"c", u"d"}},
      {u"a\n", 10000, {u"a", u""}},
      {u"", 100, {u""}},
  };
  for (const TCase& test : cases) {
    EXPECT_EQ(measurer.WrapText(font, test.Text, test.Width), test.Lines)
        << ToQString(test.Text).toStdString();
  }
}

TEST(QtTextMeasurer, RowsGrowToTheLinesTheGridPaints) {
  TViewTestBook fixture;
  TcxSSBookSheet& sheet = fixture.Sheet();
  sheet.Cols().SetElementSize(0, 60);
  auto object = sheet.GetCellObject(0, 0);
  object->Style().SetWordBreak(true);
  object->SetText(u"several words that need three or more lines");
  object.reset();
  const QFont font = QtFontOfRecord(*fixture.Book().StyleCache().DefaultStyleRec()->FontPtr);
  const QStringList lines = WrapTextLines(font, QStringLiteral("several words that need three or more lines"),
                                          60 - 2 * kCellTextMargin);
  ASSERT_GE(lines.size(), 3);
  const TTextExtent zq = TextMeasurer().TextExtent(
      fixture.Book().StyleCache().DefaultStyleRec()->FontPtr->FontHandle, u"Zq");
  EXPECT_EQ(sheet.Rows().GetElementSize(0), lines.size() * (zq.Height + 2));
}

// ---- the clipboard ----------------------------------------------------------

TEST(QtClipboard, EachFormatHasAMimeTypeOfItsOwn) {
  EXPECT_EQ(TQtClipboard::MimeTypeOfFormat(TcxSSClipboard::FormatName),
            QStringLiteral("application/x-tabulora-cellvane-1.0"));
  EXPECT_EQ(TQtClipboard::MimeTypeOfFormat(TcxSSClipboard::LiteralTextsFormatName),
            QStringLiteral("application/x-tabulora-literal-texts-1.0"));
}

class QtClipboardTest : public ::testing::Test {
protected:
  TViewTestBook Source;
  TcxSSBookSheet& Sheet = Source.Sheet();
};

TEST_F(QtClipboardTest, ACopyPutsTheOwnFormatItsLiteralTextsAndPlainText) {
  Sheet.GetCellObject(0, 0)->SetPlainText(u"00123");
  TypeText(Sheet, 1, 0, u"x");
  Sheet.Copy({0, 0, 1, 0}, false);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-tabulora-cellvane-1.0")));
  EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-tabulora-literal-texts-1.0")));
  EXPECT_EQ(data->text(), QStringLiteral("00123\tx\r\n"));
  // The own format ends with CR LF and the terminating zero byte.
  EXPECT_TRUE(data->data(QStringLiteral("application/x-tabulora-cellvane-1.0")).endsWith(QByteArray("\r\n\0", 3)));
}

TEST_F(QtClipboardTest, APasteInAnotherBookTakesTheOwnFormat) {
  Sheet.GetCellObject(0, 0)->SetPlainText(u"00123");
  TypeText(Sheet, 0, 1, u"7");
  SetFill(Sheet, 0, 1, 2);
  Sheet.Copy({0, 0, 0, 1}, false);
  TcxSpreadSheetBook target;
  TcxSSBookSheet& pasted = target.ActiveSheet();
  pasted.Paste({2, 2});
  TcxSSCellRec rec;
  pasted.DataStorage().GetCellRec(2, 2, rec);
  EXPECT_EQ(rec.Text, u"00123");
  EXPECT_TRUE(rec.LiteralText);  // still a string, not the number 123
  pasted.DataStorage().GetCellRec(2, 3, rec);
  EXPECT_EQ(rec.StylePtr->BrushBkColor, 2);
}

TEST_F(QtClipboardTest, PlainTextOfAnotherProgramIsPastedAsTyped) {
  QGuiApplication::clipboard()->setText(QStringLiteral("7\tx\r\n=1+2\t00123"));
  Sheet.Paste({1, 1});
  TcxSSColor color = 0;
  EXPECT_EQ(Sheet.DataStorage().GetCellDisplayText(1, 2, color), u"3");
  EXPECT_EQ(CellText(Sheet, 2, 1), u"x");
  TcxSSCellRec rec;
  Sheet.DataStorage().GetCellRec(2, 2, rec);
  EXPECT_FALSE(rec.LiteralText);  // typed: a number now
  // Nothing of a clipboard another program filled is merged into a copy.
  Sheet.Copy({1, 1, 1, 1}, false);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("7\r\n"));
}

// ---- two running programs ---------------------------------------------------

// The lines a shell command prints, and its exit status.
std::pair<QStringList, int> RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {{}, -1};
  std::string output;
  std::array<char, 4096> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe.get())) output += buffer.data();
  const int status = pclose(pipe.release());
  return {QString::fromStdString(output).split(u'\n', Qt::SkipEmptyParts), status};
}

bool HaveXvfbRun() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// One peer serves the clipboard (mode copy or text), the other pastes it
// at C3 of a new book, both on the same virtual display; the shell ends the
// serving peer when the paste is done.
QStringList PasteFromAnotherProgram(const char* mode) {
  TTempDirectory folder;
  const std::string ready = (folder.Path() / "ready").string();
  if (mkfifo(ready.c_str(), 0600) != 0) {
    ADD_FAILURE() << "no fifo at " << ready;
    return {};
  }
  const std::string script =
      "export QT_QPA_PLATFORM=xcb; \"$0\" \"$2\" > \"$1\" & server=$!; "
      "read line < \"$1\" && \"$0\" paste; status=$?; kill $server; wait $server; exit $status";
  const std::string command = "xvfb-run -a sh -c '" + script + "' '" + TABULORA_CLIPBOARD_PEER + "' '" +
                              ready + "' " + mode + " 2>/dev/null";
  const auto [lines, status] = RunCommand(command);
  EXPECT_EQ(status, 0);
  return lines;
}

TEST(DesktopClipboard, CellsTravelBetweenTwoRunningProgramsInTheOwnFormat) {
  if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is missing: no display to share a clipboard on";
  // name, display text, kind, literal flag, fill
  const QStringList expected{QStringLiteral("C3\t00123\t0\t1\tnone"), QStringLiteral("D3\t3\t1\t0\tnone"),
                             QStringLiteral("C4\t7\t0\t0\t2"), QStringLiteral("D4\ta b\t0\t0\tnone")};
  EXPECT_EQ(PasteFromAnotherProgram("copy"), expected);
}

TEST(DesktopClipboard, PlainTextOfAnotherProgramIsTyped) {
  if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is missing: no display to share a clipboard on";
  const QStringList expected{QStringLiteral("C3\t7\t0\t0\tnone"), QStringLiteral("D3\tx\t0\t0\tnone"),
                             QStringLiteral("C4\t123\t0\t0\tnone"), QStringLiteral("D4\t3\t1\t0\tnone")};
  EXPECT_EQ(PasteFromAnotherProgram("text"), expected);
}

} // namespace
} // namespace tabulora::testing
