/*
 * Tests the spreadsheet book's page list and captions, its active page, sheet deletion and
 * exchange, update locking, the recalculation switch, cell naming, default sizes, book-wide
 * switches, copying and clearing, and engine factories. Each test builds a fresh book. Where a
 * test watches side effects, it installs a counting formulas cache, a recording view or a
 * recording history, and keeps a reference to that object before moving ownership into the book.
 * Views live on the stack and are detached with SetView(nullptr) before they go out of scope. Many
 * tests run a table of cases through the same steps.
 */
#include "model/book.h"
#include "model_test_support.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"

#include <gtest/gtest.h>

namespace tabulora {
namespace {

using testing::TCountingFormulasCache;
using testing::TRecordingView;

// Captions in page order, the form most tests compare as whole vectors.
std::vector<std::u16string> Captions(const TcxCustomSpreadSheetBook& book) {
  std::vector<std::u16string> captions;
  for (int i = 0; i < book.PageCount(); ++i) captions.push_back(book.Pages(i).Caption());
  return captions;
}

// Returns the message of an ESpreadSheetError thrown by the action, or "(no error)", so a
// comparison also fails when nothing was thrown; other exception types propagate.
std::u16string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const ESpreadSheetError& e) {
    return e.Message();
  }
  return u"(no error)";
}

TEST(Book, StartsWithOneSheetAndTheDefaults) {
  TcxSpreadSheetBook book;
  EXPECT_EQ(Captions(book), std::vector<std::u16string>{u"Sheet1"});
  EXPECT_EQ(book.ActivePage(), 0);
  EXPECT_EQ(book.DefaultColWidth(), 85);
  EXPECT_EQ(book.DefaultRowHeight(), 20);
  EXPECT_EQ(book.Precision(), 2);
  EXPECT_TRUE(book.RowsAutoHeight());
  EXPECT_TRUE(book.AutoRecalc());
  EXPECT_TRUE(book.ExcelProtectionStyle());
  EXPECT_FALSE(book.DocumentModified());
  EXPECT_FALSE(book.R1C1ReferenceStyle());
  EXPECT_EQ(book.FormatSettings().DecimalSeparator, u'.');
  EXPECT_EQ(book.Palette()[55], 0x333333u);
  EXPECT_EQ(book.Pages(0).Cols().DefaultSize(), 85);
  EXPECT_EQ(book.Pages(0).Rows().DefaultSize(), 20);
  EXPECT_TRUE(book.Pages(0).ShowGrid());
  EXPECT_FALSE(book.Pages(0).ShowFormulas());
  // An index one past the end and a negative index give the same message.
  EXPECT_EQ(ErrorText([&] { book.Pages(1); }), u"Invalid page number");
  EXPECT_EQ(ErrorText([&] { book.Pages(-1); }), u"Invalid page number");
}

TEST(Book, NewPagesAreNamedAfterTheirCount) {
  TcxSpreadSheetBook book;
  book.AddSheetPage(u"Data");
  // Without a name, the caption takes the page count the book will reach: the third page becomes
  // Sheet3 even though the second is named Data.
  book.AddSheetPage();
  EXPECT_EQ(Captions(book), (std::vector<std::u16string>{u"Sheet1", u"Data", u"Sheet3"}));
  // A given name is taken as it is, even when it repeats another.
  book.AddSheetPage(u"data");
  EXPECT_EQ(book.Pages(3).Caption(), u"data");
  // Shrinking drops pages from the end; growing again names the new pages by count, so they become
  // Sheet3 and Sheet4 rather than restoring "data".
  book.SetPageCount(2);
  EXPECT_EQ(Captions(book), (std::vector<std::u16string>{u"Sheet1", u"Data"}));
  book.SetPageCount(4);
  EXPECT_EQ(Captions(book), (std::vector<std::u16string>{u"Sheet1", u"Data", u"Sheet3", u"Sheet4"}));
  EXPECT_TRUE(book.PageVisible(3));
}

