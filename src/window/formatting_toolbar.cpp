/*
 * Builds the formatting toolbar's widgets and actions and turns each one into a call of
 * ApplyStyle. ApplyStyle ends any cell edit, changes the style of every cell in the formatted
 * rectangle through ChangeCellsStyle inside RunEngineCommand, then asks the frame to update its
 * controls. The frame's ControlsUpdate signal runs UpdateControls in turn, which reads the first
 * selected cell's style and sets the checks, the alignment group and the box texts without
 * applying anything. The two boxes share FTyping: typed changes in a row to the same box, sheet
 * and cells make one undo step. Any other command, Enter, losing the focus, or the frame's
 * EditsEnding and BookReplaced signals end such a run.
 */
#include "window/formatting_toolbar.h"

#include "editing/cells_style_change.h"
#include "model/book.h"
#include "platform/scope_exit.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"
#include "view/grid_navigation.h"
#include "view/grid_view.h"
#include "window/color_button.h"
#include "window/color_palette.h"
#include "window/engine_command.h"
#include "window/excel_frame.h"
#include "window/font_lists.h"
#include "window/program_icons.h"

#include <QActionGroup>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <array>

namespace tabulora {

namespace {

// The palettes' colours when the program starts.
constexpr TColorRef kInitialFontColor = 255;     // red
constexpr TColorRef kInitialBackground = 65535;  // yellow
// What a cell font can hold.
constexpr int kMinFontSize = 1;
// Sizes outside 1 to 127 are ignored by cbFontSizeChange, and the upper bound keeps the size
// within the int8_t that ApplyStyle narrows it to.
constexpr int kMaxFontSize = 127;

// Lists the four attributes that ApplyStyle loops over to set or clear single font style bits;
// alignment, name, size and colours are handled on their own.
constexpr std::array<TStyleAttribute, 4> kFontStyleAttributes = {saBold, saItalic, saUnderline,
                                                                  saStrikeOut};

// The bit of the font style set that a style flag stands for.
TFontStyles FontStyleOf(TStyleAttribute attribute) {
  // Subtracting saBold maps the four font style attributes onto TFontStyle values 0 to 3, so
  // saUnderline (5) minus saBold (3) gives style value 2; any other attribute gives a value
  // outside that range.
  return FontStyleBit(static_cast<TFontStyle>(attribute - saBold));
}

// A combo box's text, changed only when it differs, so that the user's
// cursor stays where it is while a typed name is applied.
void ShowEditText(QComboBox& box, const QString& text) {
  if (box.currentText() != text) box.setEditText(text);
}

// The cells a formatting command changes: the selection, but where it spans
// whole columns (or rows) only as far down (or across) as the sheet holds
// cells, so that a click on a column does not create 65,536 styled cells.
TRect FormattedRect(const TcxSSBookSheet& sheet) {
  // For all of column C the selection is Left=Right=2, Top=0, Bottom=kSheetRowCount-1; on a sheet
  // with RowCount 40 Bottom becomes 39, and with RowCount 0 the min gives -1 and the max keeps
  // Bottom at Top, so one row is still formatted.
  TRect rect = sheet.SelectionRect();
  if (rect.Top == 0 && rect.Bottom >= kSheetRowCount - 1)
    rect.Bottom = std::max(rect.Top, std::min(rect.Bottom, sheet.RowCount() - 1));
  // A selection of whole rows is cut the same way at the last column in use; a selection of the
  // whole sheet is cut in both directions.
  if (rect.Left == 0 && rect.Right >= kSheetColumnCount - 1)
    rect.Right = std::max(rect.Left, std::min(rect.Right, sheet.ColumnCount() - 1));
  return rect;
}

} // namespace

// Widgets are added left to right in the order built here, and the frame signals are connected
// only after every control exists.
TFormattingToolbar::TFormattingToolbar(TExcelFrame& frame)
    : QToolBar(tr("Formating"), &frame), FFrame(frame) {
  setObjectName(QStringLiteral("tbFormating"));
  setIconSize(QSize(24, 24));
  setMovable(false);
  setFloatable(false);

  cbFontName = new QComboBox(this);
  cbFontName->setObjectName(QStringLiteral("cbFontName"));
  cbFontName->setToolTip(tr("Font"));
  cbFontName->setEditable(true);
  // Typed names are never added to the list, so it keeps holding only the families that
  // FontFamilyNames returned.
  cbFontName->setInsertPolicy(QComboBox::NoInsert);
  cbFontName->addItems(FontFamilyNames());
  // Completions are offered below the box; the text stays as typed, and
  // each typed name is applied as it stands.
  auto* completer = new QCompleter(cbFontName->model(), cbFontName);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  cbFontName->setCompleter(completer);
  cbFontName->setFixedWidth(145);
  // The box starts with this name whether or not it is installed; UpdateControls shows the first
  // cell's font in its place when that differs.
  cbFontName->setEditText(QStringLiteral("Calibri"));
  cbFontName->installEventFilter(this);
  addWidget(cbFontName);
  // textEdited comes only from keystrokes, not from setEditText, so showing a cell's font in
  // UpdateControls never writes it back to the cells.
  connect(cbFontName->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& text) { cbFontNameChange(text, TBoxChange::Typed); });
  connect(cbFontName, &QComboBox::textActivated, this,
          [this](const QString& text) { cbFontNameChange(text, TBoxChange::Picked); });

