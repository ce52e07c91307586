// The formatting toolbar: font styles over a selection following its first
// cell, the alignment shown and applied, font names and sizes as typed, the
// size lists, the colour palettes with the book's own colours, the painted
// colour buttons, merge and split, and a failure while styling.

#include "frame_test_support.h"

#include "gui_support/dialog_answers.h"
#include "platform/exceptions.h"
#include "styles/cell_style.h"
#include "view/qt_colors.h"
#include "window/color_button.h"
#include "window/color_palette.h"
#include "window/font_lists.h"
#include "window/formatting_toolbar.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QSet>

#include <set>

namespace tabulora::testing {
namespace {

// The fourteen sizes offered for a smoothly scalable font, in ascending order.
const QStringList kStandardSizes = {"8",  "9",  "10", "11", "12", "14", "16",
                                    "18", "20", "22", "24", "26", "28", "36"};

class FormattingToolbarTest : public FrameTest {
protected:
  // The formatting toolbar the frame owns.
  TFormattingToolbar& Toolbar() const { return *frame.tbFormating; }

  // Changes a cell's style object directly, without the toolbar, then runs Settle before the test
  // goes on.
  void Style(std::int32_t col, std::int32_t row, const std::function<void(TcxSSCellStyle&)>& change) const {
    change(Sheet().GetCellObject(col, row)->Style());
    Settle();
  }
  TFontStyles FontStyles(std::int32_t col, std::int32_t row) const { return FontOf(col, row).Style; }
  // Types into a combo box of the toolbar as the user does, after taking
  // its text away.
  void TypeInto(QComboBox& box, const QString& text) const {
    // Focus goes to the box and its text is selected, so the first typed key replaces it; with
    // empty text nothing is typed and the selection waits for the next key.
    box.setFocus(Qt::MouseFocusReason);
    box.lineEdit()->selectAll();
    QTest::keyClicks(&box, text);
  }
  // Opens a colour button's palette without waiting for it, as a click on the arrow does.
  TColorPalette& OpenPalette(TColorButton& button) const {
    // popup returns at once where exec would block, and the wait for exposure makes grabs and
    // clicks land on a painted palette.
    button.PaletteMenu().popup(button.mapToGlobal(QPoint(0, button.height())));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&button.PaletteMenu()));
    return button.Palette();
  }
  // A book palette without any entry of this colour.
  TcxExcelPalette PaletteWithout(TColorRef color) const {
    // Every entry equal to color is replaced, so a colour held twice is gone from both places.
    TcxExcelPalette palette = DefaultExcelPalette();
    for (TColorRef& entry : palette)
      if (entry == color) entry = RGBColor(1, 2, 3);
    return palette;
  }
};

// The first cell is bold and (1,1) italic, so over the six cells the button is checked; its
// trigger follows that first cell and clears bold everywhere.
TEST_F(FormattingToolbarTest, BoldOverAMixedSelectionFollowsItsFirstCell) {
  Style(0, 0, [](TcxSSCellStyle& s) { s.Font().SetStyle(FontStyleBit(fsBold)); });
  Style(1, 1, [](TcxSSCellStyle& s) { s.Font().SetStyle(FontStyleBit(fsItalic)); });
  Select({0, 0, 1, 2});
  ASSERT_TRUE(Toolbar().miFontBold->isChecked());
  const std::int32_t steps = UndoCount();

  Toolbar().miFontBold->trigger();
  EXPECT_FALSE(Toolbar().miFontBold->isChecked());
  for (std::int32_t col = 0; col <= 1; ++col)
    for (std::int32_t row = 0; row <= 2; ++row)
      EXPECT_FALSE(FontStyles(col, row) & FontStyleBit(fsBold)) << col << "," << row;
  EXPECT_EQ(FontStyles(1, 1), FontStyleBit(fsItalic)) << "the other styles stay";
  EXPECT_EQ(UndoCount(), steps + 1) << "the whole selection is one step";

  // The second trigger sets bold on all six cells; (1,1) keeps italic beside it.
  Toolbar().miFontBold->trigger();
  EXPECT_TRUE(Toolbar().miFontBold->isChecked());
  for (std::int32_t col = 0; col <= 1; ++col)
    for (std::int32_t row = 0; row <= 2; ++row)
      EXPECT_TRUE(FontStyles(col, row) & FontStyleBit(fsBold)) << col << "," << row;
  EXPECT_EQ(FontStyles(1, 1), FontStyleBit(fsBold) | FontStyleBit(fsItalic));

  // Undoing the second step returns to the state after the first: no cell bold, and the unchecked
  // button follows (0,0).
  History().Undo(1);
  Settle();
  EXPECT_FALSE(FontStyles(0, 1) & FontStyleBit(fsBold));
  EXPECT_FALSE(Toolbar().miFontBold->isChecked());
}

