#pragma once
// The sheet tabs under the grid: one tab for every visible page of the book,
// in page order, the active page's tab current. A click on a tab activates
// its page through the book (which may refuse). Tabs scroll with arrow
// buttons when they do not fit.

#include <QTabBar>

#include <cstdint>
#include <vector>

namespace tabulora {

class TcxCustomSpreadSheetBook;

class TcxSSSheetTabBar : public QTabBar {
  Q_OBJECT

public:
  explicit TcxSSSheetTabBar(TcxCustomSpreadSheetBook& book, QWidget* parent = nullptr);

  // Shows the book's visible pages and marks the active one; tabs that are
  // already right are left alone.
  void Rebuild();
  // The page of a tab, -1 for none; the tab of a page, -1 when it has none.
  std::int32_t PageOfTab(int tab) const;
  int TabOfPage(std::int32_t page) const;

signals:
  // A click asked for a page; the grid activates it.
  void pageRequested(std::int32_t page);

private:
  void TabChanged(int tab);

  TcxCustomSpreadSheetBook& FBook;
  std::vector<std::int32_t> FPages;  // page of each tab
  bool FRebuilding = false;
};

} // namespace tabulora
