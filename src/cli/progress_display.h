#pragma once
// The progress bar of tabulora-cli on standard error, fed by the book's
// OnProgress event while a workbook loads or saves.

#include <cstdint>

namespace tabulora {
class TcxCustomSpreadSheetBook;
}

namespace tabulora::cli {

class TProgressDisplay {
public:
  // Draws on every progress event of the book while the display lives.
  explicit TProgressDisplay(TcxCustomSpreadSheetBook& book);
  ~TProgressDisplay();
  TProgressDisplay(const TProgressDisplay&) = delete;
  TProgressDisplay& operator=(const TProgressDisplay&) = delete;

private:
  void Show(std::int32_t percent);

  TcxCustomSpreadSheetBook& FBook;
  std::int32_t FShown = -1;
};

} // namespace tabulora::cli
