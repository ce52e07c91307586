/*
 * Checks the book's event listener: which events still reach their handler while the listener is
 * locked, how refusals come back, that the lock count has a floor of zero, and that a book being
 * destroyed raises no events. Each event case runs on a fresh book, first unlocked and then inside
 * one Lock and Unlock pair, with a handler that counts its calls and refuses wherever the event
 * asks for permission.
 */
#include "model/book.h"
#include "model/cell_object.h"
#include "model/listener.h"

#include <gtest/gtest.h>

namespace tabulora {
namespace {

// Every event of the book, raised through the listener with and without the
// lock: the handler runs unless the event is one that the lock suppresses,
// and a refusing handler's answer comes back.
TEST(Listener, EachEventFollowsItsLockRule) {
  struct TCase {
    const char* Name;
    // True for events whose handler is skipped while the listener is locked.
    bool SuppressedWhileLocked;
    // Installs a handler that counts and refuses, raises the event, and
    // returns the answer (true when the event has no answer).
    std::function<bool(TcxSpreadSheetBook&, int&)> Raise;
  };
  const TCase cases[] = {
      {"OnActiveCellChanging", true,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnActiveCellChanging = [&n](TcxSSBookSheet&, const TPoint&, bool& can) { ++n; can = false; };
         return b.Listener().ActiveCellChanging(b.Pages(0), {1, 1});
       }},
      {"OnActiveSheetChanging", true,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnActiveSheetChanging = [&n](TcxCustomSpreadSheetBook&, std::int32_t, bool& can) { ++n; can = false; };
         return b.Listener().ActiveSheetChanging(0);
       }},
      {"OnCellChange", true,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnCellChange = [&n](TcxSSBookSheet&, std::int32_t, std::int32_t) { ++n; };
         b.Listener().CellChanged(b.Pages(0), 0, 0);
         return true;
       }},
      {"OnSetSelection", true,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnSetSelection = [&n](TcxCustomSpreadSheetBook&, TcxSSBookSheet&) { ++n; };
         b.Listener().SelectionChanged(b.Pages(0));
         return true;
       }},
      {"OnChangeSheetCaption", true,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnChangeSheetCaption = [&n](TcxSSBookSheet&, std::u16string&) { ++n; };
         std::u16string caption = u"x";
         b.Listener().SheetCaptionChanging(b.Pages(0), caption);
         return true;
       }},
      {"OnResizeCol", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnResizeCol = [&n](TcxSSBookSheet&, std::int32_t, std::int32_t&) { ++n; };
         std::int32_t size = 5;
         b.Listener().Resizing(b.Pages(0), htCol, 0, size);
         return true;
       }},
      {"OnResizeRow", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnResizeRow = [&n](TcxSSBookSheet&, std::int32_t, std::int32_t&) { ++n; };
         std::int32_t size = 5;
         b.Listener().Resizing(b.Pages(0), htRow, 0, size);
         return true;
       }},
      {"OnChangeColVisible", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnChangeColVisible = [&n](TcxCustomSpreadSheetBook&, TcxSSBookSheet&, std::int32_t, bool, bool) { ++n; };
         b.Listener().VisibleChanged(b.Pages(0), htCol, 0, true, false);
         return true;
       }},
      {"OnChangeRowVisible", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnChangeRowVisible = [&n](TcxCustomSpreadSheetBook&, TcxSSBookSheet&, std::int32_t, bool, bool) { ++n; };
         b.Listener().VisibleChanged(b.Pages(0), htRow, 0, true, false);
         return true;
       }},
      {"OnClearCells", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnClearCells = [&n](TcxSSBookSheet&, const TRect&, bool&, bool& can) { ++n; can = false; };
         bool useDefault = false;
         return b.Listener().ClearingCells(b.Pages(0), {}, useDefault);
       }},
      {"OnEditing", true,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnEditing = [&n](TcxSSBookSheet&, std::int32_t, std::int32_t, bool& can) { ++n; can = false; };
         return b.Listener().Editing(b.Pages(0), 0, 0);
       }},
      {"OnHistoryChanged", true,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnHistoryChanged = [&n](TcxCustomSpreadSheetBook&) { ++n; };
         b.Listener().HistoryChanged();
         return true;
       }},
      {"OnMergeCells", true,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnMergeCells = [&n](TcxSSBookSheet&, const TRect&, bool, bool& can) { ++n; can = false; };
         return b.Listener().MergingCells(b.Pages(0), {}, true);
       }},
      {"OnProgress", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnProgress = [&n](TcxCustomSpreadSheetBook&, std::int32_t) { ++n; };
         b.Listener().Progress(50);
         return true;
       }},
      {"OnAfterCalculation", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnAfterCalculation = [&n](TcxCustomSpreadSheetBook&) { ++n; };
         b.Listener().AfterCalculation();
         return true;
       }},
      {"OnDeleteSheet", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnDeleteSheet = [&n](std::int32_t, bool& can) { ++n; can = false; };
         return b.Listener().DeletingSheet(0);
       }},
      {"OnExchangeSheets", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnExchangeSheets = [&n](std::int32_t, std::int32_t, bool& can) { ++n; can = false; };
         return b.Listener().ExchangingSheets(0, 0);
       }},
      {"OnFormatCells", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnFormatCells = [&n](TcxCustomSpreadSheetBook&, TRect&, bool& can) { ++n; can = false; };
         TRect rect;
         return b.Listener().FormattingCells(rect);
       }},
      {"OnEndEdit", false,
       [](TcxSpreadSheetBook& b, int& n) {
         b.OnEndEdit = [&n](TcxSSBookSheet&) { ++n; };
         b.Listener().EndEdit(b.Pages(0));
         return true;
       }},
  };
  for (const TCase& c : cases) {
    TcxSpreadSheetBook book;
    int calls = 0;
    // The first raise is unlocked and must reach the handler exactly once.
    const bool unlockedAnswer = c.Raise(book, calls);
    EXPECT_EQ(calls, 1) << c.Name;
    book.Listener().Lock();
    // The second raise installs the handler again; the shared count shows whether it ran under the
    // lock.
    const bool lockedAnswer = c.Raise(book, calls);
    book.Listener().Unlock();
    EXPECT_EQ(calls, c.SuppressedWhileLocked ? 1 : 2) << c.Name;
    // Events with an answer report the refusal only when the handler ran.
    if (!unlockedAnswer) {
      // A suppressed event runs no handler and answers true, so the permission stands; an event
      // that still runs its handler returns the refusal, false.
      EXPECT_EQ(lockedAnswer, c.SuppressedWhileLocked) << c.Name;
    }
  }
}

