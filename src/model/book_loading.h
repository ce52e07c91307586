#pragma once
// The loading interfaces of a book and its sheets: what a file reader calls
// to fill the book. One TcxSSBookLoading lives for one load; the sheet
// objects it hands out stay valid as long as it does.

#include "model/loading_interfaces.h"

#include <memory>
#include <vector>

namespace tabulora {

class TcxCustomSpreadSheetBook;
class TcxSSBookSheet;

class TcxSSSheetLoading : public IcxBookSheet {
public:
  explicit TcxSSSheetLoading(TcxSSBookSheet& sheet) : FSheet(sheet) {}

  // Size, lock state, visibility and file size, in this order.
  void SetHeaderElement(TcxSSHeaderKind kind, std::int32_t index, std::int32_t size,
                        std::int32_t originalSize, bool locked, bool visible) override;
  void SetDefaultSize(TcxSSHeaderKind kind, std::int32_t size, std::int32_t originalSize) override;
  void MergeCells(const TRect& rect, bool isMerge) override;
  void SetArrayFormula(const TRect& range, const std::u16string& text) override;
  void SetDataTable(const TRect& range, const TcxSSDataTable& table) override;
  void SetDimension(std::int32_t cols, std::int32_t rows) override;
  void SetProtected(bool value) override;
  // The selection goes to the storage as it stands (no move off hidden cells).
  void SetViewOptions(const TRect& selection, bool showFormulas, bool showGrid, bool showHeaders,
                      bool unused) override;
  std::unique_ptr<IcxSpreadSheetCell> GetCell(std::int32_t col, std::int32_t row) override;
  // While the book reads a file, a cell that holds nothing yet is stored
  // directly: the style a cell format gives a default cell is worked out once
  // per style key (by the first such cell, through the cell objects) and
  // reused with the same references counted; texts the typing rules would
  // turn into dates, currency amounts or percentages, and every other case,
  // take the cell objects.
  void LoadCell(std::int32_t col, std::int32_t row, const TcxSSCellStyleRec* style,
                std::int32_t styleKey, TcxLoadedText kind, const std::u16string& text) override;

private:
  // The style a key made of a default cell, or null; forgotten when the
  // style cache frees a record or changes its default record.
  TcxSSCellStyleRec*& RememberedStyle(std::int32_t styleKey);

  TcxSSBookSheet& FSheet;
  std::vector<TcxSSCellStyleRec*> FKeyStyles;  // by style key
  std::uint64_t FStyleGeneration = 0;
};

class TcxSSBookLoading : public IcxSpreadSheetBook {
public:
  explicit TcxSSBookLoading(TcxCustomSpreadSheetBook& book) : FBook(book) {}

  IcxBookSheet* AddSheet(const std::u16string& name, bool isMacroSheet) override;
  void BeginUpdate() override;
  void DefineNames(const std::vector<TcxSSDefinedNameInfo>& names) override;
  void SetExternalBooks(std::vector<TcxSSExternalBook> books) override;
  void EndUpdate() override;
  IcxBookSheet* GetSheet(std::int32_t page) override;
  std::int32_t PageCount() const override;
  void SetProtected(bool value) override;
  void SetDefaultStyle(const TcxSSCellStyleRec& rec) override;
  void SetPalette(const TcxPaletteColors& colors) override;
  void SetPageVisible(std::int32_t page, bool visible) override;
  // The reader has moved date-formatted serials onto the 1900 system already:
  // the book keeps 1900 dates and is saved with them, so nothing is kept here.
  void SetDate1904(bool value) override;

private:
  TcxCustomSpreadSheetBook& FBook;
  std::vector<std::unique_ptr<TcxSSSheetLoading>> FSheets;  // by page, made on demand
};

} // namespace tabulora
