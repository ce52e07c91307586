#pragma once
// The two colour split buttons of the formatting toolbar. The button part
// applies the palette's selected colour, the arrow drops the palette down;
// the button paints its own face: a bar of the selected colour under the
// letter "A" (font colour) or under the fill picture (background).

#include "styles/excel_palette.h"

#include <QToolButton>

class QMenu;

namespace tabulora {

class TColorPalette;

class TColorButton : public QToolButton {
  Q_OBJECT

public:
  enum class TKind { FontColor, Background };

  TColorButton(TKind kind, TColorRef selected, QWidget* parent = nullptr);

  TKind Kind() const { return FKind; }
  TColorPalette& Palette() const { return *FPalette; }
  QMenu& PaletteMenu() const { return *FMenu; }
  TColorRef SelectedColor() const;

  // Where the face is painted, in the button's coordinates: the bar of the
  // selected colour and the rectangle of the letter or of the picture.
  QRect ColorBarRect() const;
  QRect FaceRect() const;

  QSize sizeHint() const override;

signals:
  // A colour was picked from the palette (it is the selected one now).
  void ColorPicked(TColorRef color);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // The part of the button left of the arrow, and the caption inside it.
  QRect ButtonPartRect() const;
  QRect CaptionRect() const;
  static QFont LetterFont();

  TKind FKind;
  QMenu* FMenu;
  TColorPalette* FPalette;
};

} // namespace tabulora