TEST(Listener, ABookBeingDestroyedRaisesNoEvent) {
  int calls = 0;
  {
    TcxSpreadSheetBook book;
    // The counter lives outside the block, so a handler call during the book's destruction would
    // still land in it and be seen.
    book.OnHistoryChanged = [&calls](TcxCustomSpreadSheetBook&) { ++calls; };
    // Setting a cell's text must raise at least one history change while the book is alive.
    book.GetCellObject(0, 0)->SetText(u"1");
    ASSERT_GT(calls, 0);
    calls = 0;
  }
  EXPECT_EQ(calls, 0);
}

TEST(Listener, LockCountNeverGoesBelowZero) {
  TcxSpreadSheetBook book;
  TcxSSListener& listener = book.Listener();
  // An unlock at zero leaves the count at zero, so a later single Lock does lock.
  listener.Unlock();
  EXPECT_FALSE(listener.IsLocked());
  listener.Lock();
  listener.Lock();
  // Two locks need two unlocks before the listener reports unlocked.
  listener.Unlock();
  EXPECT_TRUE(listener.IsLocked());
  listener.Unlock();
  EXPECT_FALSE(listener.IsLocked());
  EXPECT_EQ(listener.LockCount(), 0);
}

TEST(Listener, CaptionChangeMarksTheBookEvenWhileLocked) {
  TcxSpreadSheetBook book;
  // The caption handler is suppressed under the lock, yet the book must still be marked modified.
  book.Listener().Lock();
  std::u16string caption = u"x";
  book.Listener().SheetCaptionChanging(book.Pages(0), caption);
  book.Listener().Unlock();
  EXPECT_TRUE(book.DocumentModified());
}

} // namespace
} // namespace tabulora
