/*
 * Draws a 40-column bar on standard error, redrawn in place with a carriage return for each new
 * percentage the book reports through OnProgress, which the constructor hooks and the destructor
 * unhooks.
 */
#include "cli/progress_display.h"

#include "model/book.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace tabulora::cli {

namespace {
constexpr int kBarWidth = 40;
}

TProgressDisplay::TProgressDisplay(TcxCustomSpreadSheetBook& book) : FBook(book) {
  FBook.OnProgress = [this](TcxCustomSpreadSheetBook&, std::int32_t percent) { Show(percent); };
}

TProgressDisplay::~TProgressDisplay() {
  FBook.OnProgress = nullptr;
  // An unfinished bar gets its line ended.
  if (FShown >= 0) std::cerr << '\n';
}

void TProgressDisplay::Show(std::int32_t percent) {
  percent = std::clamp(percent, 0, 100);
  if (percent == FShown) return;
  FShown = percent;
  // For example 37 percent gives 37 * 40 / 100 = 14 filled columns.
  const int filled = percent * kBarWidth / 100;
  std::cerr << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] "
            << percent << '%' << std::flush;
  // The bar ends its line when the work is done, so later messages start clean.
  if (percent == 100) {
    std::cerr << '\n';
    FShown = -1;
  }
}

} // namespace tabulora::cli
