/*
 * Test doubles that store what the reader hands them. Cells live in each sheet's map keyed (row,
 * col), and the reader reaches them through short-lived TRecordingCell and TRecordingStyle
 * wrappers that hold references into that map. The fake converter keeps each call and turns tokens
 * into hex text, and the Put helpers build little-endian BIFF record bytes.
 */
#include "recording_book.h"

#include <algorithm>
#include <cstring>

namespace tabulora::testing {

namespace {

class TRecordingStyle : public IcxSpreadSheetCellStyle {
public:
  explicit TRecordingStyle(TRecordedCell& cell) : FCell(cell) {}
  // The font is copied and the pointer cleared, so the record keeps nothing that points into the
  // reader's data.
  void AssignStyleRec(const TcxSSCellStyleRec& rec, bool) override {
    FCell.Style = rec;
    FCell.Style->FontPtr = nullptr;
    FCell.Font.reset();
    if (rec.FontPtr) FCell.Font = *rec.FontPtr;
  }

private:
  TRecordedCell& FCell;
};

class TRecordingCell : public IcxSpreadSheetCell {
public:
  // References into a std::map stay valid when other cells are inserted, so a wrapper still works
  // after later GetCell calls.
  explicit TRecordingCell(TRecordedCell& cell) : FCell(cell) {}
  std::unique_ptr<IcxSpreadSheetCellStyle> GetStyle() override {
    return std::make_unique<TRecordingStyle>(FCell);
  }
  void AssignText(const std::u16string& text, bool isFormula, bool) override {
    Store(text, isFormula ? TValueKind::Formula : TValueKind::Typed);
  }
  void SetText(const std::u16string& text) override { Store(text, TValueKind::SetText); }
  void SetPlainText(const std::u16string& text) override { Store(text, TValueKind::Plain); }
  void SetFormulaResult(const TcxSSCellValue& value) override { FCell.FileResult = value; }
  void SetNumberText(const std::u16string& text) override { Store(text, TValueKind::Number); }

private:
  // Each store overwrites text and kind and counts one assignment; a cell set twice keeps the last
  // value with Assignments 2. SetFormulaResult does not count.
  void Store(const std::u16string& text, TValueKind kind) {
    FCell.Text = text;
    FCell.Kind = kind;
    ++FCell.Assignments;
  }
  TRecordedCell& FCell;
};

} // namespace

// A repeated index overwrites the earlier entry.
void TRecordingSheet::SetHeaderElement(TcxSSHeaderKind kind, std::int32_t index, std::int32_t size,
                                       std::int32_t originalSize, bool locked, bool visible) {
  (kind == hkColumns ? Columns : Rows)[index] = {size, originalSize, locked, visible};
}

void TRecordingSheet::SetDefaultSize(TcxSSHeaderKind kind, std::int32_t size,
                                     std::int32_t originalSize) {
  (kind == hkColumns ? DefaultColumnWidth : DefaultRowHeight) = size;
  (kind == hkColumns ? DefaultColumnWidthUnits : DefaultRowHeightUnits) = originalSize;
}

// Unmerge calls are ignored, so Merged only grows.
void TRecordingSheet::MergeCells(const TRect& rect, bool isMerge) {
  if (isMerge) Merged.push_back(rect);
}

// Every cell of the inclusive range is overwritten, created if absent, and gets one more
// assignment.
void TRecordingSheet::SetArrayFormula(const TRect& range, const std::u16string& text) {
  Arrays.emplace_back(range, text);
  for (std::int32_t row = range.Top; row <= range.Bottom; ++row)
    for (std::int32_t col = range.Left; col <= range.Right; ++col) {
      TRecordedCell& cell = Cells[{row, col}];
      cell.Text = text;
      cell.Kind = TValueKind::Formula;
      ++cell.Assignments;
    }
}

// Reuses SetArrayFormula to mark the cells "=TABLE()", then removes the Arrays entry it added, so
// the call shows only in Tables.
void TRecordingSheet::SetDataTable(const TRect& range, const TcxSSDataTable& table) {
  Tables.emplace_back(range, table);
  SetArrayFormula(range, u"=TABLE()");
  Arrays.pop_back();
}

void TRecordingSheet::SetDimension(std::int32_t cols, std::int32_t rows) {
  Dimensions.emplace_back(cols, rows);
}

void TRecordingSheet::SetViewOptions(const TRect&, bool showFormulas, bool showGrid, bool, bool) {
  ShowFormulas = showFormulas;
  ShowGrid = showGrid;
}

// Creates the map entry even if nothing is assigned later, so Cell then returns a cell of kind
// None. Arguments come as (col, row), but the key is (row, col).
std::unique_ptr<IcxSpreadSheetCell> TRecordingSheet::GetCell(std::int32_t col, std::int32_t row) {
  return std::make_unique<TRecordingCell>(Cells[{row, col}]);
}

const TRecordedCell* TRecordingSheet::Cell(std::int32_t col, std::int32_t row) const {
  const auto it = Cells.find({row, col});
  return it == Cells.end() ? nullptr : &it->second;
}

// The new sheet's page index is its position in Sheets.
IcxBookSheet* TRecordingBook::AddSheet(const std::u16string& name, bool) {
  Sheets.push_back(std::make_unique<TRecordingSheet>(name));
  return Sheets.back().get();
}

void TRecordingBook::SetDefaultStyle(const TcxSSCellStyleRec& rec) {
  DefaultStyle = rec;
  DefaultStyle->FontPtr = nullptr;
  DefaultFont.reset();
  if (rec.FontPtr) DefaultFont = *rec.FontPtr;
}

void TRecordingBook::DefineNames(const std::vector<TcxSSDefinedNameInfo>& names) {
  Names.insert(Names.end(), names.begin(), names.end());
}

IcxBookSheet* TRecordingBook::GetSheet(std::int32_t page) {
  if (page < 0 || page >= PageCount()) return nullptr;
  return Sheets[static_cast<std::size_t>(page)].get();
}

// Out-of-range pages are ignored; the cast holds because AddSheet creates only TRecordingSheet.
void TRecordingBook::SetPageVisible(std::int32_t page, bool visible) {
  if (IcxBookSheet* sheet = GetSheet(page)) static_cast<TRecordingSheet*>(sheet)->Visible = visible;
}

// Tokens {0x1E, 0x2A} give "=T1E2A+#REF!"; any byte 0x2A triggers the suffix, even one inside
// operand data.
std::u16string FakeFormulaText(std::span<const std::uint8_t> tokens) {
  if (tokens.empty()) return {};
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text = u"=T";
  for (std::uint8_t b : tokens) {
    text.push_back(kHex[b >> 4]);
    text.push_back(kHex[b & 15]);
  }
  // A reference-error token shows as the codec shows a lost reference.
  if (std::find(tokens.begin(), tokens.end(), 0x2A) != tokens.end()) text += u"+#REF!";
  return text;
}

// The flag is reset on every call, so UnknownFunction reflects only the most recent tokens.
std::u16string TFakeFormulaConverter::ConvertFormulas(std::int32_t col, std::int32_t row,
                                                      std::span<const std::uint8_t> tokens,
                                                      std::span<const std::uint8_t>,
                                                      TcxBiffFormulaSource source,
                                                      const TcxBiffFormulaContext& context) {
  Calls.push_back({col, row, {tokens.begin(), tokens.end()}, source});
  LastContext = context;
  FUnknown = false;
  for (std::uint8_t b : tokens) FUnknown = FUnknown || b == 0xEE;
  return FakeFormulaText(tokens);
}

// "dd/mm/yy" is checked before the letter tests; "0.0%" gives 10, and "mmm", having neither y nor
// d, gives 2.
TxlsDataFormat FakeClassifyFormat(std::u16string_view code, TxlsDataFormat index) {
  if (code == u"dd/mm/yy") return 164;
  if (code.find(u'y') != std::u16string_view::npos || code.find(u'd') != std::u16string_view::npos)
    return 14;
  if (code.find(u'%') != std::u16string_view::npos) return 10;
  (void)index;
  return 2;
}

// Writes id and data length as 16-bit values before the data: Record(0x0809, four bytes) starts 09
// 08 04 00.
TBiffBuilder& TBiffBuilder::Record(std::uint16_t id, const std::vector<std::uint8_t>& data) {
  PutU16(Data, id);
  PutU16(Data, static_cast<std::uint16_t>(data.size()));
  Data.insert(Data.end(), data.begin(), data.end());
  return *this;
}

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
// Low byte first: 0x1234 gives 34 12.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v));
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
}
// The IEEE bit pattern is written low 32 bits first, giving the eight little-endian bytes of the
// double.
void PutDouble(std::vector<std::uint8_t>& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutU32(out, static_cast<std::uint32_t>(bits));
  PutU32(out, static_cast<std::uint32_t>(bits >> 32));
}
// No character count is written; the caller puts it in front.
void PutCompressed(std::vector<std::uint8_t>& out, std::string_view text) {
  out.push_back(0);
  out.insert(out.end(), text.begin(), text.end());
}
std::vector<std::uint8_t> Bytes(std::initializer_list<std::uint16_t> words) {
  std::vector<std::uint8_t> out;
  for (std::uint16_t w : words) PutU16(out, w);
  return out;
}

} // namespace tabulora::testing