TEST(Book, ANewPageNeverRepeatsACaptionLeftByADeletion) {
  TcxSpreadSheetBook book;
  // After the middle page is deleted, two pages remain, so the count-based name Sheet3 would
  // collide with the surviving page.
  book.SetPageCount(3);
  book.DeleteSheet(1);
  book.Pages(0).SetCaption(u"sheet4");
  book.AddSheetPage();
  // "Sheet3" is there, "Sheet4" too in another case: the next free number.
  EXPECT_EQ(Captions(book), (std::vector<std::u16string>{u"sheet4", u"Sheet3", u"Sheet5"}));
}

TEST(Book, CaptionsAreUniqueIgnoringCase) {
  TcxSpreadSheetBook book;
  book.AddSheetPage(u"Data");
  TcxSSBookSheet& data = book.Pages(1);
  struct TCase {
    std::u16string Caption;
    std::u16string Error;  // empty: accepted
    std::u16string Result;
  } cases[] = {
      {u"sheet1", u"Sheet caption invalid or already exist", u"Data"},
      {u"SHEET1", u"Sheet caption invalid or already exist", u"Data"},
      {u"DATA", u"", u"DATA"},  // its own caption in another case is fine
      {u"", u"", u""},          // no other rule
      {u"Summary", u"", u"Summary"},
  };
  // The cases run in order on the same sheet, so each Result is the caption left after that case;
  // a refused caption keeps the previous one, Data.
  for (const TCase& c : cases) {
    const std::u16string error = ErrorText([&] { data.SetCaption(c.Caption); });
    EXPECT_EQ(error, c.Error.empty() ? u"(no error)" : c.Error);
    EXPECT_EQ(data.Caption(), c.Result);
  }
  // Renaming to the own caption only sets the modified flag.
  TRecordingView view;
  book.SetView(&view);
  book.SetDocumentModified(false);
  data.SetCaption(u"Summary");
  EXPECT_TRUE(book.DocumentModified());
  EXPECT_EQ(view.TabRefreshes, 0);
  // The handler may change the caption; it is not asked while the book is locked.
  book.OnChangeSheetCaption = [](TcxSSBookSheet&, std::u16string& caption) { caption += u"!"; };
  data.SetCaption(u"Totals");
  // The handler appends one "!" before the caption is stored: Totals becomes Totals!.
  EXPECT_EQ(data.Caption(), u"Totals!");
  EXPECT_GT(view.TabRefreshes, 0);
  book.BeginUpdate();
  data.SetCaption(u"Locked");
  book.EndUpdate();
  EXPECT_EQ(data.Caption(), u"Locked");
  book.SetView(nullptr);
}

TEST(Book, DeletingASheetChoosesTheNearestVisiblePage) {
  struct TCase {
    const char* Name;
    int Pages;
    std::vector<int> Hidden;
    int Active, Deleted;
    int ExpectedActive;
    std::vector<std::u16string> Remaining;
  } cases[] = {
      {"active middle of three", 3, {}, 1, 1, 0, {u"Sheet1", u"Sheet3"}},
      {"first of three", 3, {}, 0, 0, 0, {u"Sheet2", u"Sheet3"}},
      {"last of three", 3, {}, 2, 2, 1, {u"Sheet1", u"Sheet2"}},
      {"hidden page below is skipped", 4, {1}, 2, 2, 0, {u"Sheet1", u"Sheet2", u"Sheet4"}},
      {"inactive page before the active one", 3, {}, 2, 0, 0, {u"Sheet2", u"Sheet3"}},
  };
  // Each case uses a new book with a counting cache and checks that the formulas are told once,
  // with the deleted index.
  for (const TCase& c : cases) {
    TcxSpreadSheetBook book;
    auto cache = std::make_unique<TCountingFormulasCache>();
    TCountingFormulasCache& formulas = *cache;
    book.SetFormulasCache(std::move(cache));
    book.SetPageCount(c.Pages);
    book.SetActivePage(c.Active);
    for (int h : c.Hidden) book.SetPageVisible(h, false);
    // In the hidden case there are four pages, page 1 hidden and page 2 active; deleting page 2
    // skips hidden page 1 and lands on page 0.
    book.DeleteSheet(c.Deleted);
    EXPECT_EQ(Captions(book), c.Remaining) << c.Name;
    EXPECT_EQ(book.ActivePage(), c.ExpectedActive) << c.Name;
    EXPECT_EQ(formulas.DeletedSheets, std::vector<std::int32_t>{c.Deleted}) << c.Name;
  }
}