TEST_F(FormattingToolbarTest, EachFontStyleButtonSetsAndClearsItsOwnStyle) {
  // Pointers to members let one loop reach each style button of the toolbar.
  const std::pair<QAction* TFormattingToolbar::*, TFontStyle> buttons[] = {
      {&TFormattingToolbar::miFontBold, fsBold},
      {&TFormattingToolbar::miFontItalic, fsItalic},
      {&TFormattingToolbar::miFontUnderline, fsUnderline},
      {&TFormattingToolbar::miFontStrikeOut, fsStrikeOut},
  };
  Select({2, 2, 3, 3});
  TFontStyles expected = 0;
  // Styles pile up: after Bold the far corner (3,3) has bold, after Italic bold and italic, and so
  // on to all four.
  for (const auto& [button, style] : buttons) {
    QAction* action = Toolbar().*button;
    action->trigger();
    expected |= FontStyleBit(style);
    EXPECT_EQ(FontStyles(3, 3), expected) << action->text().toStdString();
    EXPECT_TRUE(action->isChecked());
  }
  // Clearing in the same order takes them off one by one, checked at the near corner (2,2).
  for (const auto& [button, style] : buttons) {
    QAction* action = Toolbar().*button;
    action->trigger();
    expected &= static_cast<TFontStyles>(~FontStyleBit(style));
    EXPECT_EQ(FontStyles(2, 2), expected) << action->text().toStdString();
    EXPECT_FALSE(action->isChecked());
  }
}

// Each case takes its own row, so earlier styles do not reach it.
TEST_F(FormattingToolbarTest, TheAlignmentShownFollowsTheDisplayAlignment) {
  struct TCase {
    TcxHorzTextAlign Align;
    const char16_t* Text;
    QAction* TFormattingToolbar::*Checked;
  };
  // General alignment shows text at the left and the number 12 at the right; fill and justify show
  // as left.
  const TCase cases[] = {
      {haGENERAL, u"text", &TFormattingToolbar::miAlignLeft},
      {haGENERAL, u"12", &TFormattingToolbar::miAlignRight},
      {haLEFT, u"12", &TFormattingToolbar::miAlignLeft},
      {haCENTER, u"text", &TFormattingToolbar::miAlignCenter},
      {haRIGHT, u"text", &TFormattingToolbar::miAlignRight},
      {haFILL, u"text", &TFormattingToolbar::miAlignLeft},
      {haJUSTIFY, u"text", &TFormattingToolbar::miAlignLeft},
  };
  QAction* const all[] = {Toolbar().miAlignLeft, Toolbar().miAlignCenter, Toolbar().miAlignRight};
  for (std::int32_t row = 0; row < std::int32_t(std::size(cases)); ++row) {
    const TCase& c = cases[row];
    Put(0, row, c.Text);
    const TcxHorzTextAlign align = c.Align;
    Style(0, row, [align](TcxSSCellStyle& s) { s.SetHorzTextAlign(align); });
    Select({0, row, 0, row});
    // Exactly one of the three buttons is checked for each case.
    for (QAction* action : all)
      EXPECT_EQ(action->isChecked(), action == Toolbar().*c.Checked)
          << "row " << row << ", " << action->text().toStdString();
  }
}

