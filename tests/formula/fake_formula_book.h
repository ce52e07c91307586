#pragma once
// A small book for the formula engine's tests: named pages with a map of
// cell records, a locale and the display options.

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "formula/formula_book.h"
#include "formula/general_number.h"
#include "platform/format_settings.h"

namespace tabulora::testing {

class TFakeFormulaBook : public IcxFormulaBook {
public:
  std::vector<std::u16string> Captions{u"Sheet1", u"Sheet2", u"My Sheet"};
  TFormatSettings Settings;
  bool Formulas = false;
  std::map<std::tuple<int, int, int>, TcxSSCellRec> Cells;

  int PageCount() const override { return static_cast<int>(Captions.size()); }
  std::u16string PageCaption(int page) const override { return Captions.at(page); }
  const TcxSSCellRec* GetCellRecPtr(int page, int col, int row) const override {
    auto it = Cells.find({page, col, row});
    return it == Cells.end() ? nullptr : &it->second;
  }
  void SetCellRec(int page, int col, int row, const TcxSSCellRec& rec) override {
    Cells[{page, col, row}] = rec;
  }
  const TFormatSettings& FormatSettings() const override { return Settings; }
  bool ShowFormulas() const override { return Formulas; }
  // Formats as "[general text]" with colour 3 so tests see that the path was taken.
  std::u16string FormatCellNumber(int, int, int, double value,
                                  std::uint16_t& color) const override {
    color = 3;
    return u"[" + FloatToGeneralText(value, Settings.DecimalSeparator) + u"]";
  }

  void SetText(int page, int col, int row, std::u16string text) {
    TcxSSCellRec rec;
    rec.Text = std::move(text);
    Cells[{page, col, row}] = rec;
  }
  const TcxSSCellRec& Cell(int page, int col, int row) const { return Cells.at({page, col, row}); }
};

} // namespace tabulora::testing
