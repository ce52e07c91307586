// Every icon of the program is there without a desktop icon theme.

#include "window/program_icons.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tabulora {
namespace {

TEST(ProgramIconsTest, EveryBundledIconHasPicturesAtTheToolbarSizes) {
  // Each id from 0 up to the Count entry, which is not itself an icon.
  for (int i = 0; i < static_cast<int>(TProgramIcon::Count); ++i) {
    const auto id = static_cast<TProgramIcon>(i);
    const QIcon bundled = BundledIcon(id);
    ASSERT_FALSE(bundled.isNull()) << i;
    for (const int size : {16, 24}) {
      const QImage picture = bundled.pixmap(size, size).toImage();
      ASSERT_EQ(picture.size(), QSize(size, size)) << i;
      int opaque = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) opaque += qAlpha(picture.pixel(x, y)) > 128;
      EXPECT_GE(opaque, size / 2) << "icon " << i << " is (nearly) empty at " << size;
    }
    // ProgramIcon, the icon the program uses, must not be null either.
    EXPECT_FALSE(ProgramIcon(id).isNull()) << i;
  }
}

} // namespace
} // namespace tabulora