TEST_F(FormattingToolbarTest, TheAlignmentButtonsAlignEverySelectedCell) {
  // The order centre, right, left makes each trigger change the alignment of all four cells, the
  // number cell included; Left stores haLEFT, not general.
  const std::pair<QAction* TFormattingToolbar::*, TcxHorzTextAlign> buttons[] = {
      {&TFormattingToolbar::miAlignCenter, haCENTER},
      {&TFormattingToolbar::miAlignRight, haRIGHT},
      {&TFormattingToolbar::miAlignLeft, haLEFT},
  };
  Put(1, 1, u"12");
  Select({0, 0, 1, 1});
  for (const auto& [button, align] : buttons) {
    (Toolbar().*button)->trigger();
    for (std::int32_t col = 0; col <= 1; ++col)
      for (std::int32_t row = 0; row <= 1; ++row)
        EXPECT_EQ(StyleOf(col, row).HorzAlign, align) << col << "," << row;
    EXPECT_TRUE((Toolbar().*button)->isChecked());
  }
}

TEST_F(FormattingToolbarTest, ATypedFontNameIsAppliedAsItGrowsAndUndoneAsOneStep) {
  Select({0, 0, 0, 1});
  const std::u16string before = FontOf(0, 0).Name;
  const std::int32_t steps = UndoCount();
  QComboBox& box = *Toolbar().cbFontName;
  // Selects the box's text without typing, so the first key below replaces it.
  TypeInto(box, QString());
  const QString name = QStringLiteral("DejaVu Sans");
  // Each key applies the name typed so far, D, then De, up to the whole name, on both selected
  // cells.
  for (qsizetype length = 1; length <= name.size(); ++length) {
    QTest::keyClick(&box, name[length - 1].toLatin1());
    const std::u16string typed = name.left(length).toStdU16String();
    EXPECT_EQ(FontOf(0, 0).Name, typed);
    EXPECT_EQ(FontOf(0, 1).Name, typed);
    // At Dej no font matches, so the size list empties; the full name brings back the standard
    // sizes.
    if (length == 3) {
      EXPECT_EQ(Toolbar().cbFontSize->count(), 0) << "no font is named Dej";
    }
  }
  QStringList sizes;
  for (int i = 0; i < Toolbar().cbFontSize->count(); ++i) sizes.append(Toolbar().cbFontSize->itemText(i));
  EXPECT_EQ(sizes, kStandardSizes);
  // An emptied box names no font: the cells keep theirs.
  box.lineEdit()->selectAll();
  QTest::keyClick(&box, Qt::Key_Delete);
  EXPECT_EQ(box.currentText(), QString());
  EXPECT_EQ(FontOf(0, 0).Name, u"DejaVu Sans");
  // The whole typed name is one step; a command after it is another.
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(UndoCount(), steps + 1);
  History().Undo(1);
  EXPECT_EQ(FontOf(0, 0).Name, before);
  EXPECT_EQ(FontOf(0, 1).Name, before);
  History().Redo(1);
  EXPECT_EQ(FontOf(0, 1).Name, u"DejaVu Sans");
  // Typing another name and then Bold make two more steps, three in all; undoing one removes only
  // the bold.
  TypeInto(box, QStringLiteral("DejaVu Serif"));
  Toolbar().miFontBold->trigger();
  EXPECT_EQ(UndoCount(), steps + 3);
  History().Undo(1);
  EXPECT_EQ(FontOf(0, 0).Name, u"DejaVu Serif");
  EXPECT_FALSE(FontStyles(0, 0) & FontStyleBit(fsBold));
}

