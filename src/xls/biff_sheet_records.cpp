// Handlers of the worksheet records: cell values, formulas, sizes, merged
// areas and view options, handed to the current sheet.

#include "xls/biff_reader.h"

#include "formula/general_number.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "styles/text_conversion.h"
#include "xls/biff_values.h"
#include "xls/column_width_units.h"

#include "formula/formula_types.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

namespace tabulora {

namespace {

constexpr std::int32_t kLastColumn = 255;
constexpr std::int32_t kLastRow = 65535;
constexpr std::uint8_t kPtgExp = 0x01;
constexpr std::uint8_t kPtgTbl = 0x02;
// Days from 1900-01-00 to 1904-01-01 in the 1900 date system.
constexpr double kDate1904Offset = 1462.0;

std::int32_t Round(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

// size bytes (at most 65535); those the record lacks read as zeros and leave
// the cursor short.
std::vector<std::uint8_t> ReadBlock(TBiffRecordCursor& c, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  c.ReadBytes(bytes);
  return bytes;
}

} // namespace

// ---- the cell setter ----

bool TcxExcelFileReader::AcceptCellPosition(std::int32_t col, std::int32_t row) {
  if (col >= 0 && col <= kLastColumn && row >= 0 && row <= kLastRow) return true;
  ++FCellsOutsideSheet;
  return false;
}

void TcxExcelFileReader::SetCell(std::int32_t col, std::int32_t row, const std::u16string& text,
                                 TCellText kind, std::int32_t xf) {
  if (!FCurrentSheet || !AcceptCellPosition(col, row)) return;
  const bool hasStyle = xf >= 0 && static_cast<std::size_t>(xf) < FXFRecords.size();
  const TcxSSCellStyleRec* style = hasStyle ? &FXFRecords[static_cast<std::size_t>(xf)] : nullptr;
  if (kind != TCellText::ctFormula && kind != TCellText::ctClear) {
    // Value cells, the bulk of a file, go in one call; the XF index names the
    // record, which never changes once read.
    const TcxLoadedText loaded = kind == TCellText::ctPlain    ? ltPlain
                                 : kind == TCellText::ctNumber ? ltNumber
                                                               : ltTyped;
    FCurrentSheet->LoadCell(col, row, style, hasStyle ? xf : -1, loaded, text);
    return;
  }
  auto cell = FCurrentSheet->GetCell(col, row);
  if (!cell) return;
  if (style)
    if (auto cellStyle = cell->GetStyle()) cellStyle->AssignStyleRec(*style, false);
  if (kind == TCellText::ctClear) {
    cell->AssignText(text, false, false);
  } else if (!text.empty()) {
    cell->AssignText(text, true, false);
  }
}

void TcxExcelFileReader::SetNumberCell(std::int32_t col, std::int32_t row, double value,
                                       std::int32_t xf) {
  // A 1904-based file counts days from 1904-01-01: its date cells are moved
  // onto the 1900 system so that they show the dates the writer showed.
  if (FDate1904 && xf >= 0 && static_cast<std::size_t>(xf) < FXFIsDate.size() &&
      FXFIsDate[static_cast<std::size_t>(xf)])
    value += kDate1904Offset;
  // Beyond 1E300 the 15-digit text may round up past the largest double and
  // no longer read as a number: such values take the whole typing rules.
  const TCellText kind =
      std::isfinite(value) && std::fabs(value) <= 1e300 ? TCellText::ctNumber : TCellText::ctTyped;
  SetCell(col, row, FloatToGeneralText(value, FDecimalSeparator), kind, xf);
}

void TcxExcelFileReader::ReadLabelSst(TBiffRecordCursor& c) {
  const std::int32_t row = c.ReadU16(), col = c.ReadU16(), xf = c.ReadU16();
  const std::uint32_t index = c.ReadU32();
  if (!FCurrentSheet) return;
  if (index >= FSharedStringTable.size()) {
    // A string the table does not hold: the cell keeps its format, empty.
    NoteLeniency(FMissingStrings, FRecord);
    SetCell(col, row, {}, TCellText::ctTyped, xf);
    return;
  }
  SetCell(col, row, FSharedStringTable[index], TCellText::ctPlain, xf);
}

void TcxExcelFileReader::ReadLabel(TBiffRecordCursor& c) {
  const std::int32_t row = c.ReadU16(), col = c.ReadU16(), xf = c.ReadU16();
  const std::u16string text = c.ReadString16();
  SetCell(col, row, text, TCellText::ctPlain, xf);
}

void TcxExcelFileReader::ReadNumber(TBiffRecordCursor& c) {
  const std::int32_t row = c.ReadU16(), col = c.ReadU16(), xf = c.ReadU16();
  const double value = c.ReadDouble();
  SetNumberCell(col, row, value, xf);
}

void TcxExcelFileReader::ReadRk(TBiffRecordCursor& c) {
  const std::int32_t row = c.ReadU16(), col = c.ReadU16(), xf = c.ReadU16();
  const std::uint32_t rk = c.ReadU32();
  SetNumberCell(col, row, DecodeRK(rk), xf);
}

void TcxExcelFileReader::ReadMulRk(TBiffRecordCursor& c) {
  const std::int32_t row = c.ReadU16(), firstCol = c.ReadU16();
  const std::size_t size = FRecord.ExtendedSize();
  const std::size_t count = size >= 6 ? (size - 6) / 6 : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t xf = c.ReadU16();
    const std::uint32_t rk = c.ReadU32();
    SetNumberCell(firstCol + static_cast<std::int32_t>(i), row, DecodeRK(rk), xf);
  }
}

void TcxExcelFileReader::ReadBlank(TBiffRecordCursor& c) {
  const std::int32_t row = c.ReadU16(), col = c.ReadU16(), xf = c.ReadU16();
  SetCell(col, row, {}, TCellText::ctClear, xf);
}

void TcxExcelFileReader::ReadMulBlank(TBiffRecordCursor& c) {
  const std::int32_t row = c.ReadU16(), firstCol = c.ReadU16();
  const std::size_t size = FRecord.ExtendedSize();
  const std::size_t count = size >= 6 ? size / 2 - 3 : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t xf = c.ReadU16();
    SetCell(firstCol + static_cast<std::int32_t>(i), row, {}, TCellText::ctTyped, xf);
  }
}

