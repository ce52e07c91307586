// The view's command keys (undo, redo, clearing, copy, cut and paste in all
// their key forms), and the engine's refusals shown as messages.

#include "view_test_support.h"

#include "platform/resource_strings.h"
#include "view/grid_view.h"
#include "view/qt_text_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>

namespace tabulora::testing {
namespace {

constexpr TcxSSColor kRedIndex = 2;

// The fill of the cell's stored style.
TcxSSColor FillOf(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) {
  TcxSSCellRec rec;
  sheet.DataStorage().GetCellRec(col, row, rec);
  return rec.StylePtr->BrushBkColor;
}

QString ClipboardText() { return QGuiApplication::clipboard()->text(); }

// True when the clipboard holds the spreadsheet's own format as well as plain text.
bool ClipboardHasOwnFormat() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasFormat(TQtClipboard::MimeTypeOfFormat(TcxSSClipboard::FormatName));
}

TEST_F(GridViewTest, TheKeysOfTheViewsCommands) {
  struct TCase {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    std::function<void()> Prepare;
    std::function<void()> Check;
  };
  auto a1Is = [this](const std::u16string& text) { EXPECT_EQ(CellText(Sheet(), 0, 0), text); };
  auto copied = [&] {
    // One copied cell as text: its value and a line end.
    EXPECT_EQ(ClipboardText(), QStringLiteral("1\r\n"));
    EXPECT_TRUE(ClipboardHasOwnFormat());
  };
  // The tab splits the pasted text over B2 and C2.
  auto pasteTextAtB2 = [this] {
    QGuiApplication::clipboard()->setText(QStringLiteral("7\tx"));
    Sheet().SetActiveCell({1, 1});
  };
  auto pastedText = [this] {
    EXPECT_EQ(CellText(Sheet(), 1, 1), u"7");
    EXPECT_EQ(CellText(Sheet(), 2, 1), u"x");
  };
  // Ctrl+Z must undo the 2 typed in Prepare, bringing back the 1 of the setup.
  const TCase cases[] = {
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, [this] { TypeText(Sheet(), 0, 0, u"2"); },
       [&] { a1Is(u"1"); }},
      {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier,
       [this] {
         TypeText(Sheet(), 0, 0, u"2");
         Book().History().Undo(1);
       },
       [&] { a1Is(u"2"); }},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, [] {},
       [&] {
         a1Is(u"");
         EXPECT_EQ(FillOf(Sheet(), 0, 0), kRedIndex);  // formats stay
       }},
      {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, [] {},
       [&] {
         a1Is(u"");
         EXPECT_GE(FillOf(Sheet(), 0, 0), kPaletteColorCount);
       }},
      {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, [] {}, [&] { copied(); a1Is(u"1"); }},
      {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, [] {}, [&] { copied(); a1Is(u"1"); }},
      {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, [] {},
       [&] {
         copied();
         a1Is(u"");
         EXPECT_EQ(FillOf(Sheet(), 0, 0), kRedIndex);
       }},
      {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, [] {}, [&] { copied(); a1Is(u""); }},
      {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, pasteTextAtB2, pastedText},
      {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, pasteTextAtB2, pastedText},
      {"Ctrl+V of the own format", Qt::Key_V, Qt::ControlModifier,
       [this] {
         Sheet().Copy({0, 0, 0, 0}, false);
         Sheet().SetActiveCell({1, 1});
       },
       [this] {
         EXPECT_EQ(CellText(Sheet(), 1, 1), u"1");
         EXPECT_EQ(FillOf(Sheet(), 1, 1), kRedIndex);
       }},
  };
  // Each case starts from the same state: A1 holding 1 with a red fill and active, an empty
  // clipboard, and a history cleared after setup so Ctrl+Z sees only Prepare.
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    Sheet().ClearCells({0, 0, 5, 5}, true);
    TypeText(Sheet(), 0, 0, u"1");
    SetFill(Sheet(), 0, 0, kRedIndex);
    Book().History().Clear();
    QGuiApplication::clipboard()->clear();
    Sheet().SetActiveCell({0, 0});
    test.Prepare();
    Key(test.Key, test.Modifiers);
    test.Check();
  }
}

TEST_F(GridViewTest, ARefusalOfTheEngineIsShownAndLeavesTheBookAsItWas) {
  TypeText(Sheet(), 0, 0, u"a");
  TypeText(Sheet(), 1, 0, u"b");
  // A1:B1 is copied and D3:E3 merged; pasting the two cells at C3 would cover C3 and D3, only half
  // of the area.
  Sheet().Copy({0, 0, 1, 0}, false);
  Sheet().SetMergedState({3, 2, 4, 2}, true);
  TypeText(Sheet(), 3, 2, u"merged");
  Sheet().SetActiveCell({2, 2});  // the pasted pair would cover half of the area
  TMessageBoxCatcher messages;
  Key(Qt::Key_V, Qt::ControlModifier);
  // Exactly one message, the engine's merged-area refusal.
  EXPECT_EQ(messages.Texts(), QStringList(ToQString(ResString(TResString::sCannotChangeMergedPart))));
  // C3 stays empty and D3 keeps its text: nothing of the paste was applied.
  EXPECT_TRUE(CellText(Sheet(), 2, 2).empty());
  EXPECT_EQ(CellText(Sheet(), 3, 2), u"merged");
}

TEST_F(GridViewTest, CopyingWholeColumnsTakesTheCellsTheSheetHolds) {
  TypeText(Sheet(), 1, 0, u"top");
  TypeText(Sheet(), 1, 2, u"last");
  Click(1, 0);
  // Clicking B's header selects the whole column.
  ClickAt(View().ColumnHeaderRect(1).center());
  Key(Qt::Key_C, Qt::ControlModifier);
  // Rows 0 to 2 are copied, the empty middle row as a bare line end; the copy stops at the last
  // row holding content.
  EXPECT_EQ(ClipboardText(), QStringLiteral("top\r\n\r\nlast\r\n"));
}

} // namespace
} // namespace tabulora::testing
