/*
 * Turns each border line style into a width across the line, a rank for conflicts and a dash
 * pattern, and draws it as filled rectangles on a QPainter. StrongerEdge uses the rank to pick the
 * one edge shown where two cells meet. DrawBorderLine uses the width to place the line over the
 * grid line and to stretch it along, then fills it solid or passes the dash pattern to DrawDashes.
 * Dash phases come from the absolute coordinate, so separately drawn pieces line up.
 */
#include "view/border_lines.h"

#include <QColor>
#include <QPainter>

#include <array>
#include <span>

namespace tabulora {

namespace {

// Pixels on and off along the line, repeated; empty for a solid line.
std::span<const int> DashPattern(TcxSSEdgeLineStyle AStyle) {
  // Parts alternate drawn and skipped pixels, starting with a drawn part; kDashDot, for example,
  // draws 8, skips 3, draws 2 and skips 3.
  static constexpr std::array<int, 2> kHair{1, 1};
  static constexpr std::array<int, 2> kDotted{2, 2};
  static constexpr std::array<int, 2> kDashed{4, 2};
  static constexpr std::array<int, 4> kDashDot{8, 3, 2, 3};
  static constexpr std::array<int, 6> kDashDotDot{8, 3, 2, 3, 2, 3};
  static constexpr std::array<int, 2> kMediumDashed{9, 3};
  static constexpr std::array<int, 4> kMediumDashDot{9, 3, 3, 3};
  static constexpr std::array<int, 6> kMediumDashDotDot{9, 3, 3, 3, 3, 3};
  static constexpr std::array<int, 4> kSlantedDashDot{10, 1, 4, 1};
  switch (AStyle) {
    case lsHair: return kHair;
    case lsDotted: return kDotted;
    case lsDashed: return kDashed;
    case lsDashDot: return kDashDot;
    case lsDashDotDot: return kDashDotDot;
    case lsMediumDashed: return kMediumDashed;
    case lsMediumDashDot: return kMediumDashDot;
    case lsMediumDashDotDot: return kMediumDashDotDot;
    case lsSlantedDashDot: return kSlantedDashDot;
    // Thin, medium, thick, double and any non-line style get no pattern, which DrawBorderLine
    // reads as a solid fill.
    default: return {};
  }
}

// Rank of a line where two cells' edges meet: heavier lines win.
int LineWeight(TcxSSEdgeLineStyle AStyle) {
  switch (AStyle) {
    case lsThick: return 13;
    case lsDouble: return 12;
    case lsMedium: return 11;
    case lsMediumDashed: return 10;
    case lsMediumDashDot: return 9;
    case lsMediumDashDotDot: return 8;
    case lsSlantedDashDot: return 7;
    case lsThin: return 6;
    case lsDashed: return 5;
    case lsDashDot: return 4;
    case lsDashDotDot: return 3;
    case lsDotted: return 2;
    case lsHair: return 1;
    default: return 0;
  }
}

// A rectangle spanning [alongFrom, alongTo] along the line and [acrossFrom,
// acrossFrom + width) across it.
QRect LineRect(Qt::Orientation AOrientation, int alongFrom, int alongTo, int acrossFrom, int width) {
  // The along range is inclusive, hence the +1: horizontal, along 10..12, across 5 with width 2
  // gives QRect(10, 5, 3, 2).
  return AOrientation == Qt::Horizontal
             ? QRect(alongFrom, acrossFrom, alongTo - alongFrom + 1, width)
             : QRect(acrossFrom, alongFrom, width, alongTo - alongFrom + 1);
}

void DrawDashes(QPainter& APainter, Qt::Orientation AOrientation, int alongFrom, int alongTo,
                int acrossFrom, int width, std::span<const int> pattern, const QColor& AColor) {
  int period = 0;
  for (int part : pattern) period += part;
  // Find the pattern's part at alongFrom, counting from the origin.
  int phase = ((alongFrom % period) + period) % period;
  // phase is the offset of alongFrom within the period, kept non-negative for coordinates left of
  // the origin (-3 with period 4 gives 1), and the loop finds the part holding it. For kDashDot
  // (period 16) at 21, phase 5 falls in part 0, leaving 3 pixels of that dash.
  std::size_t part = 0;
  while (phase >= pattern[part]) phase -= pattern[part++];
  int position = alongFrom;
  int remaining = pattern[part] - phase;
  while (position <= alongTo) {
    const int end = std::min(alongTo, position + remaining - 1);
    // Even parts are dashes and odd parts are gaps; a gap is skipped by advancing position only.
    if (part % 2 == 0)
      APainter.fillRect(LineRect(AOrientation, position, end, acrossFrom, width), AColor);
    position = end + 1;
    part = (part + 1) % pattern.size();
    remaining = pattern[part];
  }
}

} // namespace

bool IsBorderLine(TcxSSEdgeLineStyle AStyle) { return AStyle >= lsThin && AStyle <= lsSlantedDashDot; }

TcxSSEdgeStyleRec StrongerEdge(const TcxSSEdgeStyleRec& A, const TcxSSEdgeStyleRec& B) {
  const bool a = IsBorderLine(A.Style);
  const bool b = IsBorderLine(B.Style);
  // When neither side draws a line the result is lsDefault, so an lsNone on one side is not passed
  // on.
  if (!a && !b) return {lsDefault, kAutomaticColor};
  if (!b) return A;
  if (!a) return B;
  // Equal ranks keep A.
  return LineWeight(B.Style) > LineWeight(A.Style) ? B : A;
}

int BorderLineWidth(TcxSSEdgeLineStyle AStyle) {
  switch (AStyle) {
    case lsMedium:
    case lsMediumDashed:
    case lsMediumDashDot:
    case lsMediumDashDotDot:
    case lsSlantedDashDot: return 2;
    case lsThick:
    case lsDouble: return 3;
    default: return IsBorderLine(AStyle) ? 1 : 0;
  }
}

void DrawBorderLine(QPainter& APainter, Qt::Orientation AOrientation, int AGridLine, int AFrom,
                    int ATo, TcxSSEdgeLineStyle AStyle, const QColor& AColor) {
  const int width = BorderLineWidth(AStyle);
  if (width == 0) return;
  if (AStyle == lsDouble) {
    APainter.fillRect(LineRect(AOrientation, AFrom - 1, ATo + 1, AGridLine - 1, 1), AColor);
    APainter.fillRect(LineRect(AOrientation, AFrom - 1, ATo + 1, AGridLine + 1, 1), AColor);
    return;
  }
  // Across: the grid line and, for wider lines, the pixels after it (2) or
  // on both sides (3). Along: as far as the crossing lines of the same width reach.
  const int offset = -(width - 1) / 2;
  const int alongFrom = AFrom + offset;
  const int alongTo = ATo + offset + width - 1;
  const std::span<const int> pattern = DashPattern(AStyle);
  if (pattern.empty())
    APainter.fillRect(LineRect(AOrientation, alongFrom, alongTo, AGridLine + offset, width), AColor);
  else
    DrawDashes(APainter, AOrientation, alongFrom, alongTo, AGridLine + offset, width, pattern, AColor);
}

} // namespace tabulora