void TcxExcelFileReader::ReadBoolErr(TBiffRecordCursor& c) {
  const std::int32_t row = c.ReadU16(), col = c.ReadU16(), xf = c.ReadU16();
  const std::uint8_t value = c.ReadU8();
  const std::uint8_t isError = c.ReadU8();
  const std::u16string text =
      isError ? ErrorCodeToText(value)
              : ResString(value ? TResString::sTrue : TResString::sFalse);
  SetCell(col, row, text, TCellText::ctTyped, xf);
}

// ---- formulas ----

std::u16string TcxExcelFileReader::ConvertFormula(std::int32_t col, std::int32_t row,
                                                  std::span<const std::uint8_t> tokens,
                                                  std::span<const std::uint8_t> extra,
                                                  TcxBiffFormulaSource source) {
  std::u16string text = FFuncConverter.ConvertFormulas(col, row, tokens, extra, source, FContext);
  FHasUnknownFunction = FHasUnknownFunction || FFuncConverter.UnknownFunction();
  return text;
}

void TcxExcelFileReader::ApplySharedFormula(std::int32_t col, std::int32_t row,
                                            const TSharedFormula& formula) {
  // The cells of an array formula get it over its whole range at the end of the sheet.
  if (formula.Source == TcxBiffFormulaSource::fsArrayFormula) return;
  SetCell(col, row, ConvertFormula(col, row, formula.Tokens, formula.Extra, formula.Source),
          TCellText::ctFormula, -1);
}