  auto* blank = new QWidget(this);
  blank->setFixedWidth(6);
  addWidget(blank);

  cbFontSize = new QComboBox(this);
  cbFontSize->setObjectName(QStringLiteral("cbFontSize"));
  cbFontSize->setToolTip(tr("Font size"));
  cbFontSize->setEditable(true);
  cbFontSize->setInsertPolicy(QComboBox::NoInsert);
  // Without a completer a typed digit is not completed into a listed size, so the text applied is
  // exactly what was typed.
  cbFontSize->setCompleter(nullptr);
  cbFontSize->setFixedWidth(48);
  cbFontSize->installEventFilter(this);
  addWidget(cbFontSize);
  connect(cbFontSize->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& text) { cbFontSizeChange(text, TBoxChange::Typed); });
  connect(cbFontSize, &QComboBox::textActivated, this,
          [this](const QString& text) { cbFontSizeChange(text, TBoxChange::Picked); });
  // The size list of the box's first font name; nothing is applied yet.
  RebuildFontSizes(cbFontName->currentText());

  // A checkable action flips its checked state before triggered fires, so FontStyleClick receives
  // the new state.
  auto addCheck = [this](TProgramIcon icon, const QString& caption, const QKeySequence& key,
                         TStyleAttribute attribute) {
    QAction* action = addAction(ProgramIcon(icon), caption);
    action->setCheckable(true);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this,
            [this, attribute](bool checked) { FontStyleClick(attribute, checked); });
    return action;
  };
  miFontBold = addCheck(TProgramIcon::Bold, tr("Bold"), QKeySequence(Qt::CTRL | Qt::Key_B), saBold);
  miFontItalic = addCheck(TProgramIcon::Italic, tr("Italic"), QKeySequence(Qt::CTRL | Qt::Key_I), saItalic);
  miFontUnderline =
      addCheck(TProgramIcon::Underline, tr("Underline"), QKeySequence(Qt::CTRL | Qt::Key_U), saUnderline);
  miFontStrikeOut =
      addCheck(TProgramIcon::Strikeout, tr("Strikeout"), QKeySequence(Qt::CTRL | Qt::Key_5), saStrikeOut);
  addSeparator();

  // The group is exclusive, so checking one alignment unchecks the other two, whether the user
  // clicks it or UpdateControls checks it for the first cell.
  auto* alignments = new QActionGroup(this);
  alignments->setExclusive(true);
  auto addAlign = [this, alignments](TProgramIcon icon, const QString& caption, TcxHorzTextAlign align) {
    QAction* action = addAction(ProgramIcon(icon), caption);
    action->setCheckable(true);
    alignments->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, align] { ApplyStyle(StyleFlag(saAlign), align, 0, 0, {}, 0); });
    return action;
  };
  miAlignLeft = addAlign(TProgramIcon::AlignLeft, tr("Align Left"), haLEFT);
  miAlignCenter = addAlign(TProgramIcon::AlignCenter, tr("Align Center"), haCENTER);
  miAlignRight = addAlign(TProgramIcon::AlignRight, tr("Align Right"), haRIGHT);
  addSeparator();

  miMerge = addAction(ProgramIcon(TProgramIcon::Merge), tr("Merge and Center"));
  // Merge and split work on the whole selection rect through the sheet, not on the rectangle that
  // FormattedRect cuts down.
  connect(miMerge, &QAction::triggered, this, [this] { SetMergedState(true); });
  miSplitCells = addAction(ProgramIcon(TProgramIcon::Split), tr("Split cells"));
  connect(miSplitCells, &QAction::triggered, this, [this] { SetMergedState(false); });
  addSeparator();

  auto addColorButton = [this](TColorButton::TKind kind, TColorRef initial, const QString& caption,
                               TStyleAttribute attribute) {
    auto* button = new TColorButton(kind, initial, this);
    button->setToolTip(caption);
    button->setIconSize(iconSize());
    addWidget(button);
    // Both a click on the button and a pick from its menu apply the button's current colour;
    // ApplyStyle turns it into a palette index.
    auto apply = [this, button, attribute] {
      ApplyStyle(StyleFlag(attribute), haGENERAL, button->SelectedColor(), 0, {}, 0);
    };
    connect(button, &QToolButton::clicked, this, apply);
    connect(button, &TColorButton::ColorPicked, this, apply);
    // A workbook with a palette of its own shows its own colours.
    connect(&button->PaletteMenu(), &QMenu::aboutToShow, this,
            [this, button] { button->Palette().SetPalette(FFrame.Book().Palette()); });
    return button;
  };
  miFontColor = addColorButton(TColorButton::TKind::FontColor, kInitialFontColor, tr("Font color"), saFontColor);
  miBackground =
      addColorButton(TColorButton::TKind::Background, kInitialBackground, tr("Background color"), saBackground);

  connect(&frame, &TExcelFrame::ControlsUpdate, this, &TFormattingToolbar::UpdateControls);
  // Ending a typing run here means the next typed change starts a new undo step, and FTyping never
  // keeps a sheet of a replaced book.
  connect(&frame, &TExcelFrame::EditsEnding, this, [this] { FTyping.reset(); });
  connect(&frame, &TExcelFrame::BookReplaced, this, [this] { FTyping.reset(); });
  frame.addToolBarBreak();
  frame.addToolBar(this);
}

