#pragma once
// The loading interfaces of a book and its sheets: what a file reader calls
// to fill the book. One TcxSSBookLoading lives for one load; the sheet
// objects it hands out stay valid as long as it does.

#include "model/loading_interfaces.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tabulora {

class TcxCustomSpreadSheetBook;
class TcxSSBookSheet;
class TcxSSBookLoading;

class TcxSSSheetLoading : public IcxBookSheet {
public:
  TcxSSSheetLoading(TcxSSBookSheet& sheet, TcxSSBookLoading& book) : FSheet(sheet), FBook(book) {}

  // Size, lock state, visibility and file size, in this order.
  void SetHeaderElement(TcxSSHeaderKind kind, std::int32_t index, std::int32_t size,
                        std::int32_t originalSize, bool locked, bool visible) override;
  void SetDefaultSize(TcxSSHeaderKind kind, std::int32_t size, std::int32_t originalSize) override;
  // A file's merged areas never overlap and each cell of one carries the
  // merge flag. An area beyond A1:IV65536, one that meets an area read before
  // and one that would take the book's merged cells beyond
  // TcxSSBookLoading::MaxMergedCells is damage: it is left out and counted.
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

  // Whether an inclusive rectangle meets an area merged while loading.
  bool MeetsLoadedMerge(const TRect& rect) const;

  TcxSSBookSheet& FSheet;
  TcxSSBookLoading& FBook;
  std::vector<TcxSSCellStyleRec*> FKeyStyles;  // by style key
  std::uint64_t FStyleGeneration = 0;
  // The merged areas read so far, by column: first row -> last row. At most
  // 256 columns, and the rows of one column never overlap.
  std::vector<std::map<std::int32_t, std::int32_t>> FMergedRows;
};

class TcxSSBookLoading : public IcxSpreadSheetBook {
public:
  // The cells all merged areas of one file may cover together: 262,144, four
  // whole columns or A1:Z10082. Every cell of an area is stored with its
  // merge flag, so an area over a whole sheet would take about a gigabyte;
  // this bound keeps a damaged or hostile file from doing that, and real
  // books stay far below it.
  static constexpr std::int64_t MaxMergedCells = std::int64_t{1} << 18;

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

  // Merged areas of the file left out as damage (see MergeCells).
  std::uint64_t MergedAreasLeftOut() const { return FMergedAreasLeftOut; }

private:
  friend class TcxSSSheetLoading;

  TcxCustomSpreadSheetBook& FBook;
  std::int64_t FMergedCells = 0;  // covered by the areas merged so far
  std::uint64_t FMergedAreasLeftOut = 0;
  std::vector<std::unique_ptr<TcxSSSheetLoading>> FSheets;  // by page, made on demand
};

} // namespace tabulora
