// A picture of the main window with its toolbars on a real display
// (xvfb-run), kept as build/artifacts/formatting_toolbars.png: the colour
// buttons show their bars in the palettes' colours and their faces where
// they compute them.

#include "editing/cells_style_change.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "styles/cell_style.h"
#include "support/test_support.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace tabulora::testing {
namespace {

// The shell's command -v returns nonzero when xvfb-run is not on PATH.
bool HaveXvfbRun() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// A small sheet with a heading, numbers, a sum and some formatting to look at.
void WriteSampleWorkbook(const std::filesystem::path& file) {
  // Built in memory and saved to the file the helper program opens.
  TcxSpreadSheetBook book;
  TcxSSBookSheet& sheet = book.ActiveSheet();
  const std::array<std::array<const char16_t*, 3>, 5> rows = {{{u"Item", u"Count", u"Price"},
                                                               {u"Apples", u"12", u"0.5"},
                                                               {u"Pears", u"7", u"0.75"},
                                                               {u"Plums", u"30", u"0.2"},
                                                               {u"Total", u"=SUM(B2:B4)", u""}}};
  for (std::int32_t row = 0; row < 5; ++row)
    for (std::int32_t col = 0; col < 3; ++col) sheet.GetCellObject(col, row)->SetText(rows[row][col]);
  // Rectangles are {left, top, right, bottom}: {0,0,2,0} is the heading row A1:C1, made bold,
  // centred and given a background; {0,4,1,4} below is A5:B5.
  ChangeCellsStyle(sheet, {0, 0, 2, 0}, [](TcxSSCellStyle& style, TFontStyles& fontStyles) {
    fontStyles |= FontStyleBit(fsBold);
    style.SetHorzTextAlign(haCENTER);
    style.Brush().SetBackgroundColor(5);
  });
  ChangeCellsStyle(sheet, {0, 4, 1, 4}, [](TcxSSCellStyle& style, TFontStyles& fontStyles) {
    fontStyles |= FontStyleBit(fsItalic);
    style.Font().SetFontColor(2);
  });
  book.SaveToFile(file.string());
}

// A place the helper reports: its rectangle in the picture's coordinates and the colour from its
// line.
struct TPlace {
  QRect Rect;
  QColor Color;
};

// Runs the picture helper under xvfb-run; its lines name the places painted.
std::map<std::string, TPlace> TakePicture(const std::filesystem::path& picture,
                                          const std::filesystem::path& workbook,
                                          const std::filesystem::path& folder, int& status) {
  // The XDG folders point at the temporary folder, so the helper's settings and runtime files stay
  // out of the user's; its stderr is discarded, only the place lines on stdout are read.
  const std::string command = "xvfb-run -a -s '-screen 0 1280x800x24' env QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME='" +
                              folder.string() + "' XDG_RUNTIME_DIR='" + folder.string() + "' '" +
                              TABULORA_WINDOW_SCREENSHOT + "' '" + picture.string() + "' '" +
                              workbook.string() + "' 2>/dev/null";
  // The pipe is closed by pclose when the reader is left early; it is released before the explicit
  // pclose below, so it is never closed twice.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::map<std::string, TPlace> places;
  std::array<char, 256> line{};
  while (std::fgets(line.data(), line.size(), pipe.get())) {
    std::array<char, 64> name{}, color{};
    int left = 0, top = 0, width = 0, height = 0;
    // Lines that do not give all six fields are ignored; %63s fits the 64-byte buffers, and a
    // repeated name keeps its last place.
    if (std::sscanf(line.data(), "%63s %d %d %d %d %63s", name.data(), &left, &top, &width, &height,
                    color.data()) == 6)
      places[name.data()] = {QRect(left, top, width, height), QColor(QString::fromLatin1(color.data()))};
  }
  // pclose gives the helper's wait status, which is 0 only when it exited with 0.
  status = pclose(pipe.release());
  return places;
}

TEST(WindowScreenshot, TheToolbarsShowTheirPaintedColourButtons) {
  if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is missing: no display to take the picture on";
  TTempDirectory folder;
  const std::filesystem::path workbook = folder.Path() / "sample.xls";
  WriteSampleWorkbook(workbook);
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(TABULORA_ARTIFACT_DIR)));
  const std::filesystem::path picture =
      std::filesystem::path(TABULORA_ARTIFACT_DIR) / "formatting_toolbars.png";
  // An old picture is removed so that only one made by this run can pass.
  std::filesystem::remove(picture);

  int status = -1;
  const std::map<std::string, TPlace> places = TakePicture(picture, workbook, folder.Path(), status);
  ASSERT_EQ(status, 0);
  QImage image(QString::fromStdString(picture.string()));
  ASSERT_FALSE(image.isNull()) << picture;

  for (const char* button : {"font-color", "background"}) {
    const auto bar = places.find(std::string(button) + "-bar");
    const auto face = places.find(std::string(button) + "-face");
    ASSERT_NE(bar, places.end()) << button;
    ASSERT_NE(face, places.end()) << button;
    // The bar must lie inside the picture before its pixels are sampled.
    ASSERT_TRUE(image.rect().contains(bar->second.Rect)) << button;
    // The whole bar in the palette's colour.
    for (const QPoint point : {bar->second.Rect.topLeft(), bar->second.Rect.center(), bar->second.Rect.bottomRight()})
      EXPECT_EQ(image.pixelColor(point), bar->second.Color) << button << " at " << point.x() << "," << point.y();
    // Something is drawn in the face's rectangle: the letter or the picture.
    const QRect area = face->second.Rect.intersected(image.rect());
    // The colour just above and left of the face counts as background; more than 10 pixels
    // differing from it count as something drawn.
    const QColor background = image.pixelColor(area.topLeft() - QPoint(1, 1));
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) drawn += image.pixelColor(x, y) != background;
    EXPECT_GT(drawn, 10) << button;
  }
  // The colours the helper reported for the two bars.
  EXPECT_EQ(places.at("font-color-bar").Color, QColor(255, 0, 0));
  EXPECT_EQ(places.at("background-bar").Color, QColor(255, 255, 0));
  // The letter "A" is navy.
  const QRect letter = places.at("font-color-face").Rect.intersected(image.rect());
  int navy = 0;
  for (int y = letter.top(); y <= letter.bottom(); ++y)
    for (int x = letter.left(); x <= letter.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Navy counts where blue exceeds twice red plus 40 and twice green plus 40: (0,0,128)
      // counts, (100,100,200) does not, since 200 is below 240.
      navy += pixel.blue() > 2 * pixel.red() + 40 && pixel.blue() > 2 * pixel.green() + 40;
    }
  EXPECT_GT(navy, 10);
  // The picture's path is printed for whoever looks at the test output.
  std::printf("The picture of the window: %s\n", picture.string().c_str());
}

} // namespace
} // namespace tabulora::testing
