#pragma once
// Helpers of the grid view tests: a book with the Qt text measurer, cells
// filled and styled through the engine's own access objects, and images of
// painted cells to read pixels from.

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "styles/cell_style.h"
#include "view/cell_painter.h"
#include "view/qt_clipboard.h"
#include "view/qt_text_measurer.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tabulora::testing {

// The desktop's measurer and clipboard, and a collecting message reporter,
// installed for the life of the object; the book is created after them, so
// its fonts are measured by Qt.
class TViewTestBook {
public:
  TViewTestBook();
  TcxSpreadSheetBook& Book() { return *FBook; }
  TcxSSBookSheet& Sheet() { return FBook->ActiveSheet(); }
  TCollectingMessageReporter& Messages() { return FMessages; }

private:
  TQtTextMeasurer FMeasurer;
  TQtClipboard FClipboard;
  TCollectingMessageReporter FMessages;
  TScopedTextMeasurer FMeasurerScope{FMeasurer};
  TScopedClipboard FClipboardScope{FClipboard};
  TScopedMessageReporter FMessagesScope{FMessages};
  std::unique_ptr<TcxSpreadSheetBook> FBook;
};

// Typed into a cell as the user would.
void TypeText(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, const std::u16string& text);
// The cell's stored text.
std::u16string CellText(const TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row);
// Style changes through the cell's style object.
void SetFill(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, TcxSSColor color);
void SetEdge(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, TcxSSEdgeBorder edge,
             TcxSSEdgeLineStyle style, TcxSSColor color = 0);
void SetHorzAlign(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, TcxHorzTextAlign align);
void SetFontColor(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, TcxSSColor color);

// The cells painted into an image exactly their size (times AScale), which
// starts out filled with kUnpainted.
inline const QColor kUnpainted(255, 0, 255);
QImage PaintCells(const TcxSSBookSheet& sheet, const TRect& cells, const TcxSSPaintOptions& options = {},
                  qreal scale = 1);
// The rectangle of a cell in such an image (scale 1).
QRect CellBox(const TcxSSBookSheet& sheet, const TRect& painted, std::int32_t col, std::int32_t row);

// A pixel of text or of a black line rather than of a fill or the grid.
bool IsDark(const QColor& color);
// The number of dark pixels inside a rectangle of an image.
int DarkPixels(const QImage& image, const QRect& rect);

// Closes every message box that opens while it lives and keeps their texts.
class TMessageBoxCatcher {
public:
  TMessageBoxCatcher();
  const QStringList& Texts() const { return FTexts; }

private:
  QTimer FTimer;
  QStringList FTexts;
};

} // namespace tabulora::testing

namespace tabulora {
class TcxSSGridView;
}

namespace tabulora::testing {

// A grid view on a fresh book, shown offscreen at 900 x 600, with counters
// of the book's selection and editing events.
class GridViewTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  TcxSpreadSheetBook& Book() { return Fixture.Book(); }
  TcxSSBookSheet& Sheet() { return Fixture.Sheet(); }
  TcxSSGridView& View() { return *FView; }
  QWidget* Port() const;
  TRect Selection() { return Sheet().SelectionRect(); }
  QPoint CellCenter(std::int32_t col, std::int32_t row) const;

  void Click(std::int32_t col, std::int32_t row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void ClickAt(const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Press at one place, move with the button held, release at another.
  void Drag(const QPoint& from, const QPoint& to);
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void Type(const QString& text);

  TViewTestBook Fixture;
  int ActiveCellChanges = 0;
  int SelectionChanges = 0;
  int EndEdits = 0;

private:
  std::unique_ptr<TcxSSGridView> FView;
};

} // namespace tabulora::testing