TEST_F(FormattingToolbarTest, TheSizeBoxTakesDigitsOnlyAndAppliesEachOne) {
  Select({0, 0, 0, 0});
  QComboBox& box = *Toolbar().cbFontSize;
  // Each digit applies the size it completes: 1, then 12.
  TypeInto(box, QStringLiteral("1"));
  EXPECT_EQ(FontOf(0, 0).Size, 1);
  QTest::keyClick(&box, Qt::Key_2);
  EXPECT_EQ(FontOf(0, 0).Size, 12);
  // Backspace, a letter, the minus sign and space are all refused, so the text stays 12.
  for (const int refused : {int(Qt::Key_Backspace), int(Qt::Key_A), int(Qt::Key_Minus), int(Qt::Key_Space)})
    QTest::keyClick(&box, Qt::Key(refused));
  EXPECT_EQ(box.currentText(), QStringLiteral("12"));
  QTest::keyClick(&box, Qt::Key_0);
  EXPECT_EQ(FontOf(0, 0).Size, 120);
  QTest::keyClick(&box, Qt::Key_0);
  EXPECT_EQ(box.currentText(), QStringLiteral("1200"));
  EXPECT_EQ(FontOf(0, 0).Size, 120) << "a size a cell font cannot hold applies nothing";
  // Keys without a character still edit: Delete after selecting all empties the box.
  box.lineEdit()->selectAll();
  QTest::keyClick(&box, Qt::Key_Delete);
  EXPECT_EQ(box.currentText(), QString());
  EXPECT_EQ(FontOf(0, 0).Size, 120);
  // Return after 16 applies it and gives the keyboard back to the grid.
  QTest::keyClicks(&box, QStringLiteral("16"));
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(FontOf(0, 0).Size, 16);
  EXPECT_EQ(QApplication::focusWidget(), &frame.GridView());
  // All the sizes typed on the way were one step.
  const std::int32_t steps = UndoCount();
  // Undo goes back to 10, the size before any of this typing, and redo to 16; the undo count is
  // the same as before the pair.
  History().Undo(1);
  EXPECT_EQ(FontOf(0, 0).Size, 10);
  History().Redo(1);
  EXPECT_EQ(FontOf(0, 0).Size, 16);
  EXPECT_EQ(UndoCount(), steps);
  // A pick from the list.
  emit box.textActivated(QStringLiteral("24"));
  EXPECT_EQ(FontOf(0, 0).Size, 24);
  EXPECT_EQ(box.currentText(), QStringLiteral("24"));
}

TEST_F(FormattingToolbarTest, TheFontBoxListsEachInstalledFamilyOnceByItsPlainName) {
  // No name repeats, none keeps a bracketed suffix, and each has a size list.
  const QStringList names = FontFamilyNames();
  EXPECT_TRUE(names.contains(QStringLiteral("DejaVu Sans")));
  EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
  for (const QString& name : names) {
    EXPECT_FALSE(name.endsWith(u']')) << name.toStdString();
    EXPECT_FALSE(FontSizeList(name).isEmpty()) << "sizes for " << name.toStdString();
  }
  // Every family Qt knows, a family of several foundries among them, is in the list.
  for (const QString& family : QFontDatabase::families())
    EXPECT_TRUE(names.contains(family.section(QStringLiteral(" ["), 0, 0))) << family.toStdString();
  QStringList listed;
  for (int i = 0; i < Toolbar().cbFontName->count(); ++i) listed.append(Toolbar().cbFontName->itemText(i));
  // The name box lists exactly these names, in this order.
  EXPECT_EQ(listed, names);
}

// DejaVu Sans must be installed; names match without regard to case, a partial name matches
// nothing, and an empty name gets no sizes.
TEST(FontSizeList, ScalableFontsGetTheStandardSizesAndUnknownNamesNone) {
  const QStringList families = QFontDatabase::families();
  ASSERT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
  EXPECT_EQ(FontSizeList(QStringLiteral("DejaVu Sans")), kStandardSizes);
  EXPECT_EQ(FontSizeList(QStringLiteral("dejavu sans")), kStandardSizes);
  EXPECT_TRUE(FontSizeList(QStringLiteral("DejaVu")).isEmpty());
  EXPECT_TRUE(FontSizeList(QString()).isEmpty());
}

// The family of the bitmap fonts the tests make for themselves.
const QString kTestBitmapFamily = QStringLiteral("Tabulora Test Bitmap");