// ---- commands ----

void TFormattingToolbar::ApplyStyle(TStyleFlags AFlags, TcxHorzTextAlign AAlign, TColorRef AColor,
                                    TFontStyles AFontStyle, const QString& AFontName, int AFontSize) {
  // Every command ends a typing run; ApplyBoxChange sets FTyping again only after this call
  // returns.
  FTyping.reset();
  TcxSpreadSheetBook& book = FFrame.Book();
  // An edit of a cell ends first, so that it stays an undo step of its own.
  book.DeactivateEditor();
  RunEngineCommand(window(), [&] {
    TcxSSBookSheet& sheet = book.ActiveSheet();
    // The colour is converted once, before the per-cell callback, and the same index serves for
    // font colour or background, whichever AFlags names.
    const TcxSSColor color = TcxSSStyleCache::ColorToPaletteIndex(AColor, book.Palette(), kAutomaticColor);
    const std::u16string fontName = AFontName.toStdU16String();
    ChangeCellsStyle(sheet, FormattedRect(sheet), [&](TcxSSCellStyle& style, TFontStyles& fontStyles) {
      if (AFlags & StyleFlag(saFontName)) style.Font().SetName(fontName);
      // The narrowing cast is in range because cbFontSizeChange only passes sizes from 1 to 127.
      if (AFlags & StyleFlag(saFontSize)) style.Font().SetSize(static_cast<std::int8_t>(AFontSize));
      if (AFlags & StyleFlag(saAlign)) style.SetHorzTextAlign(AAlign);
      if (AFlags & StyleFlag(saFontColor)) style.Font().SetFontColor(color);
      if (AFlags & StyleFlag(saBackground)) style.Brush().SetBackgroundColor(color);
      for (const TStyleAttribute attribute : kFontStyleAttributes) {
        if (!(AFlags & StyleFlag(attribute))) continue;
        const TFontStyles bit = FontStyleOf(attribute);
        // With AFlags naming saBold and AFontStyle holding the bold bit, bold is set and the other
        // style bits stay as they were; with AFontStyle 0 the bold bit is cleared.
        fontStyles = static_cast<TFontStyles>((AFontStyle & bit) ? (fontStyles | bit) : (fontStyles & ~bit));
      }
    });
  });
  // Runs after the command, so the toolbar and the formula bar show the cells' new style.
  FFrame.UpdateControls();
}

