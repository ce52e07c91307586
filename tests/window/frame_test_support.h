#pragma once
// A shown spreadsheet frame for the tests of its toolbars and formula bar,
// with helpers that read cells and styles straight from the book.

#include "editing/history.h"
#include "gui_support/settings_sandbox.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "styles/style_cache.h"
#include "view/grid_view.h"
#include "window/excel_frame.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace tabulora::testing {

class FrameTest : public ::testing::Test {
protected:
  FrameTest() {
    frame.resize(1100, 600);
    frame.show();
    frame.activateWindow();
  }
  void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame)); }

  TcxSpreadSheetBook& Book() const { return frame.Book(); }
  TcxSSBookSheet& Sheet() const { return Book().ActiveSheet(); }
  TcxSSDataStorage& Storage() const { return Sheet().DataStorage(); }
  TcxCustomHistory& History() const { return dynamic_cast<TcxCustomHistory&>(Book().History()); }
  std::int32_t UndoCount() const { return History().UndoActions().ChildCount(); }

  // Selects through the sheet, as the grid does; the frame follows.
  void Select(const TRect& rect) const {
    Sheet().SetSelectionRect(rect);
    Settle();
  }
  // Typed into a cell as a user of the grid would.
  void Put(std::int32_t col, std::int32_t row, const std::u16string& text) const {
    Sheet().GetCellObject(col, row)->SetText(text);
    Settle();
  }
  std::u16string Edit(std::int32_t col, std::int32_t row) const { return Storage().GetCellEditText(col, row); }
  std::u16string Shown(std::int32_t col, std::int32_t row) const {
    return Storage().GetCellValueDisplayText(col, row);
  }
  TcxSSCellRec Record(std::int32_t col, std::int32_t row) const {
    TcxSSCellRec rec;
    Storage().GetCellRec(col, row, rec);
    return rec;
  }
  const TcxSSCellStyleRec& StyleOf(std::int32_t col, std::int32_t row) const {
    const TcxSSCellRec rec = Record(col, row);
    return rec.StylePtr ? *rec.StylePtr : *Book().StyleCache().DefaultStyleRec();
  }
  const TcxSSFontRec& FontOf(std::int32_t col, std::int32_t row) const { return *StyleOf(col, row).FontPtr; }

  // Lets queued work (the refresh after a recorded step or a page change) run.
  static void Settle() { QApplication::processEvents(); }

  TSettingsSandbox settings;
  mutable TExcelFrame frame;
};

} // namespace tabulora::testing