// A bitmap font of one size in BDF, the text format of X11 bitmap fonts:
// two glyphs, each a hollow box the font's pixel size high.
QByteArray BitmapFont(const QByteArray& family, int pixels) {
  // Each glyph is a full first row, middle rows from 2 up to pixels, and a full last row, so its
  // height is pixels: 12 gives 1 + 10 + 1 rows.
  QByteArray glyphs;
  for (const int code : {0x41, 0x61}) {
    glyphs += "STARTCHAR U" + QByteArray::number(code, 16) + "\nENCODING " + QByteArray::number(code) +
              "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 " + QByteArray::number(pixels) + " 0 0\nBITMAP\nFF\n";
    for (int row = 2; row < pixels; ++row) glyphs += "81\n";
    glyphs += "FF\nENDCHAR\n";
  }
  const QByteArray size = QByteArray::number(pixels);
  // The header repeats the pixel size in the font name, SIZE, the bounding box, PIXEL_SIZE and the
  // ascent, and gives FAMILY_NAME as passed, so fonts built with one family name join one family.
  return "STARTFONT 2.1\nFONT -test-bitmap-medium-r-normal--" + size + "-" + size + "0-75-75-c-80-iso10646-1\n"
         "SIZE " + size + " 75 75\nFONTBOUNDINGBOX 8 " + size + " 0 0\nSTARTPROPERTIES 7\n"
         "FAMILY_NAME \"" + family + "\"\nPIXEL_SIZE " + size + "\nFONT_ASCENT " + size +
         "\nFONT_DESCENT 0\nSPACING \"C\"\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
         "ENDPROPERTIES\nCHARS 2\n" + glyphs + "ENDFONT\n";
}

// The sizes of a bitmap family: ascending, without repeats, each one of its own.
void ExpectOwnSizes(const QString& family, const QStringList& sizes) {
  // An empty list or the standard list would mean the family's own sizes were not used.
  ASSERT_FALSE(sizes.isEmpty()) << family.toStdString();
  EXPECT_NE(sizes, kStandardSizes);
  const QList<int> own = QFontDatabase::pointSizes(family);
  // Strictly rising values rule out repeats; with each value one of the family's sizes and the
  // count equal to its distinct sizes, every size is listed.
  int previous = 0;
  for (const QString& size : sizes) {
    EXPECT_GT(size.toInt(), previous) << "ascending without repeats";
    EXPECT_TRUE(own.contains(size.toInt())) << size.toStdString();
    previous = size.toInt();
  }
  EXPECT_EQ(sizes.size(), std::set<int>(own.begin(), own.end()).size());
}

// Two sizes of one family, 12 and 16 pixels, are registered, and each is expected at its point
// size for this screen.
TEST_F(FormattingToolbarTest, ABitmapFontListsTheSizesItIsMadeIn) {
  const QString& family = kTestBitmapFamily;
  QStringList expected;
  for (const int pixels : {12, 16}) {
    // addApplicationFontFromData returns -1 when the data is refused.
    ASSERT_GE(QFontDatabase::addApplicationFontFromData(BitmapFont(family.toLatin1(), pixels)), 0) << pixels;
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // Pixels turn into points at 72 per inch: at 96 dpi, 12 pixels give 9 and 16 give 12.
    expected.append(QString::number(qRound(pixels * 72.0 / dpi)));
  }
  ASSERT_FALSE(QFontDatabase::isSmoothlyScalable(family));
  EXPECT_EQ(FontSizeList(family), expected);
  ExpectOwnSizes(family, FontSizeList(family));

  Select({0, 0, 0, 0});
  QComboBox& name = *Toolbar().cbFontName;
  // Typing the family name into the box applies it to A1 and lists the family's own sizes.
  TypeInto(name, family);
  QStringList listed;
  for (int i = 0; i < Toolbar().cbFontSize->count(); ++i) listed.append(Toolbar().cbFontSize->itemText(i));
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(FontOf(0, 0).Name, family.toStdU16String());
}