TEST(Book, DeletingRefusedOrImpossible) {
  TcxSpreadSheetBook book;
  book.DeleteSheet(0);  // the only page: nothing
  EXPECT_EQ(book.PageCount(), 1);
  book.AddSheetPage();
  book.SetPageVisible(0, false);
  // With page 0 hidden, deleting page 1 would leave no visible page, so it throws and both pages
  // stay.
  EXPECT_EQ(ErrorText([&] { book.DeleteSheet(1); }), u"Cannot delete the last sheet");
  EXPECT_EQ(book.PageCount(), 2);
  book.SetPageVisible(0, true);
  // A handler that clears canDelete vetoes silently: no exception and no change.
  book.OnDeleteSheet = [](std::int32_t, bool& canDelete) { canDelete = false; };
  book.DeleteSheet(1);
  EXPECT_EQ(book.PageCount(), 2);
  // An index past the end is ignored without an error, unlike Pages(7), which throws.
  book.DeleteSheet(7);
  EXPECT_EQ(book.PageCount(), 2);
}

TEST(Book, HiddenPagesAreNeverMadeActive) {
  struct TCase {
    int Pages;
    std::vector<int> Hidden;
    int Start, Request, Expected;
  } cases[] = {
      {3, {1, 2}, 2 - 2, 1, 0},  // forward to the last, then back to the visible page 0
      {4, {1}, 3, 1, 2},         // forward to the next visible page
      {4, {2, 3}, 0, 3, 1},      // the last page hidden: back to page 1
      {3, {}, 0, 5, 0},          // outside the page list: nothing
  };
  for (const TCase& c : cases) {
    TcxSpreadSheetBook book;
    book.SetPageCount(c.Pages);
    // The start page is set while every page is still visible.
    book.SetActivePage(c.Start);
    for (int h : c.Hidden) book.SetPageVisible(h, false);
    // A hidden target moves forward to the next visible page or, when none follows, back to the
    // nearest visible one: with pages 2 and 3 hidden, a request for 3 ends on 1.
    book.SetActivePage(c.Request);
    EXPECT_EQ(book.ActivePage(), c.Expected) << c.Request;
  }
}

TEST(Book, ActivePageChangeAsksAndClosesTheEditor) {
  TcxSpreadSheetBook book;
  book.SetPageCount(3);
  TRecordingView view;
  book.SetView(&view);
  std::vector<int> asked;
  book.OnActiveSheetChanging = [&](TcxCustomSpreadSheetBook&, std::int32_t page, bool& canSelect) {
    asked.push_back(page);
    // The handler vetoes only page 2, so the first request leaves page 0 active and the second
    // succeeds.
    canSelect = page != 2;
  };
  book.SetActivePage(2);
  EXPECT_EQ(book.ActivePage(), 0);
  book.SetActivePage(1);
  EXPECT_EQ(book.ActivePage(), 1);
  EXPECT_EQ(asked, (std::vector<int>{2, 1}));
  EXPECT_EQ(view.EditorDeactivations, 1);
  EXPECT_GT(view.TabRefreshes, 0);
  book.SetView(nullptr);
}

TEST(Book, ExchangingSheetsMovesFlagsAndTheActivePage) {
  TcxSpreadSheetBook book;
  auto cache = std::make_unique<TCountingFormulasCache>();
  TCountingFormulasCache& formulas = *cache;
  book.SetFormulasCache(std::move(cache));
  book.SetPageCount(3);
  book.SetPageVisible(2, false);
  book.SetActivePage(1);
  // Page 1 is active and page 2 is hidden; the exchange carries the hidden flag to index 1, and
  // the active page follows its sheet to index 2.
  book.ExchangeSheets(1, 2);
  EXPECT_EQ(Captions(book), (std::vector<std::u16string>{u"Sheet1", u"Sheet3", u"Sheet2"}));
  EXPECT_FALSE(book.PageVisible(1));
  EXPECT_TRUE(book.PageVisible(2));
  EXPECT_EQ(book.ActivePage(), 2);
  EXPECT_EQ(formulas.Exchanges.size(), 1u);
  book.ExchangeSheets(0, 3);  // invalid: nothing
  book.OnExchangeSheets = [](std::int32_t, std::int32_t, bool& can) { can = false; };
  // A vetoing handler leaves both the order and the cache's exchange count unchanged.
  book.ExchangeSheets(0, 1);
  EXPECT_EQ(book.Pages(0).Caption(), u"Sheet1");
  EXPECT_EQ(formulas.Exchanges.size(), 1u);
}

