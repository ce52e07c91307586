// Paints the program's bundled icons into resources/icons/ as PNG files, at
// the sizes the program loads (16, 24, 32 and 48 pixels) and, for the program
// icon, the sizes the desktop's icon theme installs. The pictures are drawn
// on a 24 x 24 grid and scaled. Run after changing a picture:
//   cmake --build build --target tabulora_paint_icons
//   QT_QPA_PLATFORM=offscreen build/tabulora_paint_icons resources/icons

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Colours shared by all the pictures.
const QColor kInk(0x33, 0x3b, 0x45);
const QColor kPaper(0xfd, 0xfd, 0xfd);
const QColor kPaperEdge(0x8a, 0x94, 0x9e);
const QColor kBlue(0x2f, 0x6f, 0xc0);
const QColor kGreen(0x2e, 0x8b, 0x4a);
const QColor kRed(0xcc, 0x33, 0x2b);
const QColor kYellow(0xf2, 0xc1, 0x4e);
const QColor kFolder(0xe0, 0xa9, 0x3b);

// Every stroke in the pictures goes through this helper, so every line has round ends and round
// corners.
QPen Pen(const QColor& color, double width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner inside the rectangle.
void Page(QPainter& p, const QRectF& r) {
  // The fold is 30% of the width; a page 15 units wide loses a 4.5-unit triangle at its top-right
  // corner, which the path skips diagonally.
  const double fold = r.width() * 0.3;
  QPainterPath path;
  path.moveTo(r.topLeft());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.bottomRight());
  path.lineTo(r.bottomLeft());
  path.closeSubpath();
  p.setPen(Pen(kPaperEdge, 1));
  p.setBrush(kPaper);
  p.drawPath(path);
  // Helpers that set a brush clear it before returning, so later drawing on the same painter is
  // not filled by accident. The polyline then draws the crease of the fold.
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({QPointF(r.right() - fold, r.top()),
                            QPointF(r.right() - fold, r.top() + fold),
                            QPointF(r.right(), r.top() + fold)}));
}

// Lines of text on a page.
void TextLines(QPainter& p, double left, double right, double top, int count) {
  // Lines are 3 units apart; count 2 at top 17.5 draws them at 17.5 and 20.5.
  p.setPen(Pen(QColor(0xa8, 0xb2, 0xbc), 1));
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(left, top + i * 3), QPointF(right, top + i * 3));
}

// The head is built from the line pointing back from the tip to the start. Two 4-unit sides are
// turned 35 degrees either way from it, and the tip and their ends form a filled triangle. For an
// arrow from (3,12) to (10,12), the back line has angle 180, so its sides lie at 215 and 145
// degrees.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& color, double width = 2) {
  p.setPen(Pen(color, width));
  p.drawLine(from, to);
  QLineF line(to, from);
  const double head = 4;
  QLineF a = line;
  a.setLength(head);
  a.setAngle(line.angle() + 35);
  QLineF b = line;
  b.setLength(head);
  b.setAngle(line.angle() - 35);
  p.setBrush(color);
  p.drawPolygon(QPolygonF({to, a.p2(), b.p2()}));
  p.setBrush(Qt::NoBrush);
}

