/*
 * Keeps a QTabBar in step with the book's visible pages. Rebuild records the page index of each
 * tab in FPages. A change of current tab becomes a page request unless Rebuild itself caused it.
 */
#include "view/sheet_tab_bar.h"

#include "model/book.h"
#include "view/qt_text_support.h"

namespace tabulora {

TcxSSSheetTabBar::TcxSSSheetTabBar(TcxCustomSpreadSheetBook& book, QWidget* parent)
    : QTabBar(parent), FBook(book) {
  setShape(QTabBar::RoundedSouth);
  setUsesScrollButtons(true);
  setExpanding(false);
  setElideMode(Qt::ElideNone);
  setDrawBase(false);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QTabBar::currentChanged, this, &TcxSSSheetTabBar::TabChanged);
  // Connected before the first Rebuild, whose changes the FRebuilding flag keeps from becoming
  // requests.
  Rebuild();
}

void TcxSSSheetTabBar::Rebuild() {
  std::vector<std::int32_t> pages;
  QStringList captions;
  for (std::int32_t page = 0; page < FBook.PageCount(); ++page) {
    if (!FBook.PageVisible(page)) continue;
    pages.push_back(page);
    captions << ToQString(FBook.Pages(page).Caption());
  }
  // Removing, adding and selecting tabs emit currentChanged; the flag stops TabChanged from
  // treating those as clicks.
  FRebuilding = true;
  // Tabs are recreated only when the visible pages or their order change; otherwise only changed
  // captions are reset.
  if (pages != FPages) {
    while (count() > 0) removeTab(count() - 1);
    for (const QString& caption : captions) addTab(caption);
    FPages = pages;
  } else {
    for (int tab = 0; tab < count(); ++tab)
      if (tabText(tab) != captions[tab]) setTabText(tab, captions[tab]);
  }
  // A hidden active page has no tab, so -1 leaves no tab current.
  setCurrentIndex(FBook.PageCount() > 0 ? TabOfPage(FBook.ActivePage()) : -1);
  FRebuilding = false;
}

std::int32_t TcxSSSheetTabBar::PageOfTab(int tab) const {
  return tab >= 0 && tab < static_cast<int>(FPages.size()) ? FPages[static_cast<std::size_t>(tab)] : -1;
}

int TcxSSSheetTabBar::TabOfPage(std::int32_t page) const {
  for (std::size_t tab = 0; tab < FPages.size(); ++tab)
    if (FPages[tab] == page) return static_cast<int>(tab);
  return -1;
}

void TcxSSSheetTabBar::TabChanged(int tab) {
  if (FRebuilding) return;
  const std::int32_t page = PageOfTab(tab);
  // Index -1, sent when the bar empties, maps to no page and sends nothing.
  if (page >= 0) emit pageRequested(page);
}

} // namespace tabulora