void TcxExcelFileReader::ReadFormula(TBiffRecordCursor& c) {
  const std::int32_t row = c.ReadU16(), col = c.ReadU16(), xf = c.ReadU16();
  // The cached result: formulas are recalculated after loading, but one that
  // reads another book may have to show it.
  std::array<std::uint8_t, 8> cached{};
  c.ReadBytes(cached);
  c.Skip(6);   // options, reserved
  FStringResultCell.reset();
  const std::uint16_t tokenLength = c.ReadU16();
  const std::vector<std::uint8_t> tokens = ReadBlock(c, tokenLength);
  const std::vector<std::uint8_t> extra = ReadBlock(c, c.SegmentRemaining());
  FHasLastAnchor = false;
  // A formula whose tokens are cut short is left out rather than read from zeros.
  if (c.Short() || !FCurrentSheet) return;

  if (tokens.size() >= 5 && (tokens[0] == kPtgExp || tokens[0] == kPtgTbl)) {
    // The cell waits for its formula's body: only a cell of the sheet does.
    if (!AcceptCellPosition(col, row)) return;
    // Part of a shared or array formula or of a data table: the tokens name
    // the anchor cell whose SHRFMLA, ARRAY or TABLE record holds the formula.
    const std::int32_t anchorRow = tokens[1] | (tokens[2] << 8);
    const std::int32_t anchorCol = tokens[3] | (tokens[4] << 8);
    const TCellKey anchor = CellKey(anchorCol, anchorRow);
    SetCell(col, row, {}, TCellText::ctTyped, xf);
    if (tokens[0] == kPtgTbl) {
      // Its value is the one cached here.
      ++FArrayParts[anchor];
      HandCachedResult(col, row, cached, true);
      return;
    }
    const auto body = FSharedFormulas.find(anchor);
    if (body == FSharedFormulas.end() || body->second.Source == TcxBiffFormulaSource::fsArrayFormula)
      ++FArrayParts[anchor];
    if (body != FSharedFormulas.end()) {
      ApplySharedFormula(col, row, body->second);
    } else {
      FPendingSharedCells[anchor].push_back(CellKey(col, row));
      FHasLastAnchor = true;
      FLastAnchor = anchor;
    }
    return;
  }
  const std::u16string text = ConvertFormula(col, row, tokens, extra, TcxBiffFormulaSource::fsCellFormula);
  if (FFuncConverter.Unreadable()) {
    // The formula cannot be read, but what the file showed can: the cell
    // keeps its cached value rather than the reader's message, and the
    // load says how many formulas became values.
    NoteLeniency(FUnreadableFormulas, FRecord);
    KeepCachedValue(col, row, cached, xf);
    return;
  }
  SetCell(col, row, text, TCellText::ctFormula, xf);
  if (FFuncConverter.ReadsOtherBooks()) HandCachedResult(col, row, cached, false);
}

void TcxExcelFileReader::KeepCachedValue(std::int32_t col, std::int32_t row,
                                         const std::array<std::uint8_t, 8>& cached, std::int32_t xf) {
  // The tags of HandCachedResult below.
  if (cached[6] != 0xFF || cached[7] != 0xFF) {
    SetNumberCell(col, row, std::bit_cast<double>(cached), xf);
    return;
  }
  switch (cached[0]) {
    case 0: FStringResultCell = TStringResultCell{col, row, false, xf}; break;
    case 1: SetCell(col, row, ResString(cached[2] ? TResString::sTrue : TResString::sFalse), TCellText::ctTyped, xf); break;
    case 2: SetCell(col, row, ErrorCodeToText(cached[2]), TCellText::ctTyped, xf); break;
    default: SetCell(col, row, {}, TCellText::ctTyped, xf); break;
  }
}

void TcxExcelFileReader::HandCachedResult(std::int32_t col, std::int32_t row,
                                          const std::array<std::uint8_t, 8>& cached,
                                          bool ofDataTable) {
  // A number, or a tagged value with 0xFFFF in the top two bytes: 0 a
  // string that the STRING record after the formula holds, 1 a boolean, 2
  // an error, 3 the empty string.
  TcxSSCellValue value;
  if (cached[6] != 0xFF || cached[7] != 0xFF) {
    value = std::bit_cast<double>(cached);
  } else {
    switch (cached[0]) {
      case 0: FStringResultCell = TStringResultCell{col, row, ofDataTable, std::nullopt}; return;
      case 1: value = cached[2] != 0; break;
      case 2: {
        const TcxSSErrorCode code = BiffToErrorCode(cached[2]);
        value = TcxSSCellError{static_cast<std::uint8_t>(code == ecNone ? ecNA : code)};
        break;
      }
      default: value = std::u16string(); break;
    }
  }
  HandResult(col, row, std::move(value), ofDataTable);
}