void Cross(QPainter& p, const QRectF& r, const QColor& color, double width) {
  p.setPen(Pen(color, width));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

// A small grid of cells.
void Cells(QPainter& p, const QRectF& r, int cols, int rows) {
  // Outer box first, then inner dividers at equal fractions of the box.
  p.setPen(Pen(kPaperEdge, 1));
  p.setBrush(kPaper);
  p.drawRect(r);
  for (int c = 1; c < cols; ++c) {
    // For example, the merge icon's box starts at 1 and is 22 wide, so with 2 columns the single
    // divider sits at x = 12.
    const double x = r.left() + r.width() * c / cols;
    p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
  }
  for (int row = 1; row < rows; ++row) {
    const double y = r.top() + r.height() * row / rows;
    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
  p.setBrush(Qt::NoBrush);
}

void Letter(QPainter& p, const QString& text, bool bold, bool italic, const QRectF& r,
            const QString& family = QStringLiteral("DejaVu Serif")) {
  // The font's pixel size is the rectangle height truncated: 20 for the bold and italic letters,
  // 11 for each sort letter. The family defaults to serif, and the sort icon passes sans.
  QFont font(family);
  font.setPixelSize(static_cast<int>(r.height()));
  font.setBold(bold);
  font.setItalic(italic);
  p.setFont(font);
  p.setPen(kInk);
  p.drawText(r, Qt::AlignCenter, text);
}

// The darker back panel with its tab is drawn first. The lighter, slanted front flap is drawn over
// its lower half, so swapping the order would hide the flap.
void Folder(QPainter& p) {
  p.setPen(Pen(kFolder.darker(140), 1));
  p.setBrush(kFolder.darker(110));
  p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(9, 6), QPointF(11, 8), QPointF(20, 8),
                           QPointF(20, 19), QPointF(2, 19)}));
  p.setBrush(kFolder);
  p.drawPolygon(QPolygonF({QPointF(2, 19), QPointF(5, 11), QPointF(23, 11), QPointF(20, 19)}));
  p.setBrush(Qt::NoBrush);
}

void CurvedArrow(QPainter& p, bool toLeft) {
  // Redo is the undo picture mirrored: translating by 24 and scaling x by -1 maps x to 24 - x on
  // the grid. The mirror stays on the painter for anything drawn after it.
  if (!toLeft) {
    p.translate(24, 0);
    p.scale(-1, 1);
  }
  QPainterPath path;
  path.moveTo(6, 10);
  path.cubicTo(QPointF(10, 4), QPointF(20, 5), QPointF(20, 13));
  path.cubicTo(QPointF(20, 17), QPointF(17, 20), QPointF(13, 20));
  p.setPen(Pen(kBlue, 2.5));
  p.drawPath(path);
  p.setBrush(kBlue);
  p.setPen(Pen(kBlue, 1));
  // Filled triangle at the open end of the curve, forming the arrow head.
  p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(10, 12), QPointF(3, 13)}));
  p.setBrush(Qt::NoBrush);
}

void AlignLines(QPainter& p, Qt::Alignment alignment) {
  p.setPen(Pen(kInk, 2));
  // Five line lengths. Left-aligned lines start at 4, centred ones are centred on 12, and
  // right-aligned ones end at 20; a length of 11 therefore starts at 4, 6.5 or 9. Lines are 4
  // units apart, from y 4 to 20.
  const double widths[] = {16, 11, 16, 9, 14};
  for (int i = 0; i < 5; ++i) {
    const double w = widths[i];
    double left = 4;
    if (alignment == Qt::AlignHCenter) left = 12 - w / 2;
    if (alignment == Qt::AlignRight) left = 20 - w;
    p.drawLine(QPointF(left, 4 + i * 4), QPointF(left + w, 4 + i * 4));
  }
}

void SortIcon(QPainter& p, bool ascending) {
  // A over Z for ascending and Z over A for descending, beside the same downward arrow.
  Letter(p, ascending ? QStringLiteral("A") : QStringLiteral("Z"), true, false, QRectF(1, 1, 11, 11),
         QStringLiteral("DejaVu Sans"));
  Letter(p, ascending ? QStringLiteral("Z") : QStringLiteral("A"), true, false, QRectF(1, 12, 11, 11),
         QStringLiteral("DejaVu Sans"));
  Arrow(p, QPointF(17, 3), QPointF(17, 21), kBlue);
}