TEST(FontSizeList, AnInstalledBitmapFontListsItsOwnSizes) {
  QString bitmap;
  // Takes the first installed family that is not smoothly scalable and has sizes, other than the
  // test's own.
  for (const QString& family : QFontDatabase::families())
    if (family != kTestBitmapFamily && !QFontDatabase::isSmoothlyScalable(family) &&
        !QFontDatabase::pointSizes(family).isEmpty()) {
      bitmap = family;
      break;
    }
  // Without such a font the test is skipped, not failed.
  if (bitmap.isEmpty())
    GTEST_SKIP() << "no bitmap font is installed on this machine (or the font configuration hides them)";
  ExpectOwnSizes(bitmap, FontSizeList(bitmap));
}

TEST_F(FormattingToolbarTest, TheColourGridShowsTheBooksOwnPaletteInItsPlaces) {
  TcxExcelPalette own;
  // Each entry gets its own colour, e.g. entry 2 is (8, 247, 102), so a wrong place in the grid
  // shows as a wrong colour.
  for (std::size_t i = 0; i < own.size(); ++i)
    own[i] = RGBColor(std::uint8_t(4 * i), std::uint8_t(255 - 4 * i), std::uint8_t(100 + i));
  Book().SetPalette(own);
  // Places of the fixed arrangement: black top left, automatic-looking white bottom right.
  const std::tuple<int, int, int> places[] = {{0, 0, 8}, {4, 0, 56}, {3, 2, 57}, {0, 1, 16}, {7, 4, 9}, {5, 3, 40}};
  for (const auto& [col, row, code] : places) EXPECT_EQ(ColorGridCode(col, row), code);
  // The 40 grid places hold 40 different codes, all from 8 to 63.
  std::set<int> codes;
  for (int row = 0; row < kColorGridRows; ++row)
    for (int col = 0; col < kColorGridColumns; ++col) codes.insert(ColorGridCode(col, row));
  EXPECT_EQ(codes.size(), 40u);
  EXPECT_GE(*codes.begin(), 8);
  EXPECT_LE(*codes.rbegin(), 63);

  // Both buttons share the arrangement and show the book's own palette, checked both as data and
  // as painted pixels at each cell's centre.
  for (TColorButton* button : {Toolbar().miFontColor, Toolbar().miBackground}) {
    TColorPalette& palette = OpenPalette(*button);
    const QImage image = palette.grab().toImage();
    for (int row = 0; row < kColorGridRows; ++row)
      for (int col = 0; col < kColorGridColumns; ++col) {
        const TColorRef expected = own[ColorGridCode(col, row) - 8];
        EXPECT_EQ(palette.Color(col, row), expected) << col << "," << row;
        EXPECT_EQ(image.pixelColor(palette.CellRect(col, row).center()), ToQColor(expected))
            << col << "," << row;
      }
    // Closes the menu before the next button's palette opens.
    button->PaletteMenu().close();
  }
}

TEST_F(FormattingToolbarTest, AColourHeldTwiceInThePaletteIsStoredAtItsFirstPosition) {
  // Code 40 (entry 32, grid column 5, row 3) repeats code 12 (entry 4).
  TcxExcelPalette palette = DefaultExcelPalette();
  // Entry 32 takes entry 4's colour.
  palette[32] = palette[4];
  Book().SetPalette(palette);
  Select({0, 0, 1, 0});
  for (TColorButton* button : {Toolbar().miFontColor, Toolbar().miBackground}) {
    TColorPalette& grid = OpenPalette(*button);
    // Clicking grid place (5,3), code 40, closes the menu and selects the colour; the index stored
    // is 4, the first entry that holds it.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.CellRect(5, 3).center());
    EXPECT_FALSE(button->PaletteMenu().isVisible());
    EXPECT_EQ(button->SelectedColor(), palette[4]);
  }
  for (std::int32_t col = 0; col <= 1; ++col) {
    // Both the font colour and the fill of the two selected cells hold entry 4.
    EXPECT_EQ(FontOf(col, 0).FontColor, 4) << col;
    EXPECT_EQ(StyleOf(col, 0).BrushBkColor, 4) << col;
  }
}

