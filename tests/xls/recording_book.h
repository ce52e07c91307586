#pragma once
// Test doubles for reading workbooks: a book that records everything the
// reader hands it through the loading interfaces, a formula converter that
// records its calls, and helpers to build BIFF8 records by hand.

#include "model/loading_interfaces.h"
#include "xls/biff_formula_converter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tabulora::testing {

// How a cell's value arrived.
enum class TValueKind { None, Typed, Plain, Number, Formula, SetText };

struct TRecordedCell {
  std::u16string Text;
  TValueKind Kind = TValueKind::None;
  std::optional<TcxSSCellStyleRec> Style;  // its FontPtr is not kept
  std::optional<TcxSSFontRec> Font;         // a copy of the style's font
  int Assignments = 0;
  std::optional<TcxSSCellValue> FileResult;  // the cached result handed over
};

struct THeaderEntry {
  std::int32_t Size = 0;
  std::int32_t OriginalSize = 0;
  bool Locked = false;
  bool Visible = true;
};

class TRecordingSheet : public IcxBookSheet {
public:
  explicit TRecordingSheet(std::u16string name) : Name(std::move(name)) {}

  void SetHeaderElement(TcxSSHeaderKind kind, std::int32_t index, std::int32_t size,
                        std::int32_t originalSize, bool locked, bool visible) override;
  void SetDefaultSize(TcxSSHeaderKind kind, std::int32_t size, std::int32_t originalSize) override;
  void MergeCells(const TRect& rect, bool isMerge) override;
  // Every cell of the range becomes a formula cell of that text, and the call is kept.
  void SetArrayFormula(const TRect& range, const std::u16string& text) override;
  void SetDataTable(const TRect& range, const TcxSSDataTable& table) override;
  void SetDimension(std::int32_t cols, std::int32_t rows) override;
  void SetProtected(bool value) override { Protected = value; }
  void SetViewOptions(const TRect& selection, bool showFormulas, bool showGrid, bool showHeaders,
                      bool) override;
  std::unique_ptr<IcxSpreadSheetCell> GetCell(std::int32_t col, std::int32_t row) override;

  // The recorded cell at (col, row), or null.
  const TRecordedCell* Cell(std::int32_t col, std::int32_t row) const;

  std::u16string Name;
  bool Visible = true;
  bool Protected = false;
  std::map<std::pair<std::int32_t, std::int32_t>, TRecordedCell> Cells;  // (row, col)
  std::map<std::int32_t, THeaderEntry> Columns, Rows;
  std::optional<std::int32_t> DefaultColumnWidth, DefaultRowHeight;
  std::optional<std::int32_t> DefaultColumnWidthUnits, DefaultRowHeightUnits;  // file units
  std::vector<TRect> Merged;
  std::vector<std::pair<TRect, std::u16string>> Arrays;
  std::vector<std::pair<TRect, TcxSSDataTable>> Tables;
  std::vector<std::pair<std::int32_t, std::int32_t>> Dimensions;  // every SetDimension call
  std::optional<bool> ShowFormulas, ShowGrid;
};

class TRecordingBook : public IcxSpreadSheetBook {
public:
  IcxBookSheet* AddSheet(const std::u16string& name, bool isMacroSheet) override;
  void BeginUpdate() override {}
  void DefineNames(const std::vector<TcxSSDefinedNameInfo>& names) override;
  void SetExternalBooks(std::vector<TcxSSExternalBook> books) override {
    ExternalBooks = std::move(books);
  }
  void EndUpdate() override {}
  IcxBookSheet* GetSheet(std::int32_t page) override;
  std::int32_t PageCount() const override { return static_cast<std::int32_t>(Sheets.size()); }
  void SetProtected(bool value) override { Protected = value; }
  void SetDefaultStyle(const TcxSSCellStyleRec& rec) override;
  void SetPalette(const TcxPaletteColors& colors) override { Palette = colors; }
  void SetPageVisible(std::int32_t page, bool visible) override;
  void SetDate1904(bool value) override { Date1904 = value; }

  TRecordingSheet& Sheet(std::size_t page) { return *Sheets.at(page); }

  std::vector<std::unique_ptr<TRecordingSheet>> Sheets;
  std::vector<TcxSSDefinedNameInfo> Names;
  std::vector<TcxSSExternalBook> ExternalBooks;
  bool Protected = false;
  std::optional<TcxSSCellStyleRec> DefaultStyle;  // its FontPtr is not kept
  std::optional<TcxSSFontRec> DefaultFont;
  std::optional<TcxPaletteColors> Palette;
  std::optional<bool> Date1904;
};

// Renders tokens as "=T<hex bytes>" (empty tokens: empty text), followed by
// "+#REF!" when they hold a reference-error token (0x2A), and records each
// call; a token byte 0xEE stands for a function the engine lacks.
class TFakeFormulaConverter : public IcxBiffFormulaConverter {
public:
  struct TCall {
    std::int32_t Col, Row;
    std::vector<std::uint8_t> Tokens;
    TcxBiffFormulaSource Source;
  };
  std::u16string ConvertFormulas(std::int32_t col, std::int32_t row,
                                 std::span<const std::uint8_t> tokens,
                                 std::span<const std::uint8_t> extra, TcxBiffFormulaSource source,
                                 const TcxBiffFormulaContext& context) override;
  bool UnknownFunction() const override { return FUnknown; }

  std::vector<TCall> Calls;
  std::optional<TcxBiffFormulaContext> LastContext;  // a copy: the reader's dies with it

private:
  bool FUnknown = false;
};

// The text the fake converter gives for these tokens.
std::u16string FakeFormulaText(std::span<const std::uint8_t> tokens);

// A stand-in for the custom number format classification: "dd/mm/yy" keeps
// 164, codes with a y or d become 14, with a % 10, everything else 2.
TxlsDataFormat FakeClassifyFormat(std::u16string_view code, TxlsDataFormat index);

// Builds a BIFF8 stream record by record.
class TBiffBuilder {
public:
  TBiffBuilder& Record(std::uint16_t id, const std::vector<std::uint8_t>& data);
  std::size_t Size() const { return Data.size(); }
  std::vector<std::uint8_t> Data;
};

// Little-endian pieces of record data.
void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v);
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v);
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v);
void PutDouble(std::vector<std::uint8_t>& out, double v);
// An 8-bit string body: option byte 0 and the characters.
void PutCompressed(std::vector<std::uint8_t>& out, std::string_view text);
std::vector<std::uint8_t> Bytes(std::initializer_list<std::uint16_t> words);

} // namespace tabulora::testing