TEST(Book, UpdatesNestAndTheLastEndRecalculatesAndRefreshes) {
  TcxSpreadSheetBook book;
  auto cache = std::make_unique<TCountingFormulasCache>();
  TCountingFormulasCache& formulas = *cache;
  book.SetFormulasCache(std::move(cache));
  TRecordingView view;
  book.SetView(&view);
  int cellEvents = 0, resizeEvents = 0;
  book.OnCellChange = [&](TcxSSBookSheet&, std::int32_t, std::int32_t) { ++cellEvents; };
  book.OnResizeCol = [&](TcxSSBookSheet&, std::int32_t, std::int32_t&) { ++resizeEvents; };

  // Two nested locks: the first EndUpdate unwinds only one level, so recalculation, refresh and
  // invalidation wait for the second.
  book.BeginUpdate();
  book.BeginUpdate();
  TcxSSCellRec rec = testing::TextRec(book, u"x");
  book.Pages(0).DataStorage().SetCellRec(0, 0, rec);
  book.Pages(0).Cols().SetElementSize(0, 30);
  book.EndUpdate();
  // Automatic recalculation reads as off while the book is locked and is on again after the last
  // EndUpdate.
  EXPECT_FALSE(book.AutoRecalc());
  EXPECT_EQ(formulas.Recalcs, 0);
  EXPECT_EQ(view.Refreshes, 0);
  EXPECT_EQ(cellEvents, 0);    // suppressed while locked
  EXPECT_EQ(resizeEvents, 1);  // raised while locked
  EXPECT_TRUE(view.Invalidated.empty());
  book.EndUpdate();
  EXPECT_TRUE(book.AutoRecalc());
  EXPECT_EQ(formulas.Recalcs, 1);
  EXPECT_GT(view.Refreshes, 0);

  // Once the book is unlocked, one cell write raises the cell event and invalidates exactly that
  // cell: A2, given as {0, 1, 0, 1}.
  book.Pages(0).DataStorage().SetCellRec(0, 1, rec);
  EXPECT_EQ(cellEvents, 1);
  EXPECT_EQ(view.Invalidated.back(), (TRect{0, 1, 0, 1}));
  book.SetView(nullptr);
}

TEST(Book, AutoRecalcSwitchAndAfterCalculation) {
  TcxSpreadSheetBook book;
  auto cache = std::make_unique<TCountingFormulasCache>();
  TCountingFormulasCache& formulas = *cache;
  book.SetFormulasCache(std::move(cache));
  bool lockedDuringEvent = false;
  int afterCalculations = 0;
  book.OnAfterCalculation = [&](TcxCustomSpreadSheetBook& b) {
    ++afterCalculations;
    lockedDuringEvent = b.Listener().IsLocked();
  };
  book.SetAutoRecalc(false);
  book.SetAutoRecalc(false);  // once only
  // Two calls to SetAutoRecalc(false) leave the cache lock count at 1, so switching off does not
  // nest.
  EXPECT_EQ(formulas.LockCount(), 1);
  // UpdateControl does not recalculate while automatic calculation is off.
  book.UpdateControl();
  EXPECT_EQ(formulas.Recalcs, 0);
  // An explicit recalculation runs even while calculation is switched off.
  book.Recalc();
  EXPECT_EQ(formulas.Recalcs, 1);
  EXPECT_EQ(afterCalculations, 0);  // no formulas
  // With the cache reporting three formulas, switching calculation on recalculates and fires
  // OnAfterCalculation once; the listener is still locked inside the handler and unlocked
  // afterwards.
  formulas.Formulas = 3;
  book.SetAutoRecalc(true);
  EXPECT_EQ(formulas.LockCount(), 0);
  EXPECT_EQ(formulas.Recalcs, 2);
  EXPECT_EQ(afterCalculations, 1);
  EXPECT_TRUE(lockedDuringEvent);
  EXPECT_FALSE(book.Listener().IsLocked());
}

