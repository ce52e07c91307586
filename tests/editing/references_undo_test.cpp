// Undo and redo of edits that touch the forms of references real workbooks
// use: references over a span of sheets. Every step taken back gives back
// the book as it was, formulas and their values included.

#include "book_state.h"

#include "editing/history.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"

#include <gtest/gtest.h>

#include <functional>

namespace tabulora::testing {
namespace {

// Each round below sets A1 to 1, 20 and 100 on pages 1 to 3 and puts the span formula on page 0.
// The expected total of 121 shows that pages 1 to 3 are Jan, Feb and Mar, and that page 0 lies
// outside the span.
class ReferencesUndo : public ::testing::Test {
public:
  ReferencesUndo() {
    Book.AddSheetPage(u"Jan");
    Book.AddSheetPage(u"Feb");
    Book.AddSheetPage(u"Mar");
  }
  void Put(int page, std::int32_t col, std::int32_t row, const std::u16string& text) {
    Book.Pages(page).GetCellObject(col, row)->SetText(text);
  }
  std::u16string Edit(int page, std::int32_t col, std::int32_t row) {
    return Book.Pages(page).DataStorage().GetCellEditText(col, row);
  }
  std::u16string Shown(int page, std::int32_t col, std::int32_t row) {
    return Book.Pages(page).DataStorage().GetCellValueDisplayText(col, row);
  }
  // A dynamic_cast to a reference throws std::bad_cast if the book's history is not a
  // TcxSpreadSheetHistory, so a mismatch fails loudly instead of yielding a null.
  TcxSpreadSheetHistory& History() { return dynamic_cast<TcxSpreadSheetHistory&>(Book.History()); }

  TcxSpreadSheetBook Book;
  TMemoryClipboard Clipboard;
  // Declared after Clipboard, so the memory clipboard exists before it is installed and is
  // destroyed after the installation ends; the cut-and-paste case goes through it.
  TScopedClipboard Installed{Clipboard};
};

TEST_F(ReferencesUndo, EditsThatTouchASpanOfSheets) {
  struct TCase {
    const char* Name;
    std::function<void(ReferencesUndo&)> Edit;
    const char16_t* ShownAfter;  // the span formula's value after the edit
  };
  // Expected totals from 1, 20 and 100: setting Feb to 50 gives 1+50+100 = 151; clearing Mar gives
  // 21; inserting a row at Jan's A1 pushes its 1 to A2, giving 120; the cut moves the formula to
  // D4, leaving A1 empty.
  const TCase cases[] = {
      {"a value inside the span", [](ReferencesUndo& t) { t.Put(2, 0, 0, u"50"); }, u"151"},
      {"a value of the span cleared",
       [](ReferencesUndo& t) { t.Book.Pages(3).ClearCells({0, 0, 0, 0}, false); }, u"21"},
      {"rows inserted on a sheet of the span",
       [](ReferencesUndo& t) { t.Book.Pages(1).InsertCells({0, 0, 0, 0}, msAllRow); }, u"120"},
      {"the span formula typed over", [](ReferencesUndo& t) { t.Put(0, 0, 0, u"=SUM(Feb:Mar!A1)"); },
       u"120"},
      {"the span formula cut and pasted",
       [](ReferencesUndo& t) {
         t.Book.Pages(0).Copy({0, 0, 0, 0}, true);
         t.Book.Pages(0).Paste({3, 3});
       },
       u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The history and every page are reset so that each case starts from the same book, whatever
    // the previous case left behind.
    History().Clear();
    for (int page = 0; page < Book.PageCount(); ++page) Book.Pages(page).ClearAll();
    Put(1, 0, 0, u"1");
    Put(2, 0, 0, u"20");
    Put(3, 0, 0, u"100");
    Put(0, 0, 0, u"=SUM(Jan:Mar!A1)");
    ASSERT_EQ(Shown(0, 0, 0), u"121");
    const TBookState before = CaptureBookState(Book);
    // The undo count is taken after the setup typing, so the undo below takes back exactly the
    // steps the edit recorded, however many there are, and leaves the setup in place.
    const std::int32_t steps = History().UndoActions().ChildCount();
    c.Edit(*this);
    EXPECT_EQ(Shown(0, 0, 0), c.ShownAfter);
    const TBookState after = CaptureBookState(Book);
    History().Undo(History().UndoActions().ChildCount() - steps);
    EXPECT_TRUE(SameBookState(CaptureBookState(Book), before));
    EXPECT_EQ(Edit(0, 0, 0), u"=SUM(Jan:Mar!A1)");
    EXPECT_EQ(Shown(0, 0, 0), u"121");
    // Redoing every pending step must rebuild the state captured right after the edit, formula
    // value included.
    History().Redo(History().RedoActions().ChildCount());
    EXPECT_TRUE(SameBookState(CaptureBookState(Book), after));
    EXPECT_EQ(Shown(0, 0, 0), c.ShownAfter);
  }
}

} // namespace
} // namespace tabulora::testing