void ProgramIcon(QPainter& p) {
  // A green sheet with a header row and a grid, the corner of a folder tab behind it.
  p.setPen(Pen(kFolder.darker(130), 1));
  // The tab is drawn before the green body so the body covers all of it but the part above y = 4.
  p.setBrush(kFolder);
  p.drawRoundedRect(QRectF(1, 2, 10, 6), 1.5, 1.5);
  p.setPen(Pen(kGreen.darker(140), 1));
  p.setBrush(kGreen);
  p.drawRoundedRect(QRectF(1, 4, 22, 19), 2.5, 2.5);
  p.setBrush(kPaper);
  p.setPen(Qt::NoPen);
  // White inset from 3.5 to 20.5 across and 9 to 20.5 down. The two verticals and two horizontals
  // below divide it into three columns of about 5.5 to 6 units and three rows of about 3.8 units.
  p.drawRect(QRectF(3.5, 9, 17, 11.5));
  p.setPen(Pen(kGreen, 1));
  for (double x : {9.0, 14.5}) p.drawLine(QPointF(x, 9), QPointF(x, 20.5));
  for (double y : {12.8, 16.6}) p.drawLine(QPointF(3.5, y), QPointF(20.5, y));
  p.setBrush(Qt::NoBrush);
}

// Name is the file name stem. Paint draws in 24-unit coordinates on a painter that WriteIcon has
// already scaled.
struct TIcon {
  const char* Name;
  std::function<void(QPainter&)> Paint;
};