TEST(Book, CellNamesInBothReferenceStyles) {
  TcxSpreadSheetBook book;
  struct TCase {
    TRect Rect;
    bool IsText, R1C1;
    std::u16string Expected;
  } cases[] = {
      {{1, 2, 3, 4}, false, false, u"B3:D5"},
      {{1, 2, 3, 4}, true, false, u"B3 x D5"},
      {{1, 2, 3, 4}, false, true, u"R3C2:R5C4"},
      {{0, 0, 0, 0}, false, false, u"A1"},
      {{0, 0, 0, 0}, true, true, u"R1C1"},
      {{25, 9, 26, 9}, false, false, u"Z10:AA10"},
      {{701, 0, 702, 0}, false, false, u"ZZ1:AAA1"},
  };
  // The rectangle is {left column, top row, right column, bottom row}; IsText joins the corners
  // with " x " instead of ":". Columns run A..Z, then AA..ZZ, then AAA, so index 25 is Z, 26 is
  // AA, 701 is ZZ and 702 is AAA.
  for (const TCase& c : cases) {
    book.SetR1C1ReferenceStyle(c.R1C1);
    EXPECT_EQ(book.CellsNameByRef(0, c.Rect, c.IsText), c.Expected);
  }
  book.SetR1C1ReferenceStyle(false);
  // A defined name replaces only the text form, and only on its own page: page 1 still gets B3 x
  // D5.
  book.DefineName(u"Prices", 0, {1, 2, 3, 4});
  EXPECT_EQ(book.CellsNameByRef(0, {1, 2, 3, 4}, true), u"Prices");
  EXPECT_EQ(book.CellsNameByRef(0, {1, 2, 3, 4}, false), u"B3:D5");
  EXPECT_EQ(book.CellsNameByRef(1, {1, 2, 3, 4}, true), u"B3 x D5");
  // HasRectName gives the name's index, 0 here, and -1 once the name is deleted; DeleteName
  // matches PRICES regardless of case.
  EXPECT_EQ(book.HasRectName(0, {1, 2, 3, 4}), 0);
  EXPECT_TRUE(book.DeleteName(u"PRICES"));
  EXPECT_EQ(book.HasRectName(0, {1, 2, 3, 4}), -1);
  EXPECT_FALSE(book.DeleteName(u"Prices"));
  // Deletion marks the entry instead of removing it, so the list keeps one item, and a second
  // delete returns false.
  ASSERT_EQ(book.DefinedNames().size(), 1u);
  EXPECT_TRUE(book.DefinedNames()[0].IsDeleted);
}

TEST(Book, DefaultSizesReachEveryHeaderElementThatFollowsThem) {
  TcxSpreadSheetBook book;
  book.AddSheetPage();
  // A size set before the defaults change survives them: column 2 of page 1 stays 40 while the
  // other columns take 100.
  book.Pages(1).Cols().SetElementSize(2, 40);
  book.SetDefaultColWidth(100);
  book.SetDefaultRowHeight(25);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(book.Pages(i).Cols().GetElementSize(0), 100);
    EXPECT_EQ(book.Pages(i).Rows().GetElementSize(7), 25);
  }
  EXPECT_EQ(book.Pages(1).Cols().GetElementSize(2), 40);
  // A page added later starts from the new default.
  EXPECT_EQ(book.AddSheetPage().Cols().DefaultSize(), 100);
}

TEST(Book, SwitchesApplyToEverySheet) {
  TcxSpreadSheetBook book;
  book.AddSheetPage();
  book.SetShowGrid(false);
  book.SetShowFormulas(true);
  book.SetShowHeaders(false);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(book.Pages(i).ShowGrid());
    EXPECT_TRUE(book.Pages(i).ShowFormulas());
    EXPECT_FALSE(book.Pages(i).ShowHeaders());
  }
  EXPECT_FALSE(book.AddSheetPage().ShowGrid());
  // Read-only reaches the cells through the style cache: the style it returns for the empty A1
  // reports ReadOnly.
  book.SetReadOnly(true);
  auto style = book.StyleCache().GetCellStyle(&book.Pages(0).DataStorage(), 0, 0);
  EXPECT_TRUE(style->ReadOnly());
}

