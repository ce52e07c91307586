// The per-user settings store: lists, rectangles, booleans and the window placement.

#include "gui_support/settings_sandbox.h"
#include "shell/form_placement.h"
#include "shell/registry.h"

#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

namespace tabulora {
namespace {

// Four comma-separated fields are read between one-character brackets of any of the shown kinds,
// and spaces are allowed. A missing or non-numeric field keeps the default's value, and the fourth
// field takes all remaining text: in "[1,2,3,4,5]" it is "4,5", not a number, so height 4 comes
// from the default. A field is cut to ten characters, so "12345678901" reads as 1234567890.
TEST(RegistryTest, RectanglesReadFieldByFieldWithTheDefaultForWhatIsMissing) {
  const QRect defaultRect(1, 2, 3, 4);
  struct TCase {
    const char* Text;
    QRect Expected;
  };
  const TCase cases[] = {
      {"[10,20,300,400]", QRect(10, 20, 300, 400)},
      {"[10,20,300]", QRect(10, 20, 300, 4)},
      {"{5, 6, 700, 500}", QRect(5, 6, 700, 500)},
      {"(7,8,9,10)", QRect(7, 8, 9, 10)},
      {"[x,20,,40]", QRect(1, 20, 3, 40)},
      {"[1,2,3,4,5]", QRect(1, 2, 3, 4)},  // the fourth field is all the rest
      {"[12345678901,2,3,4]", QRect(1234567890, 2, 3, 4)},  // cut to ten characters
      {"[-5,-6,100,200]", QRect(-5, -6, 100, 200)},
      {"", QRect(1, 2, 3, 4)},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ParseRectText(QString::fromLatin1(c.Text), defaultRect), c.Expected) << c.Text;
  }
  EXPECT_EQ(RectText(QRect(10, 20, 300, 400)), "[10,20,300,400]");
}

// Backslash key paths become slash-separated groups in QSettings for organisation Quillmark and
// application Tabulora, and a true bool is stored as the integer 1.
TEST(RegistryTest, ValuesLiveUnderTheirKeyPaths) {
  testing::TSettingsSandbox sandbox;
  {
    TxRegistry registry;
    // Opening without create fails while the key does not yet exist.
    EXPECT_FALSE(registry.OpenKey("Quillmark\\Tabulora\\MainForm", false));
    ASSERT_TRUE(registry.OpenKey("Quillmark\\Tabulora\\MainForm", true));
    registry.WriteRect("Rect", QRect(10, 20, 300, 400));
    registry.WriteBool("Maximize", true);
  }
  QSettings raw(QStringLiteral("Quillmark"), QStringLiteral("Tabulora"));
  EXPECT_EQ(raw.value("Quillmark/Tabulora/MainForm/Rect").toString(), "[10,20,300,400]");
  EXPECT_EQ(raw.value("Quillmark/Tabulora/MainForm/Maximize").toInt(), 1);

  TxRegistry registry;
  EXPECT_TRUE(registry.KeyExists("Quillmark\\Tabulora\\MainForm"));
  ASSERT_TRUE(registry.OpenKey("Quillmark\\Tabulora\\MainForm", false));
  EXPECT_EQ(registry.ReadRect("Rect", QRect()), QRect(10, 20, 300, 400));
  EXPECT_TRUE(registry.ReadBool("Maximize", false));
  EXPECT_FALSE(registry.ReadBool("Missing", false));
  EXPECT_TRUE(registry.ReadBool("Missing", true));
}

// A list is stored as items numbered 0, 1, 2 and so on. Writing with a limit of 3 keeps only the
// first three items and removes the old item 3.
TEST(RegistryTest, ListsAreNumberedFromZeroAndRewrittenWhole) {
  testing::TSettingsSandbox sandbox;
  TxRegistry registry;
  // A trailing backslash opens the same key as the path without one, as the later read without it
  // shows.
  registry.OpenKey("Software\\Quillmark\\Tabulora\\", true);
  EXPECT_TRUE(registry.ReadList("MruList").isEmpty());
  registry.WriteList("MruList", {"a", "b", "c", "d", "e"});
  EXPECT_EQ(registry.ReadList("MruList"), QStringList({"a", "b", "c", "d", "e"}));
  registry.WriteList("MruList", {"v", "w", "x", "y", "z"}, 3);
  EXPECT_EQ(registry.ReadList("MruList"), QStringList({"v", "w", "x"}));
  QSettings raw(QStringLiteral("Quillmark"), QStringLiteral("Tabulora"));
  EXPECT_FALSE(raw.contains("Software/Quillmark/Tabulora/MruList/3"));
  // Reading stops at the first missing number.
  raw.setValue("Software/Quillmark/Tabulora/MruList/4", "after a gap");
  // sync writes the raw value out so a new registry object sees item 4 after the gap at 3.
  raw.sync();
  TxRegistry again;
  again.OpenKey("Software\\Quillmark\\Tabulora", true);
  EXPECT_EQ(again.ReadList("MruList"), QStringList({"v", "w", "x"}));
}

// The widget is named "MainForm", and its placement is saved under that name below the given key
// path.
class FormPlacementTest : public ::testing::Test {
protected:
  FormPlacementTest() { form.setObjectName("MainForm"); }
  QSize Screen() const { return form.screen()->geometry().size(); }