// Icons are written in this order, each as <name>-<size>.png.
std::vector<TIcon> Icons() {
  return {
      {"new", [](QPainter& p) {
         Page(p, QRectF(4, 2, 15, 20));
         p.setPen(Pen(kYellow.darker(130), 1));
         p.setBrush(kYellow);
         QPolygonF star;
         // Ten points around (18,6), 36 degrees apart, starting straight up at 90 degrees. Even
         // points lie 5.5 out and odd points 2.2 out, so i=0 is the top tip at (18, 0.5).
         for (int i = 0; i < 10; ++i) {
           QLineF ray(QPointF(18, 6), QPointF(18, 0));
           ray.setLength(i % 2 ? 2.2 : 5.5);
           ray.setAngle(90 + i * 36);
           star << ray.p2();
         }
         p.drawPolygon(star);
       }},
      {"open", [](QPainter& p) { Folder(p); }},
      {"save", [](QPainter& p) {
         p.setPen(Pen(kBlue.darker(150), 1));
         p.setBrush(kBlue);
         p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(18, 3), QPointF(21, 6), QPointF(21, 21),
                                  QPointF(3, 21)}));
         p.setBrush(kPaper);
         p.drawRect(QRectF(6, 3, 11, 7));
         p.setBrush(QColor(0xd8, 0xe2, 0xee));
         p.drawRect(QRectF(6, 13, 12, 8));
         p.setBrush(kBlue.darker(150));
         p.drawRect(QRectF(13, 4.5, 2.5, 4));
       }},
      {"print", [](QPainter& p) {
         Page(p, QRectF(7, 2, 10, 9));
         p.setPen(Pen(kInk, 1));
         p.setBrush(QColor(0x9a, 0xa4, 0xae));
         p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
         p.setBrush(kPaper);
         p.drawRect(QRectF(6, 15, 12, 7));
         TextLines(p, 8, 16, 17.5, 2);
         p.setPen(Pen(kGreen, 1.5));
         // A green dot on the printer body.
         p.drawPoint(QPointF(19, 12));
       }},
      {"preview", [](QPainter& p) {
         Page(p, QRectF(3, 2, 14, 19));
         TextLines(p, 5, 12, 7, 4);
         p.setPen(Pen(kInk, 2));
         // With an alpha of 200, the page lines under the lens show through, tinted.
         p.setBrush(QColor(0xcf, 0xe4, 0xf7, 200));
         p.drawEllipse(QPointF(15, 14), 4.5, 4.5);
         p.setPen(Pen(kInk, 3));
         p.drawLine(QPointF(18.3, 17.3), QPointF(22, 21));
       }},
      {"cut", [](QPainter& p) {
         p.setPen(Pen(kInk, 1.8));
         p.drawLine(QPointF(7, 2), QPointF(15, 15));
         p.drawLine(QPointF(17, 2), QPointF(9, 15));
         p.setPen(Pen(kRed, 2));
         p.drawEllipse(QPointF(7, 18), 3.5, 3.5);
         p.drawEllipse(QPointF(17, 18), 3.5, 3.5);
       }},
      {"copy", [](QPainter& p) {
         Page(p, QRectF(3, 2, 12, 15));
         Page(p, QRectF(9, 7, 12, 15));
         TextLines(p, 11, 18, 13, 3);
       }},
      {"paste", [](QPainter& p) {
         p.setPen(Pen(QColor(0x7a, 0x55, 0x2e), 1));
         p.setBrush(QColor(0xb9, 0x85, 0x4c));
         p.drawRoundedRect(QRectF(3, 4, 14, 18), 1.5, 1.5);
         p.setBrush(QColor(0x9a, 0xa4, 0xae));
         p.drawRoundedRect(QRectF(7, 2, 6, 4), 1, 1);
         Page(p, QRectF(10, 9, 11, 13));
         TextLines(p, 12, 18, 15, 2);
       }},
      {"delete", [](QPainter& p) {
         Cells(p, QRectF(2, 4, 18, 15), 3, 3);
         Cross(p, QRectF(12, 12, 9, 9), kRed, 2.5);
       }},
      {"undo", [](QPainter& p) { CurvedArrow(p, true); }},
      {"redo", [](QPainter& p) { CurvedArrow(p, false); }},
      {"autosum", [](QPainter& p) {
         p.setPen(Pen(kInk, 2.2));
         p.drawPolyline(QPolygonF({QPointF(18, 6), QPointF(18, 3), QPointF(5, 3), QPointF(12, 12),
                                   QPointF(5, 21), QPointF(18, 21), QPointF(18, 18)}));
       }},
      {"sort-ascending", [](QPainter& p) { SortIcon(p, true); }},
      {"sort-descending", [](QPainter& p) { SortIcon(p, false); }},
      {"bold", [](QPainter& p) { Letter(p, QStringLiteral("B"), true, false, QRectF(2, 2, 20, 20)); }},
      {"italic", [](QPainter& p) { Letter(p, QStringLiteral("I"), false, true, QRectF(2, 2, 20, 20)); }},
      {"underline", [](QPainter& p) {
         Letter(p, QStringLiteral("U"), false, false, QRectF(2, 0, 20, 19));
         p.setPen(Pen(kInk, 2));
         p.drawLine(QPointF(6, 21.5), QPointF(18, 21.5));
       }},
      {"strikeout", [](QPainter& p) {
         Letter(p, QStringLiteral("S"), false, false, QRectF(2, 2, 20, 20));
         p.setPen(Pen(kRed, 2));
         p.drawLine(QPointF(4, 12.5), QPointF(20, 12.5));
       }},
      {"align-left", [](QPainter& p) { AlignLines(p, Qt::AlignLeft); }},
      {"align-center", [](QPainter& p) { AlignLines(p, Qt::AlignHCenter); }},
      {"align-right", [](QPainter& p) { AlignLines(p, Qt::AlignRight); }},
      {"merge", [](QPainter& p) {
         Cells(p, QRectF(1, 5, 22, 14), 2, 1);
         Arrow(p, QPointF(3, 12), QPointF(10, 12), kBlue);
         Arrow(p, QPointF(21, 12), QPointF(14, 12), kBlue);
       }},
      {"split", [](QPainter& p) {
         Cells(p, QRectF(1, 5, 22, 14), 2, 1);
         Arrow(p, QPointF(10, 12), QPointF(3, 12), kBlue);
         Arrow(p, QPointF(14, 12), QPointF(21, 12), kBlue);
       }},
      {"fill", [](QPainter& p) {
         // The bucket is drawn rotated about (11,12). resetTransform drops the rotation and also
         // WriteIcon's size scaling, so the next line reapplies the same factor, device size
         // divided by 24, before the drop is drawn in grid units.
         p.translate(11, 12);
         p.rotate(-35);
         p.setPen(Pen(kInk, 1.3));
         p.setBrush(kPaper);
         p.drawRect(QRectF(-6, -5, 11, 12));
         p.resetTransform();
         p.scale(p.device()->width() / 24.0, p.device()->height() / 24.0);
         p.setPen(Pen(kBlue.darker(120), 1));
         p.setBrush(kBlue);
         QPainterPath drop;
         drop.moveTo(19, 9);
         drop.cubicTo(QPointF(22, 14), QPointF(22, 17), QPointF(19, 17));
         drop.cubicTo(QPointF(16, 17), QPointF(16, 14), QPointF(19, 9));
         p.drawPath(drop);
       }},
      {"ok", [](QPainter& p) {
         p.setPen(Pen(kGreen, 3.2));
         // Check mark: a short stroke down to (9.5,18), then a long one up.
         p.drawPolyline(QPolygonF({QPointF(4, 12.5), QPointF(9.5, 18), QPointF(20, 6)}));
       }},
      {"cancel", [](QPainter& p) { Cross(p, QRectF(5, 5, 14, 14), kRed, 3.2); }},
      {"file-copy", [](QPainter& p) {
         Page(p, QRectF(2, 2, 12, 15));
         Page(p, QRectF(8, 7, 12, 15));
         p.setPen(Pen(kGreen, 2.5));
         p.drawLine(QPointF(19, 14), QPointF(19, 22));
         p.drawLine(QPointF(15, 18), QPointF(23, 18));
       }},
      {"file-move", [](QPainter& p) {
         Page(p, QRectF(2, 2, 12, 16));
         Arrow(p, QPointF(8, 17), QPointF(21, 17), kBlue, 2.5);
       }},
      {"file-delete", [](QPainter& p) {
         p.setPen(Pen(kInk, 1.2));
         p.setBrush(QColor(0xc4, 0xcb, 0xd2));
         p.drawPolygon(QPolygonF({QPointF(6, 7), QPointF(18, 7), QPointF(17, 22), QPointF(7, 22)}));
         p.drawRoundedRect(QRectF(4, 4, 16, 3), 1, 1);
         p.drawRect(QRectF(10, 2, 4, 2));
         // Three ribs on the bin body.
         for (double x : {9.5, 12.0, 14.5}) p.drawLine(QPointF(x, 10), QPointF(x, 19));
       }},
      {"tabulora", [](QPainter& p) { ProgramIcon(p); }},
  };
}

