// The cell paint routine, read back by pixels at places computed from the
// sheet's column widths and row heights: fills, grid lines, borders, merged
// areas, hidden columns, text placement and spilling, and scaling.

#include "view_test_support.h"

#include "model/header.h"
#include "view/border_lines.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <set>

namespace tabulora::testing {
namespace {

const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
constexpr TcxSSColor kRedIndex = 2;     // palette entries of the default palette
constexpr TcxSSColor kYellowIndex = 5;

// Each test gets a fresh book; Fixture is declared before Sheet, so the book exists when the
// reference is bound.
class CellPainterTest : public ::testing::Test {
protected:
  TViewTestBook Fixture;
  TcxSSBookSheet& Sheet = Fixture.Sheet();
};

TEST_F(CellPainterTest, FillsShowTheirPaletteColourAndAutomaticShowsTheWindowColour) {
  struct TCase {
    TcxSSColor Fill;
    QColor Expected;  // an invalid colour stands for the window colour
  };
  // Every case reuses B2, so each SetFill replaces the fill of the case before.
  const TCase cases[] = {{kRedIndex, kRed}, {kYellowIndex, kYellow}, {57, QColor()}, {60, QColor()}};
  TcxSSPaintOptions options;
  options.WindowColor = QColor(0xF4, 0xF8, 0xFC);  // not white: the window colour is the view's
  for (const TCase& test : cases) {
    SetFill(Sheet, 1, 1, test.Fill);
    // TRect is Left, Top, Right, Bottom, inclusive: {0, 0, 2, 2} is A1:C3, and cell (1, 1) in
    // column, row order is B2.
    const TRect painted{0, 0, 2, 2};
    const QImage image = PaintCells(Sheet, painted, options);
    const QRect box = CellBox(Sheet, painted, 1, 1);
    // A case holding an invalid colour is expected to show options.WindowColor, the colour given
    // to this paint.
    const QColor expected = test.Expected.isValid() ? test.Expected : options.WindowColor;
    EXPECT_EQ(image.pixelColor(box.center()), expected) << "fill index " << test.Fill;
    // A filled cell hides its grid lines; an unfilled one shows them.
    EXPECT_EQ(image.pixelColor(box.right(), box.center().y()) == options.GridColor,
              !test.Expected.isValid())
        << "fill index " << test.Fill;
  }
}

TEST_F(CellPainterTest, FontColourAbove55ShowsBlackAndAPaletteColourShowsItself) {
  TypeText(Sheet, 0, 0, u"WWWWWW");
  TypeText(Sheet, 0, 1, u"WWWWWW");
  SetFontColor(Sheet, 0, 0, 60);  // clamped to automatic
  SetFontColor(Sheet, 0, 1, kRedIndex);
  // A1:A2, one column by two rows: row 0 holds the index-60 font, row 1 the red one.
  const TRect painted{0, 0, 0, 1};
  const QImage image = PaintCells(Sheet, painted);
  auto colours = [&](std::int32_t row) {
    std::set<QRgb> found;
    const QRect box = CellBox(Sheet, painted, 0, row);
    // QRect right() and bottom() are the last pixels inside the box; stopping before them leaves
    // out the cell's grid lines.
    for (int y = box.top(); y < box.bottom(); ++y)
      for (int x = box.left(); x < box.right(); ++x) found.insert(image.pixel(x, y));
    return found;
  };
  // Row 0 must contain black and no red, so index 60 paints like the automatic colour.
  EXPECT_TRUE(colours(0).count(QColor(0, 0, 0).rgb()));
  EXPECT_FALSE(colours(0).count(kRed.rgb()));
  EXPECT_TRUE(colours(1).count(kRed.rgb()));
}

// The pixels across the bottom edge of B2, from 3 above its grid line to 3
// below, that belong to the line (dark).
std::vector<int> DarkRowsAcrossBottomEdge(const QImage& image, const QRect& cell) {
  std::vector<int> rows;
  // The box's last pixel row is taken as the grid line; the offsets run from -3 above it to 3
  // below it along the cell's centre column.
  const int gridLine = cell.bottom();
  for (int dy = -3; dy <= 3; ++dy)
    if (IsDark(image.pixelColor(cell.center().x(), gridLine + dy))) rows.push_back(dy);
  return rows;
}

TEST_F(CellPainterTest, BorderLinesHaveTheirThicknessAroundTheGridLine) {
  struct TCase {
    TcxSSEdgeLineStyle Style;
    std::vector<int> DarkRows;  // relative to the grid line
  };
  const TCase cases[] = {
      {lsThin, {0}}, {lsMedium, {0, 1}}, {lsThick, {-1, 0, 1}}, {lsDouble, {-1, 1}}, {lsDefault, {}}};
  for (const TCase& test : cases) {
    SetEdge(Sheet, 1, 1, eBottom, test.Style);
    // A1:C4 includes the row below B2, so all three pixels under the edge lie inside the image.
    const TRect painted{0, 0, 2, 3};
    const QImage image = PaintCells(Sheet, painted);
    EXPECT_EQ(DarkRowsAcrossBottomEdge(image, CellBox(Sheet, painted, 1, 1)), test.DarkRows)
        << "line style " << int(test.Style);
  }
}

TEST_F(CellPainterTest, ABorderGivenToOneNeighbourOnlyIsDrawnAndTheHeavierOfTwoWins) {
  const TRect painted{0, 0, 2, 3};
  // As a file may hold it: only the lower cell has a top edge.
  auto object = Sheet.GetCellObject(1, 2);
  TcxSSCellStyleRec rec = object->Style().StyleInfo;
  rec.Borders[eTop] = {lsMedium, 0};
  object->Style().AssignStyleRec(rec, false);
  object.reset();
  EXPECT_EQ(DarkRowsAcrossBottomEdge(PaintCells(Sheet, painted), CellBox(Sheet, painted, 1, 1)),
            (std::vector<int>{0, 1}));
  // StrongerEdge keeps the heavier of two styles whichever argument it comes in.
  EXPECT_EQ(StrongerEdge({lsThin, 0}, {lsThick, 0}).Style, lsThick);
  EXPECT_EQ(StrongerEdge({lsDouble, 0}, {lsHair, 0}).Style, lsDouble);
}

TEST_F(CellPainterTest, DashedLinesAlternateAlongTheEdge) {
  SetEdge(Sheet, 1, 1, eBottom, lsDashed);
  const TRect painted{0, 0, 2, 3};
  const QImage image = PaintCells(Sheet, painted);
  const QRect cell = CellBox(Sheet, painted, 1, 1);
  int dark = 0;
  int light = 0;
  // Two pixels are skipped at each end of the bottom line, where it meets the vertical lines.
  for (int x = cell.left() + 2; x < cell.right() - 2; ++x)
    (IsDark(image.pixelColor(x, cell.bottom())) ? dark : light)++;
  // More dark than light pixels, and at least one light one, means dashes with gaps rather than a
  // solid or absent line.
  EXPECT_GT(dark, light);
  EXPECT_GT(light, 0);
}

TEST_F(CellPainterTest, AMergedAreaHasNoGridLinesInsideAndShowsItsTextOnce) {
  TypeText(Sheet, 1, 1, u"M");
  // The merged area is B2:C3.
  Sheet.SetMergedState({1, 1, 2, 2}, true);
  const TRect painted{0, 0, 3, 5};
  const QImage image = PaintCells(Sheet, painted);
  const QRect b2 = CellBox(Sheet, painted, 1, 1);
  const QRect b5 = CellBox(Sheet, painted, 1, 4);
  const QColor grid = TcxSSPaintOptions().GridColor;
  // No grid pixel on B2's right edge, between the merged columns.
  EXPECT_EQ(image.pixelColor(b2.right(), b2.top() + 2), QColor(Qt::white));   // between B2 and C2
  EXPECT_EQ(image.pixelColor(b2.right() - 3, b2.bottom()), QColor(Qt::white));  // between B2 and B3
  // B5 lies below the area, so its right edge keeps the grid colour.
  EXPECT_EQ(image.pixelColor(b5.right(), b5.top() + 2), grid);               // outside the area
  // The text is centred vertically in the whole area: across the line between its rows.
  const QRect area = b2.united(CellBox(Sheet, painted, 2, 2));
  EXPECT_GT(DarkPixels(image, area), 0);
  EXPECT_EQ(DarkPixels(image, QRect(area.left(), area.top(), area.width(), 5)), 0);
}

TEST_F(CellPainterTest, AHiddenColumnTakesNoPixels) {
  SetFill(Sheet, 2, 0, kRedIndex);
  // Column B (index 1) is hidden, so the painted range A1:C1 shows only A and C.
  Sheet.Cols().SetElementVisible(1, false);
  const TRect painted{0, 0, 2, 0};
  const QImage image = PaintCells(Sheet, painted);
  const int widthA = Sheet.Cols().GetElementSize(0);
  // The image width is A plus C; the hidden column adds nothing.
  EXPECT_EQ(image.width(), widthA + Sheet.Cols().GetElementSize(2));
  // widthA + 3 already lies in C, because B has no width.
  EXPECT_EQ(image.pixelColor(widthA + 3, 5), kRed);
  EXPECT_EQ(image.pixelColor(widthA - 3, 5), QColor(Qt::white));
}

TEST_F(CellPainterTest, GridLinesOnlyWhileShown) {
  const TRect painted{0, 0, 2, 2};
  for (const bool showGrid : {true, false}) {
    TcxSSPaintOptions options;
    options.ShowGrid = showGrid;
    const QImage image = PaintCells(Sheet, painted, options);
    int gridPixels = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) gridPixels += image.pixelColor(x, y) == options.GridColor;
    const QRect a1 = CellBox(Sheet, painted, 0, 0);
    EXPECT_EQ(image.pixelColor(a1.right(), a1.center().y()) == options.GridColor, showGrid);
    EXPECT_EQ(gridPixels > 0, showGrid);
  }
}

TEST_F(CellPainterTest, TextStaysInsideItsCellWhenItFits) {
  TypeText(Sheet, 1, 1, u"Hi");
  TypeText(Sheet, 1, 2, u"42");  // a number: right-aligned
  const TRect painted{0, 0, 2, 2};
  const QImage image = PaintCells(Sheet, painted);
  const QRect b2 = CellBox(Sheet, painted, 1, 1);
  const QRect b3 = CellBox(Sheet, painted, 1, 2);
  EXPECT_GT(DarkPixels(image, b2), 0);
  EXPECT_EQ(DarkPixels(image, CellBox(Sheet, painted, 0, 1)), 0);
  EXPECT_EQ(DarkPixels(image, CellBox(Sheet, painted, 2, 1)), 0);
  // Text on the left, the number on the right.
  EXPECT_GT(DarkPixels(image, QRect(b2.left(), b2.top(), b2.width() / 2, b2.height())), 0);
  EXPECT_EQ(DarkPixels(image, QRect(b2.center().x(), b2.top(), b2.width() / 2, b2.height())), 0);
  EXPECT_EQ(DarkPixels(image, QRect(b3.left(), b3.top(), b3.width() / 2, b3.height())), 0);
  EXPECT_GT(DarkPixels(image, QRect(b3.center().x(), b3.top(), b3.width() / 2, b3.height())), 0);
}

TEST_F(CellPainterTest, UnderlinedAndStruckOutTextsKeepTheirLinesInTheirCell) {
  for (const TFontStyle style : {fsUnderline, fsStrikeOut}) {
    // Each style starts again from cleared cells, so the underline does not remain when the
    // strikeout case runs.
    Sheet.ClearCells({0, 0, 3, 3}, true);
    TypeText(Sheet, 1, 1, u"Lined");
    auto object = Sheet.GetCellObject(1, 1);
    TcxSSFont& font = object->Style().Font();
    // The font's name, size, charset and colour are kept; only the style bit changes.
    font.AssignInfo(font.Name(), font.Size(), FontStyleBit(style), font.Charset(), font.FontColor());
    object.reset();
    // Painted away from the image's origin, as the grid paints below its headers.
    const TRect painted{0, 0, 3, 3};
    const QPoint origin(40, 30);
    // The image is enlarged by the origin offset so the whole range fits after the shift.
    QImage image(SheetCellsRect(Sheet, {0, 0}, painted).size() + QSize(40, 30), QImage::Format_RGB32);
    image.fill(kUnpainted);
    {
      QPainter painter(&image);
      PaintSheetCells(painter, Sheet, painted, origin, {});
    }
    const QRect b2 = CellBox(Sheet, painted, 1, 1).translated(origin);
    // The line runs under (through) the whole word: a dark row of pixels.
    int longestRun = 0;
    for (int y = b2.top(); y < b2.bottom(); ++y) {
      int run = 0;
      for (int x = b2.left(); x < b2.right(); ++x) {
        run = IsDark(image.pixelColor(x, y)) ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
      }
    }
    EXPECT_GT(longestRun, 20) << int(style);
    // Every other cell of A1:D4 stays without ink, so the line is kept inside B2.
    for (std::int32_t row = 0; row <= 3; ++row) {
      for (std::int32_t col = 0; col <= 3; ++col) {
        if (row != 1 || col != 1) {
          EXPECT_EQ(DarkPixels(image, CellBox(Sheet, painted, col, row).translated(origin)), 0);
        }
      }
    }
  }
}

TEST_F(CellPainterTest, LongTextSpillsIntoEmptyNeighboursTheWayItIsAligned) {
  struct TCase {
    TcxHorzTextAlign Align;
    bool IntoLeft;
    bool IntoRight;
  };
  // The text goes in column C, and row r uses cases[r]; IntoLeft is checked in B and IntoRight in
  // D.
  const TCase cases[] = {{haGENERAL, false, true},
                         {haLEFT, false, true},
                         {haRIGHT, true, false},
                         {haCENTER, true, true}};
  const std::u16string text = u"Text much wider than its own cell";
  for (std::int32_t row = 0; row < 4; ++row) {
    TypeText(Sheet, 2, row, text);
    SetHorzAlign(Sheet, 2, row, cases[row].Align);
  }
  const TRect painted{0, 0, 4, 3};
  const QImage image = PaintCells(Sheet, painted);
  const QColor grid = TcxSSPaintOptions().GridColor;
  for (std::int32_t row = 0; row < 4; ++row) {
    const TCase& test = cases[row];
    EXPECT_EQ(DarkPixels(image, CellBox(Sheet, painted, 1, row)) > 0, test.IntoLeft) << "row " << row;
    EXPECT_EQ(DarkPixels(image, CellBox(Sheet, painted, 3, row)) > 0, test.IntoRight) << "row " << row;
    // No grid line under the spilled text.
    const QRect c = CellBox(Sheet, painted, 2, row);
    // The grid line on C's right edge is absent exactly when the text spills to the right.
    EXPECT_EQ(image.pixelColor(c.right(), c.top() + 1) == grid, !test.IntoRight) << "row " << row;
  }
}

TEST_F(CellPainterTest, SpillingStopsAtACellWithContentButNotAtAFilledEmptyOne) {
  const std::u16string text = u"Text much wider than its own cell";
  TypeText(Sheet, 1, 0, text);
  TypeText(Sheet, 2, 0, u"7");   // content: right-aligned, so the cell's left half is its own
  TypeText(Sheet, 1, 1, text);
  SetFill(Sheet, 2, 1, kYellowIndex);  // a fill without content
  const TRect painted{0, 0, 3, 1};
  const QImage image = PaintCells(Sheet, painted);
  // The left half of a box: in C1 that is the part the right-aligned 7 leaves empty.
  auto leftHalf = [&](std::int32_t col, std::int32_t row) {
    const QRect box = CellBox(Sheet, painted, col, row);
    return QRect(box.left(), box.top(), box.width() / 2, box.height());
  };
  // No ink from B1 in C1, so the spill stopped at the cell that has content.
  EXPECT_EQ(DarkPixels(image, leftHalf(2, 0)), 0);
  // The spill from B2 crosses C2's fill.
  EXPECT_GT(DarkPixels(image, leftHalf(2, 1)), 0);
  // One pixel in from C2's bottom-right corner, off the grid line, the fill is still yellow.
  EXPECT_EQ(image.pixelColor(CellBox(Sheet, painted, 2, 1).bottomRight() - QPoint(1, 1)), kYellow);
}

TEST_F(CellPainterTest, TextFromACellLeftOfThePaintedRangeSpillsIntoIt) {
  TypeText(Sheet, 0, 0, u"Text much wider than its own cell");
  // Only B1:C1 is painted; the ink can only come from A1's text.
  const QImage image = PaintCells(Sheet, {1, 0, 2, 0});
  EXPECT_GT(DarkPixels(image, image.rect()), 0);
}

TEST_F(CellPainterTest, ANumberThatDoesNotFitNeitherSpillsNorIsCut) {
  // Column B is narrowed to 30 so the thirteen digits cannot fit.
  Sheet.Cols().SetElementSize(1, 30);
  TypeText(Sheet, 1, 0, u"1234567890123");
  const TRect painted{0, 0, 2, 0};
  const QImage image = PaintCells(Sheet, painted);
  // The digits appear only in B: none spill into A or C.
  EXPECT_GT(DarkPixels(image, CellBox(Sheet, painted, 1, 0)), 0);
  EXPECT_EQ(DarkPixels(image, CellBox(Sheet, painted, 0, 0)), 0);
  EXPECT_EQ(DarkPixels(image, CellBox(Sheet, painted, 2, 0)), 0);
}

TEST_F(CellPainterTest, WrappedTextStaysInItsCellOnSeveralLines) {
  auto object = Sheet.GetCellObject(1, 1);
  object->Style().SetWordBreak(true);
  object->SetText(u"one two three four five six");
  object.reset();
  const TRect painted{0, 0, 2, 2};
  const QRect b2 = CellBox(Sheet, painted, 1, 1);
  // An ASSERT, because the half-height checks below mean nothing if the row is still a single
  // line.
  ASSERT_GT(b2.height(), Sheet.Rows().DefaultSize());  // the row grew to the lines
  const QImage image = PaintCells(Sheet, painted);
  EXPECT_EQ(DarkPixels(image, CellBox(Sheet, painted, 2, 1)), 0);
  // Ink in the top half and in the bottom half of B2 shows that the text was broken over more than
  // one line.
  EXPECT_GT(DarkPixels(image, QRect(b2.left(), b2.top(), b2.width(), b2.height() / 2)), 0);
  EXPECT_GT(DarkPixels(image, QRect(b2.left(), b2.center().y(), b2.width(), b2.height() / 2)), 0);
}

TEST_F(CellPainterTest, NothingIsPaintedOutsideThePaintedCells) {
  TypeText(Sheet, 0, 1, u"Text much wider than its own cell, and more");
  SetEdge(Sheet, 1, 1, eLeft, lsThick);
  // The image is larger than the range and filled with kUnpainted, so any stroke outside B2:C3
  // shows.
  QImage image(400, 200, QImage::Format_RGB32);
  image.fill(kUnpainted);
  const TRect cells{1, 1, 2, 2};
  const QPoint origin(20, 30);
  {
    QPainter painter(&image);
    PaintSheetCells(painter, Sheet, cells, origin, {});
  }
  // The cells' box is measured from B2, the range's first cell, and then shifted by the origin.
  const QRect inside = SheetCellsRect(Sheet, {1, 1}, cells).translated(origin);
  // Each pixel is untouched outside the box and painted inside it, even with A2's long text and
  // B2's thick left edge at the box's border; ASSERT stops at the first pixel that fails.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_EQ(image.pixelColor(x, y) == kUnpainted, !inside.contains(x, y)) << x << "," << y;
  EXPECT_GT(DarkPixels(image, inside), 0);
}

TEST_F(CellPainterTest, AtTwiceTheScaleCellsDoubleWithoutGaps) {
  SetFill(Sheet, 1, 1, kRedIndex);
  SetFill(Sheet, 2, 1, kRedIndex);
  const TRect painted{0, 0, 3, 2};
  // Painted at scale 2, so each pixel position of a cell box is doubled.
  const QImage image = PaintCells(Sheet, painted, {}, 2);
  const QRect b2 = CellBox(Sheet, painted, 1, 1);
  const QRect c2 = CellBox(Sheet, painted, 2, 1);
  const int y = b2.center().y() * 2;
  // From B2's doubled left edge to the doubled end of C2 every pixel is red, with no grid gap
  // between the two cells.
  for (int x = 2 * b2.left(); x < 2 * (c2.right() + 1); ++x) ASSERT_EQ(image.pixelColor(x, y), kRed) << x;
  EXPECT_NE(image.pixelColor(2 * b2.left() - 1, y), kRed);
  EXPECT_NE(image.pixelColor(2 * (c2.right() + 1), y), kRed);
  // A grid line is two device pixels wide and sits at twice its place.
  const QColor grid = TcxSSPaintOptions().GridColor;
  const QRect a1 = CellBox(Sheet, painted, 0, 0);
  // At A1's right edge the grid colour covers the doubled position and the pixel after it, but not
  // the pixel before.
  EXPECT_EQ(image.pixelColor(2 * a1.right(), 2 * a1.center().y()), grid);
  EXPECT_EQ(image.pixelColor(2 * a1.right() + 1, 2 * a1.center().y()), grid);
  EXPECT_NE(image.pixelColor(2 * a1.right() - 1, 2 * a1.center().y()), grid);
}

} // namespace
} // namespace tabulora::testing
