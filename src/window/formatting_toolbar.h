#pragma once
// The formatting toolbar of the spreadsheet frame: font name and size, bold,
// italic, underline, strikeout, horizontal alignment, merge and split, font
// and background colour. Each command applies to every cell of the active
// sheet's selection at once (ApplyStyle); the toolbar follows the
// selection's first (top-left) cell (UpdateControls) without applying
// anything itself.

#include "model/model_types.h"
#include "styles/excel_palette.h"
#include "styles/style_types.h"

#include <QToolBar>

#include <cstdint>
#include <optional>

class QComboBox;

namespace tabulora {

class TColorButton;
class TExcelFrame;
class TcxSSBookSheet;

// The attributes a style change request names (the bits of TStyleFlags).
enum TStyleAttribute : std::uint8_t {
  saAlign, saFontName, saFontSize, saBold, saItalic, saUnderline, saStrikeOut, saFontColor, saBackground
};
using TStyleFlags = std::uint16_t;
constexpr TStyleFlags StyleFlag(TStyleAttribute attribute) {
  return static_cast<TStyleFlags>(1u << attribute);
}

class TFormattingToolbar : public QToolBar {
  Q_OBJECT

public:
  // Joins the frame as the toolbar row below the Standard toolbar.
  explicit TFormattingToolbar(TExcelFrame& frame);

  // Applies the attributes named in AFlags to every cell of the selection:
  // the horizontal alignment AAlign, the font name and size, for each font
  // style bit named the matching bit of AFontStyle (set or cleared), the
  // font or background colour AColor as the first entry of the book's
  // palette with that colour (automatic when there is none). Then the
  // toolbar and the formula bar follow the first cell again. An error of
  // the book is shown to the user; the book stays usable.
  void ApplyStyle(TStyleFlags AFlags, TcxHorzTextAlign AAlign, TColorRef AColor,
                  TFontStyles AFontStyle, const QString& AFontName, int AFontSize);
  // Shows the first cell's font, font styles and alignment (part of the
  // frame's UpdateControls).
  void UpdateControls();

  QComboBox* cbFontName;
  QComboBox* cbFontSize;
  QAction* miFontBold;
  QAction* miFontItalic;
  QAction* miFontUnderline;
  QAction* miFontStrikeOut;
  QAction* miAlignLeft;
  QAction* miAlignCenter;
  QAction* miAlignRight;
  QAction* miMerge;
  QAction* miSplitCells;
  TColorButton* miFontColor;
  TColorButton* miBackground;

protected:
  // The size box's keys.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // A change of a box's text: typed, or picked from its list.
  enum class TBoxChange { Typed, Picked };
  // The cells a font name or size being typed goes to.
  struct TTyping {
    const QComboBox* Box;
    const TcxSSBookSheet* Sheet;
    TRect Cells;
    bool operator==(const TTyping&) const = default;
  };

  void cbFontNameChange(const QString& text, TBoxChange change);
  void cbFontSizeChange(const QString& text, TBoxChange change);
  // Applies a font name or size from a box. Typing makes one undo step of
  // all the changes it applies to the same cells: the first is recorded,
  // the later ones are not (undoing the step takes the cells back from
  // whatever they hold then, and redoing it gives them that again).
  void ApplyBoxChange(const QComboBox& box, TBoxChange change, TStyleFlags flags,
                      const QString& fontName, int fontSize);
  void FontStyleClick(TStyleAttribute attribute, bool checked);
  void SetMergedState(bool isMerge);
  // The size list for a font name, rebuilt only when the name changes; the
  // size box keeps its text.
  void RebuildFontSizes(const QString& fontName);

  TExcelFrame& FFrame;
  QString FFontSizesFor;
  // Typing in a box; ends with the box's focus, Enter, another command,
  // and whatever ends the edits of the book.
  std::optional<TTyping> FTyping;
};

} // namespace tabulora