// Paints one icon at one size onto a transparent image, scaled by size / 24 so the 24-unit picture
// fills it; 48 gives a factor of 2 and 16 gives two thirds. The painter is ended before saving, so
// all painting is finished. The function returns whether the save succeeded.
bool WriteIcon(const QDir& folder, const TIcon& icon, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(size / 24.0, size / 24.0);
  icon.Paint(painter);
  painter.end();
  // For example, "save-16.png" inside the given folder.
  const QString file = folder.filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(icon.Name)).arg(size));
  return image.save(file);
}

} // namespace

int main(int argc, char** argv) {
  // The application object is created first because the icons use QFont and text drawing.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tabulora_paint_icons FOLDER\n");
    return 1;
  }
  // The folder is not created here; if it is missing, the first save fails and is reported below.
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  for (const TIcon& icon : Icons()) {
    std::vector<int> sizes = {16, 24, 32, 48};
    // Only the program icon gets the extra sizes 64, 128 and 256.
    if (QLatin1String(icon.Name) == QLatin1String("tabulora")) sizes = {16, 24, 32, 48, 64, 128, 256};
    for (const int size : sizes) {
      // The first failed write ends the program with status 1, and files already written stay.
      if (!WriteIcon(folder, icon, size)) {
        std::fprintf(stderr, "cannot write %s-%d.png\n", icon.Name, size);
        return 1;
      }
    }
  }
  return 0;
}