TEST(Book, ClearAllAndAssign) {
  TcxSpreadSheetBook source;
  source.AddSheetPage(u"Data");
  TcxSSCellRec rec = testing::TextRec(source, u"42");
  source.Pages(1).DataStorage().SetCellRec(2, 3, rec);
  source.Pages(1).Rows().SetElementSize(3, 44);
  source.Pages(1).SetShowGrid(false);
  source.SetActivePage(1);

  TcxSpreadSheetBook copy;
  // The copied cell's style pointer is the copy's own default record, not the source's.
  copy.Assign(source);
  EXPECT_EQ(Captions(copy), (std::vector<std::u16string>{u"Sheet1", u"Data"}));
  EXPECT_EQ(copy.ActivePage(), 1);
  TcxSSCellRec back;
  copy.Pages(1).DataStorage().GetCellRec(2, 3, back);
  EXPECT_EQ(back.Text, u"42");
  EXPECT_EQ(back.StylePtr, copy.StyleCache().DefaultStyleRec());
  EXPECT_EQ(copy.Pages(1).Rows().GetElementSize(3), 44);
  EXPECT_FALSE(copy.Pages(1).ShowGrid());

  auto history = std::make_unique<testing::TRecordingHistory>();
  testing::TRecordingHistory& recorder = *history;
  copy.SetHistory(std::move(history));
  // ClearAll leaves zero pages, active page 0 and one history clear; numbering restarts, so the
  // next page is Sheet1.
  copy.ClearAll();
  EXPECT_EQ(copy.PageCount(), 0);
  EXPECT_EQ(copy.ActivePage(), 0);
  EXPECT_EQ(recorder.Clears, 1);
  EXPECT_EQ(copy.AddSheetPage().Caption(), u"Sheet1");
}

TEST(Book, DroppingPagesEndsAnOpenEditFirst) {
  TcxSpreadSheetBook book;
  book.AddSheetPage();
  book.AddSheetPage();
  testing::TRecordingView view;
  book.SetView(&view);
  book.SetPageCount(4);  // growing drops nothing
  EXPECT_EQ(view.EditorDeactivations, 0);
  // Shrinking from 4 pages to 1 drops pages and ends the edit once; ClearAll drops the rest and
  // ends it again.
  book.SetPageCount(1);
  EXPECT_EQ(view.EditorDeactivations, 1);
  book.ClearAll();
  EXPECT_EQ(view.EditorDeactivations, 2);
  book.SetView(nullptr);
}

TEST(Book, HistoryNotificationsBecomeTheEvent) {
  TcxSpreadSheetBook book;
  auto history = std::make_unique<testing::TRecordingHistory>();
  testing::TRecordingHistory& recorder = *history;
  book.SetHistory(std::move(history));
  int events = 0;
  book.OnHistoryChanged = [&](TcxCustomSpreadSheetBook&) { ++events; };
  // Installing the history connected its OnChange to the book; one call outside a lock becomes one
  // OnHistoryChanged event.
  ASSERT_TRUE(recorder.OnChange);
  recorder.OnChange();
  book.BeginUpdate();
  recorder.OnChange();  // suppressed while locked
  book.EndUpdate();
  EXPECT_EQ(events, 1);
}

TEST(Book, EngineFactoriesEquipEveryNewBook) {
  int made = 0;
  // The factory pair applies to every book built while it is set, so it is reset with an empty
  // pair right after the one book is made.
  SetBookEngineFactories({[&](TcxCustomSpreadSheetBook&) {
                            ++made;
                            return std::make_unique<TCountingFormulasCache>();
                          },
                          nullptr});
  TcxSpreadSheetBook book;
  SetBookEngineFactories({});
  EXPECT_EQ(made, 1);
  EXPECT_NE(dynamic_cast<TCountingFormulasCache*>(&book.FormulasCache()), nullptr);
  // Without a history factory the book keeps its own history, which records.
  EXPECT_TRUE(book.History().AcceptsActions());
  // A book made after the reset gets no counting cache.
  TcxSpreadSheetBook plain;
  EXPECT_EQ(dynamic_cast<TCountingFormulasCache*>(&plain.FormulasCache()), nullptr);
}

} // namespace
} // namespace tabulora