void TFormattingToolbar::cbFontNameChange(const QString& text, TBoxChange change) {
  // The size list follows every name, including an empty or partly typed one, so the size box
  // lists nothing while the name is not an installed family.
  RebuildFontSizes(text);
  // An emptied box names no font: there is nothing to apply.
  if (text.trimmed().isEmpty()) return;
  ApplyBoxChange(*cbFontName, change, StyleFlag(saFontName), text, 0);
}

void TFormattingToolbar::cbFontSizeChange(const QString& text, TBoxChange change) {
  bool isNumber = false;
  // Trimming lets " 12 " through as 12, while "0", "200", an empty box or any non-number returns
  // without changing the cells.
  const int size = text.trimmed().toInt(&isNumber);
  if (!isNumber || size < kMinFontSize || size > kMaxFontSize) return;
  ApplyBoxChange(*cbFontSize, change, StyleFlag(saFontSize), {}, size);
}

void TFormattingToolbar::ApplyBoxChange(const QComboBox& box, TBoxChange change, TStyleFlags flags,
                                        const QString& fontName, int fontSize) {
  // A pick from the list is an undo step of its own; ApplyStyle clears FTyping, so a pick also
  // ends any typing run.
  if (change == TBoxChange::Picked) {
    ApplyStyle(flags, haGENERAL, 0, 0, fontName, fontSize);
    return;
  }
  TcxSpreadSheetBook& book = FFrame.Book();
  // A typed change joins the previous one only for the same box, the same sheet and the same
  // formatted rectangle; typing "Ar" then "Ari" on the same cells gives one step, while moving the
  // selection in between starts a new one.
  const TTyping typing{&box, &book.ActiveSheet(), FormattedRect(book.ActiveSheet())};
  const bool joins = FTyping == typing;
  IcxSSHistory& history = book.History();
  // Changes made between BeginUpdate and EndUpdate are not recorded, so only the first change of a
  // run is; TFinally calls EndUpdate on every way out of this scope.
  if (joins) history.BeginUpdate();
  TFinally unlock([&] {
    if (joins) history.EndUpdate();
  });
  ApplyStyle(flags, haGENERAL, 0, 0, fontName, fontSize);
  // Set only after ApplyStyle, because ApplyStyle clears FTyping at its start.
  FTyping = typing;
}

void TFormattingToolbar::FontStyleClick(TStyleAttribute attribute, bool checked) {
  // A checked action passes the attribute's bit and an unchecked one zero, so that bit is set or
  // cleared in each formatted cell.
  ApplyStyle(StyleFlag(attribute), haGENERAL, 0, checked ? FontStyleOf(attribute) : 0, {}, 0);
}