void TcxExcelFileReader::HandResult(std::int32_t col, std::int32_t row, TcxSSCellValue value,
                                    bool ofDataTable) {
  if (ofDataTable)
    FTableResults.push_back({col, row, std::move(value)});
  else if (auto cell = FCurrentSheet->GetCell(col, row))
    cell->SetFormulaResult(value);
}

void TcxExcelFileReader::ReadString(TBiffRecordCursor& c) {
  std::u16string text = c.ReadString16();
  if (c.Short() || !FStringResultCell || !FCurrentSheet) return;
  const TStringResultCell cell = *std::exchange(FStringResultCell, std::nullopt);
  if (cell.ValueXf)
    SetCell(cell.Col, cell.Row, text, TCellText::ctPlain, *cell.ValueXf);
  else
    HandResult(cell.Col, cell.Row, std::move(text), cell.OfDataTable);
}

void TcxExcelFileReader::ReadSharedBody(TBiffRecordCursor& c, std::int32_t firstCol,
                                        std::int32_t firstRow, std::uint16_t tokenLength,
                                        TcxBiffFormulaSource source) {
  TSharedFormula formula;
  formula.Source = source;
  formula.Tokens = ReadBlock(c, tokenLength);
  formula.Extra = ReadBlock(c, c.SegmentRemaining());
  if (c.Short() || !FCurrentSheet) return;
  // The body follows the FORMULA record of its anchor cell.
  const TCellKey anchor = FHasLastAnchor ? FLastAnchor : CellKey(firstCol, firstRow);
  FHasLastAnchor = false;
  const auto pending = FPendingSharedCells.find(anchor);
  if (pending != FPendingSharedCells.end()) {
    for (const TCellKey cell : pending->second)
      ApplySharedFormula(static_cast<std::int32_t>(cell & 0xFFFFFFFFu),
                         static_cast<std::int32_t>(cell >> 32), formula);
    FPendingSharedCells.erase(pending);
  }
  FSharedFormulas[anchor] = std::move(formula);
}

void TcxExcelFileReader::ReadSharedFormula(TBiffRecordCursor& c) {
  const std::int32_t firstRow = c.ReadU16();
  c.ReadU16();  // last row
  const std::int32_t firstCol = c.ReadU8();
  c.ReadU8();   // last column
  c.ReadU16();  // reserved
  const std::uint16_t tokenLength = c.ReadU16();
  ReadSharedBody(c, firstCol, firstRow, tokenLength, TcxBiffFormulaSource::fsSharedFormula);
}

void TcxExcelFileReader::ReadArray(TBiffRecordCursor& c) {
  const std::int32_t firstRow = c.ReadU16();
  const std::int32_t lastRow = c.ReadU16();
  const std::int32_t firstCol = c.ReadU8();
  const std::int32_t lastCol = c.ReadU8();
  c.Skip(6);    // options, reserved
  const std::uint16_t tokenLength = c.ReadU16();
  const TCellKey anchor = FHasLastAnchor ? FLastAnchor : CellKey(firstCol, firstRow);
  ReadSharedBody(c, firstCol, firstRow, tokenLength, TcxBiffFormulaSource::fsArrayFormula);
  const auto body = FSharedFormulas.find(anchor);
  if (c.Short() || !FCurrentSheet || body == FSharedFormulas.end() || lastRow < firstRow ||
      lastCol < firstCol)
    return;
  // The references of an array formula are those of its first cell.
  FSheetArrays.push_back({anchor, TRect{firstCol, firstRow, lastCol, lastRow},
                          ConvertFormula(firstCol, firstRow, body->second.Tokens,
                                         body->second.Extra, TcxBiffFormulaSource::fsArrayFormula)});
}

void TcxExcelFileReader::ReadTable(TBiffRecordCursor& c) {
  const std::int32_t firstRow = c.ReadU16();
  const std::int32_t lastRow = c.ReadU16();
  const std::int32_t firstCol = c.ReadU8();
  const std::int32_t lastCol = c.ReadU8();
  TDataTable table;
  table.Table.Options = c.ReadU8();
  c.Skip(1);
  // Each input as its row, then its column; a table of one input gives it first.
  auto readInput = [&c]() {
    const std::int32_t row = c.ReadU16();
    return TPoint{c.ReadU16(), row};
  };
  const TPoint first = readInput();
  const TPoint second = readInput();
  if (c.Short() || !FCurrentSheet || lastRow < firstRow || lastCol < firstCol) return;
  table.Anchor = CellKey(firstCol, firstRow);
  table.Range = TRect{firstCol, firstRow, lastCol, lastRow};
  if (table.Table.Options & kTableTwoInputs) {
    table.Table.RowInput = first;
    table.Table.ColInput = second;
  } else if (table.Table.Options & kTableRowInput) {
    table.Table.RowInput = first;
  } else {
    table.Table.ColInput = first;
  }
  FSheetTables.push_back(table);
}