TEST_F(FormattingToolbarTest, AColourNotInThePaletteBecomesAutomatic) {
  Select({0, 0, 0, 0});
  // With the default palette the preset red and yellow are palette colours.
  const TcxExcelPalette& standard = DefaultExcelPalette();
  // Index of the first palette entry equal to color; find gives end when none is, which makes the
  // palette's size.
  const auto firstEntry = [&](TColorRef color) {
    return static_cast<TcxSSColor>(std::find(standard.begin(), standard.end(), color) - standard.begin());
  };
  // A click on the button face applies its current colour without opening the palette: red for the
  // font, yellow for the fill.
  Toolbar().miFontColor->click();
  Toolbar().miBackground->click();
  EXPECT_EQ(FontOf(0, 0).FontColor, firstEntry(0x0000FF));
  EXPECT_EQ(StyleOf(0, 0).BrushBkColor, firstEntry(0x00FFFF));

  // A palette with neither red nor yellow, so the same clicks find no entry and store the
  // automatic colour.
  TcxExcelPalette palette = PaletteWithout(0x0000FF);
  for (TColorRef& entry : palette)
    if (entry == 0x00FFFF) entry = RGBColor(4, 5, 6);
  Book().SetPalette(palette);
  Toolbar().miFontColor->click();
  Toolbar().miBackground->click();
  EXPECT_EQ(FontOf(0, 0).FontColor, kAutomaticColor);
  EXPECT_EQ(StyleOf(0, 0).BrushBkColor, kAutomaticColor);
}

TEST_F(FormattingToolbarTest, TheColourButtonsPaintTheirBarsAndFaces) {
  TColorButton& font = *Toolbar().miFontColor;
  TColorButton& fill = *Toolbar().miBackground;
  // Reads the painted bar's colour at the middle of its rectangle.
  auto barColor = [](TColorButton& button) {
    return button.grab().toImage().pixelColor(button.ColorBarRect().center());
  };
  // The bars start red and yellow.
  EXPECT_EQ(barColor(font), QColor(255, 0, 0));
  EXPECT_EQ(barColor(fill), QColor(255, 255, 0));
  // The navy letter inside its rectangle, the fill picture inside its own.
  const QImage fontImage = font.grab().toImage();
  int navy = 0;
  // Clipping to the widget keeps every index inside the grabbed image.
  const QRect letter = font.FaceRect().intersected(font.rect());
  for (int y = letter.top(); y <= letter.bottom(); ++y)
    for (int x = letter.left(); x <= letter.right(); ++x) {
      const QColor pixel = fontImage.pixelColor(x, y);
      // A pixel counts as navy when blue is more than twice red plus 40 and more than twice green
      // plus 40, e.g. (0, 0, 128), where 128 > 40.
      if (pixel.blue() > 2 * pixel.red() + 40 && pixel.blue() > 2 * pixel.green() + 40) ++navy;
    }
  EXPECT_GT(navy, 10);
  const QImage fillImage = fill.grab().toImage();
  // The pixel at x 1, halfway down, stands for the plain button face; the picture is the pixels in
  // FaceRect that differ from it.
  const QColor buttonFace = fillImage.pixelColor(1, fill.height() / 2);
  int painted = 0;
  const QRect picture = fill.FaceRect();
  for (int y = picture.top(); y <= picture.bottom(); ++y)
    for (int x = picture.left(); x <= picture.right(); ++x)
      if (fillImage.pixelColor(x, y) != buttonFace) ++painted;
  EXPECT_GT(painted, 20);

  TColorPalette& grid = OpenPalette(font);
  // Picking a grid colour repaints the font bar with that colour.
  QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.CellRect(6, 1).center());
  EXPECT_EQ(barColor(font), ToQColor(grid.Color(6, 1)));
}