  testing::TSettingsSandbox sandbox;
  QWidget form;
};

TEST_F(FormPlacementTest, WithoutAStoredPlacementTheDefaultIsUsed) {
  RestoreFormPlacement(form, QRect(100, 100, 5000, 300), "Quillmark\\Tabulora", false);
  // The default rectangle is applied as given, even 5000 wide.
  EXPECT_EQ(form.geometry(), QRect(100, 100, 5000, 300));  // the default is not limited
  EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
}

TEST_F(FormPlacementTest, AStoredPlacementComesBackWithItsSizeLimitedToTheScreen) {
  form.setGeometry(40, 50, 320, 240);
  SaveFormPlacement(form, "Quillmark\\Tabulora");
  QWidget restored;
  restored.setObjectName("MainForm");
  RestoreFormPlacement(restored, QRect(100, 100, 200, 200), "Quillmark\\Tabulora", false);
  EXPECT_EQ(restored.geometry(), QRect(40, 50, 320, 240));

  TxRegistry registry;
  registry.OpenKey("Quillmark\\Tabulora\\MainForm", true);
  // A stored width 500 pixels beyond the screen is cut to the screen width while position and
  // height stay. The stored Maximize flag brings back the maximized state.
  registry.WriteString("Rect", QStringLiteral("[10,20,%1,%2]").arg(Screen().width() + 500).arg(200));
  registry.WriteBool("Maximize", true);
  QWidget large;
  large.setObjectName("MainForm");
  RestoreFormPlacement(large, QRect(100, 100, 200, 200), "Quillmark\\Tabulora", false);
  EXPECT_EQ(large.geometry(), QRect(10, 20, Screen().width(), 200));
  EXPECT_TRUE(large.windowState() & Qt::WindowMaximized);
}

// Saving while maximized sets Maximize but keeps the earlier normal rectangle instead of the
// maximized geometry 0,0,600,500.
TEST_F(FormPlacementTest, AMaximizedWindowKeepsTheNormalRectangleSavedBefore) {
  form.setGeometry(40, 50, 320, 240);
  SaveFormPlacement(form, "Quillmark\\Tabulora");
  form.setGeometry(0, 0, 600, 500);
  form.setWindowState(Qt::WindowMaximized);
  SaveFormPlacement(form, "Quillmark\\Tabulora");
  TxRegistry registry;
  registry.OpenKey("Quillmark\\Tabulora\\MainForm", false);
  EXPECT_EQ(registry.ReadString("Rect"), "[40,50,320,240]");
  EXPECT_TRUE(registry.ReadBool("Maximize", false));
}

} // namespace
} // namespace tabulora