void TcxExcelFileReader::PlaceArraysAndTables() {
  // Every cell of a range has its own FORMULA record: a range larger than
  // the records that point at it is damage, left out rather than filling
  // cells the file never held.
  auto whole = [this](TCellKey anchor, const TRect& range) {
    const auto parts = FArrayParts.find(anchor);
    const std::int64_t cells =
        (std::int64_t{range.Right} - range.Left + 1) * (std::int64_t{range.Bottom} - range.Top + 1);
    return parts != FArrayParts.end() && cells <= parts->second;
  };
  if (FCurrentSheet) {
    for (const TArrayFormula& array : FSheetArrays)
      if (whole(array.Anchor, array.Range)) FCurrentSheet->SetArrayFormula(array.Range, array.Text);
    for (const TDataTable& table : FSheetTables)
      if (whole(table.Anchor, table.Range)) FCurrentSheet->SetDataTable(table.Range, table.Table);
    for (const TCachedResult& result : FTableResults)
      if (auto cell = FCurrentSheet->GetCell(result.Col, result.Row)) cell->SetFormulaResult(result.Value);
  }
  FSheetArrays.clear();
  FSheetTables.clear();
  FTableResults.clear();
  FArrayParts.clear();
}

// ---- sizes ----

std::int32_t TcxExcelFileReader::ColumnPixels(std::uint16_t width) {
  if (FDigitWidth < 0) {
    // Column widths count characters of the book's default font.
    FDigitWidth = 0;
    const TcxSSFontRec* font = nullptr;
    if (FXFRecords.size() > 15)
      font = FXFRecords[15].FontPtr;
    else if (!FFontArray.empty())
      font = &FFontArray.front();
    if (font) {
      FMeasureFont = CreateColumnMeasureFont(*font, FPixelsPerInch);
      FDigitWidth = MeasureDigitWidth(FMeasureFont);
    }
  }
  return ColumnUnitsToPixels(width, FDigitWidth, FPixelsPerInch);
}

void TcxExcelFileReader::ReadColInfo(TBiffRecordCursor& c) {
  const std::int32_t first = c.ReadU16();
  const std::int32_t last = std::min<std::int32_t>(c.ReadU16(), kLastColumn);
  const std::uint16_t width = c.ReadU16();
  const std::uint16_t xf = c.ReadU16();
  const std::uint16_t options = c.ReadU16();
  if (c.Short() || !FCurrentSheet || last < first) return;
  const bool locked = xf < FXFRecords.size() && HasCellState(FXFRecords[xf].CellState, cLocked);
  const std::int32_t pixels = ColumnPixels(width);
  for (std::int32_t col = first; col <= last; ++col)
    FCurrentSheet->SetHeaderElement(hkColumns, col, pixels, width, locked, (options & 1) == 0);
}

void TcxExcelFileReader::ReadRow(TBiffRecordCursor& c) {
  const std::int32_t row = c.ReadU16();
  c.Skip(4);  // first and last column
  const std::uint16_t height = c.ReadU16();
  c.Skip(4);  // reserved
  const std::uint16_t options = c.ReadU16();
  if (c.Short() || !FCurrentSheet) return;
  if ((options & 0x80) && height > 0x8000) return;
  FCurrentSheet->SetHeaderElement(hkRows, row, Round(height / 20.0 * 1.325 * FPixelsPerInch / 96.0),
                                  height, false, (options & 0x20) == 0);
}

void TcxExcelFileReader::ReadDefColWidth(TBiffRecordCursor& c) {
  const std::uint16_t characters = c.ReadU16();
  if (!c.Short() && FCurrentSheet)
    FCurrentSheet->SetDefaultSize(hkColumns, Round(characters * 8.38 * FPixelsPerInch / 96.0), 0);
}