TEST_F(FormattingToolbarTest, MergeAndCenterThenSplitCells) {
  Put(0, 0, u"title");
  // Columns 0 to 2 and rows 0 to 1; (1,1) lies inside, so the merge check returns the whole area.
  Select({0, 0, 2, 1});
  Toolbar().miMerge->trigger();
  TRect area;
  ASSERT_TRUE(Storage().CheckInMergeRange({1, 1}, area));
  EXPECT_EQ(area, (TRect{0, 0, 2, 1}));
  Toolbar().miSplitCells->trigger();
  EXPECT_FALSE(Storage().CheckInMergeRange({1, 1}, area));
  // Splitting ends the merge and leaves the text in the first cell.
  EXPECT_EQ(Edit(0, 0), u"title");
}

TEST_F(FormattingToolbarTest, FormattingWholeColumnsStopsWhereTheSheetsCellsEnd) {
  // Ten filled rows in column 1 set how far the sheet's cells reach.
  for (std::int32_t row = 0; row < 10; ++row) Put(1, row, u"x");
  const std::int32_t rows = Sheet().RowCount();
  // A whole column, rows 0 to 65535: italic reaches the filled rows but makes no cell past them
  // and no new row.
  Select({1, 0, 1, 65535});
  Toolbar().miFontItalic->trigger();
  for (std::int32_t row = 0; row < 10; ++row) EXPECT_EQ(FontStyles(1, row), FontStyleBit(fsItalic)) << row;
  EXPECT_FALSE(Storage().HasCell(1, rows));
  EXPECT_EQ(Sheet().RowCount(), rows);
  // Whole rows likewise stop at the last column that holds cells.
  const std::int32_t cols = Sheet().ColumnCount();
  // A whole row, columns 0 to 255, likewise leaves the column count as it was.
  Select({0, 3, 255, 3});
  Toolbar().miFontUnderline->trigger();
  EXPECT_TRUE(FontStyles(1, 3) & FontStyleBit(fsUnderline));
  EXPECT_EQ(Sheet().ColumnCount(), cols);
}

// A history whose recording fails on its third cell, as a style the cache
// cannot store would.
class TFailingHistory : public TcxSpreadSheetHistory {
public:
  using TcxSpreadSheetHistory::TcxSpreadSheetHistory;
  // The counter counts every call, so only the third throws, before it records anything; later
  // calls pass 3 and record normally.
  void RecordCellChange(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) override {
    if (++FRecorded == 3) throw EStyleError(u"The style could not be stored");
    TcxSpreadSheetHistory::RecordCellChange(sheet, col, row);
  }

private:
  int FRecorded = 0;
};

TEST_F(FormattingToolbarTest, AnErrorWhileStylingIsShownAndLeavesTheBookUsable) {
  Book().SetHistory(std::make_unique<TFailingHistory>(Book()));
  // Five cells, rows 0 to 4 of column 0: the first two are recorded, and the third throws.
  Select({0, 0, 0, 4});
  QString message;
  {
    TDialogAnswers answers;
    answers.Then(PressButton(QMessageBox::Ok, &message));
    Toolbar().miFontBold->trigger();
    EXPECT_EQ(answers.Pending(), 0u);
  }
  // The error box shows the exception's text.
  EXPECT_EQ(message, QStringLiteral("The style could not be stored"));
  // After the failure the book's listener is unlocked and automatic recalculation is back on.
  EXPECT_FALSE(Book().Listener().IsLocked());
  EXPECT_TRUE(Book().AutoRecalc());
  EXPECT_TRUE(FontStyles(0, 0) & FontStyleBit(fsBold));
  EXPECT_FALSE(FontStyles(0, 4) & FontStyleBit(fsBold)) << "the loop stopped at the failure";
  EXPECT_TRUE(Toolbar().miFontBold->isChecked()) << "the toolbar follows the first cell again";
  // The book takes the next command.
  Put(0, 4, u"=1+1");
  EXPECT_EQ(Shown(0, 4), u"2");
}

} // namespace
} // namespace tabulora::testing