void TFormattingToolbar::SetMergedState(bool isMerge) {
  TcxSpreadSheetBook& book = FFrame.Book();
  book.DeactivateEditor();
  RunEngineCommand(window(), [&] {
    TcxSSBookSheet& sheet = book.ActiveSheet();
    sheet.SetMergedState(sheet.SelectionRect(), isMerge);
  });
  FFrame.UpdateControls();
}

bool TFormattingToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != cbFontName && watched != cbFontSize) return QToolBar::eventFilter(watched, event);
  // Typing ends when the box loses the focus, not when a list drops down.
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    FTyping.reset();
  if (event->type() != QEvent::KeyPress) return QToolBar::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Enter in either box ends the run and moves the focus to the grid; it is consumed, so the box
  // does nothing more with it.
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    FTyping.reset();
    FFrame.GridView().setFocus(Qt::OtherFocusReason);
    return true;
  }
  // Only the size box filters characters, and Tab and Backtab still pass so the focus can move on.
  if (watched != cbFontSize || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
    return QToolBar::eventFilter(watched, event);
  // The size box takes digits only: every other character, Backspace
  // included, is dropped. Keys without a character (arrows, Delete) work.
  const QString text = key->text();
  // A key like "7" passes, and keys with an empty text such as the arrows pass too; a letter, a
  // space, or any text other than one digit is swallowed by returning true.
  const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
  return !text.isEmpty() && !digit;
}

// ---- following the first cell ----

void TFormattingToolbar::RebuildFontSizes(const QString& fontName) {
  // A call with the name already listed returns at once, so UpdateControls can call it on every
  // update without refilling the list.
  if (fontName == FFontSizesFor) return;
  FFontSizesFor = fontName;
  // The shown text is read before clear() and set again after the new items are added, so a box
  // showing 11 still shows 11.
  const QString text = cbFontSize->currentText();
  cbFontSize->clear();
  cbFontSize->addItems(FontSizeList(fontName));
  cbFontSize->setEditText(text);
}

void TFormattingToolbar::UpdateControls() {
  const TcxSpreadSheetBook& book = FFrame.Book();
  // A book with no pages has no active sheet to read, so the controls keep what they show.
  if (book.PageCount() == 0) return;
  const TcxSSBookSheet& sheet = book.ActiveSheet();
  const TRect selection = sheet.SelectionRect();
  const TcxSSDataStorage& storage = sheet.DataStorage();
  TcxSSCellRec rec;
  storage.GetCellRec(selection.Left, selection.Top, rec);
  // A cell without a style record reads as the style cache's default style, so an empty cell shows
  // the default font and styles.
  const TcxSSCellStyleRec& style = rec.StylePtr ? *rec.StylePtr : *book.StyleCache().DefaultStyleRec();
  const TcxSSFontRec& font = *style.FontPtr;

  // The checked alignment follows the display alignment that the storage reports for the cell, not
  // the style's own setting; fill and justify are shown as left.
  switch (storage.GetCellDisplayTextAlignment(selection.Left, selection.Top)) {
    case dtaCENTER: miAlignCenter->setChecked(true); break;
    case dtaRIGHT: miAlignRight->setChecked(true); break;
    case dtaLEFT:
    case dtaFILL:
    case dtaJUSTIFY: miAlignLeft->setChecked(true); break;
  }
  miFontBold->setChecked(font.Style & FontStyleBit(fsBold));
  miFontItalic->setChecked(font.Style & FontStyleBit(fsItalic));
  miFontUnderline->setChecked(font.Style & FontStyleBit(fsUnderline));
  miFontStrikeOut->setChecked(font.Style & FontStyleBit(fsStrikeOut));

  const QString fontName = QString::fromStdU16String(font.Name);
  // The name is shown first, then the size list is rebuilt for it, and the size text is set last
  // so it is not overwritten by the text RebuildFontSizes puts back.
  ShowEditText(*cbFontName, fontName);
  RebuildFontSizes(fontName);
  ShowEditText(*cbFontSize, QString::number(font.Size));
}

} // namespace tabulora