void TcxExcelFileReader::ReadStandardWidth(TBiffRecordCursor& c) {
  const std::uint16_t width = c.ReadU16();
  if (!c.Short() && FCurrentSheet)
    FCurrentSheet->SetDefaultSize(hkColumns, Round(width * 705.0 / 25782.0), width);
}

void TcxExcelFileReader::ReadDefaultRowHeight(TBiffRecordCursor& c) {
  c.ReadU16();  // options
  const std::uint16_t height = c.ReadU16();
  if (!c.Short() && FCurrentSheet)
    FCurrentSheet->SetDefaultSize(hkRows, Round(height / 12.7), height);
}

// ---- areas and view ----

void TcxExcelFileReader::ReadMergedCells(TBiffRecordCursor& c) {
  const std::uint16_t count = c.ReadU16();
  if (!FCurrentSheet) return;
  for (std::uint16_t i = 0; i < count; ++i) {
    TRect rect;
    rect.Top = c.ReadU16();
    rect.Bottom = c.ReadU16();
    rect.Left = c.ReadU16();
    rect.Right = c.ReadU16();
    if (c.Short()) return;  // the areas the record holds are taken
    // Columns end at IV; a range beyond them or turned round is damage.
    rect.Right = std::min(rect.Right, kLastColumn);
    if (rect.Left > rect.Right || rect.Top > rect.Bottom) continue;
    FCurrentSheet->MergeCells(rect, true);
  }
}

std::pair<std::int32_t, std::int32_t> TcxExcelFileReader::ScanSheetExtent() {
  // Once per sheet, so that a stream of DIMENSIONS records costs no more.
  if (FSheetExtent) return *FSheetExtent;
  std::int32_t cols = 0, rows = 0;
  TBiffRecordStream records(FStream, FRecord.End);
  TBiffRecord record;
  int depth = 0;
  while (records.Next(record)) {
    if (record.Id == 0x0809) {
      if (FSheetOffsets.count(static_cast<std::uint32_t>(record.Offset))) break;
      ++depth;
      continue;
    }
    if (record.Id == 0x000A) {
      if (depth == 0) break;
      --depth;
      continue;
    }
    if (depth > 0 || record.Length < 4) continue;
    const std::uint8_t* data = FStream.data() + record.Offset + 4;
    const std::int32_t row = data[0] | (data[1] << 8);
    std::int32_t col = data[2] | (data[3] << 8);
    switch (record.Id) {
      case 0x0006: case 0x00D6: case 0x00FD: case 0x0201: case 0x0203: case 0x0204:
      case 0x0205: case 0x027E: case 0x0406:
        break;
      case 0x00BD: case 0x00BE:  // the last column ends the record
        if (record.Length >= 6) col = data[record.Length - 2] | (data[record.Length - 1] << 8);
        break;
      default:
        continue;
    }
    cols = std::max(cols, col + 1);
    rows = std::max(rows, row + 1);
  }
  FSheetExtent = {cols, rows};
  return *FSheetExtent;
}

void TcxExcelFileReader::ReadDimensions(TBiffRecordCursor& c) {
  c.ReadU32();  // first row
  const std::uint32_t rowAfterLast = c.ReadU32();
  c.ReadU16();  // first column
  const std::uint16_t colAfterLast = c.ReadU16();
  if (!FCurrentSheet) return;
  // Writers do not always announce the whole used range; the cells that
  // follow decide, so that none of them is refused by the sheet.
  const auto [usedCols, usedRows] = ScanSheetExtent();
  const std::int64_t cols = std::max<std::int64_t>(colAfterLast, usedCols);
  const std::int64_t rows = std::max<std::int64_t>(rowAfterLast, usedRows);
  FCurrentSheet->SetDimension(static_cast<std::int32_t>(std::min<std::int64_t>(cols, kLastColumn)),
                              static_cast<std::int32_t>(std::min<std::int64_t>(rows, kLastRow)));
}

void TcxExcelFileReader::ReadWindow2(TBiffRecordCursor& c) {
  const std::uint16_t options = c.ReadU16();
  if (c.Short() || !FCurrentSheet) return;
  FCurrentSheet->SetViewOptions(TRect{}, (options & 0x01) != 0, (options & 0x02) != 0, true, true);
}

} // namespace tabulora
