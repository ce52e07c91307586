// Handlers of the workbook-globals records and of the substream switches.

#include "xls/biff_reader.h"

#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "styles/excel_palette.h"

#include <algorithm>
#include <cmath>

namespace tabulora {

namespace {

constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kBofWorksheet = 0x0010;
constexpr std::uint16_t kBofMacroSheet = 0x0040;

// Colour index of the file (palette entries from 8) to the model's.
TcxSSColor FileColor(std::uint16_t index) {
  return index == 0 ? kAutomaticColor : static_cast<TcxSSColor>(index - 8);
}

bool IsDateFormat(TxlsDataFormat index) {
  return (index >= 14 && index <= 17) || index == 22 || index == 164 || index == 165;
}

} // namespace

void TcxExcelFileReader::ReadBof(TBiffRecordCursor& c) {
  const std::uint16_t version = c.ReadU16();
  const std::uint16_t type = c.ReadU16();
  ++FBofCount;
  // Records of older BIFF versions are laid out differently: reading them as
  // BIFF8 would give a garbled book reported as a success.
  if (FBofCount == 1 && version != kBiff8Version) Refuse(FRecord, TResString::sStreamNotBiff8);
  // Only the BOF of a listed worksheet switches sheets, wherever it stands.
  const auto listed = FSheetOffsets.find(static_cast<std::uint32_t>(FRecord.Offset));
  if (listed != FSheetOffsets.end()) {
    FSkipDepth = 0;
    FInGlobals = false;
    StartSheet(listed->second);
    return;
  }
  if (FSkipDepth > 0) {
    ++FSkipDepth;
    return;
  }
  if (FBofCount == 1) {
    FInGlobals = true;
    return;
  }
  FInGlobals = false;
  if (FCurrentPage < 0 && (type == kBofWorksheet || type == kBofMacroSheet)) {
    // A worksheet whose BOUNDSHEET offset is wrong: take the next page not read yet.
    while (FFirstUnreadPage < FPageRead.size() && FPageRead[FFirstUnreadPage]) ++FFirstUnreadPage;
    if (FFirstUnreadPage < FPageRead.size()) {
      StartSheet(static_cast<std::int32_t>(FFirstUnreadPage));
      return;
    }
  }
  // A chart (embedded or a chart sheet), a VB module or another unlisted
  // substream: skipped up to its own EOF, then the records of the enclosing
  // sheet go on.
  FSkipDepth = 1;
}

void TcxExcelFileReader::ReadEof(TBiffRecordCursor&) {
  if (FSkipDepth > 0)
    --FSkipDepth;
  else if (FCurrentPage >= 0)
    FinishSheet();
  else
    FInGlobals = false;
}

void TcxExcelFileReader::ReadFilePass(TBiffRecordCursor&) {
  Refuse(FRecord, TResString::sStreamEncrypted);
}

void TcxExcelFileReader::ReadDateMode(TBiffRecordCursor& c) {
  FDate1904 = (c.ReadU16() & 1) != 0;
  FOwner->SetDate1904(FDate1904);
}

void TcxExcelFileReader::ReadProtect(TBiffRecordCursor& c) {
  const bool value = (c.ReadU16() & 1) != 0;
  if (FCurrentSheet)
    FCurrentSheet->SetProtected(value);
  else if (FInGlobals)
    FOwner->SetProtected(value);
}

void TcxExcelFileReader::ReadBoundSheet(TBiffRecordCursor& c) {
  const std::uint32_t offset = c.ReadU32();
  const std::uint8_t visibility = c.ReadU8();
  const std::uint8_t type = c.ReadU8();
  const std::u16string name = c.ReadString8();
  FContext.BoundSheets.push_back(name);
  if ((type & 3) >= 2) {  // chart sheet or VB module: no page
    FBoundSheetPages.push_back(-1);
    return;
  }
  FOwner->AddSheet(name, (type & 3) == 1);
  const std::int32_t page = FOwner->PageCount() - 1;
  FBoundSheetPages.push_back(page);
  FSheetOffsets.emplace(offset, page);
  FPageRead.resize(static_cast<std::size_t>(page) + 1, false);
  ++FWorksheetCount;
  if ((visibility & 3) == 1 || (visibility & 3) == 2) FOwner->SetPageVisible(page, false);
}

void TcxExcelFileReader::ReadSst(TBiffRecordCursor& c) {
  c.ReadU32();  // total count of uses
  const std::uint32_t unique = c.ReadU32();
  FSharedStringTable.clear();
  // Every string takes at least three bytes: the count never sizes memory unchecked.
  FSharedStringTable.reserve(std::min<std::size_t>(unique, c.Remaining() / 3));
  // The strings the table holds are taken, whatever count it declares: some
  // writers declare more strings than they write, or fewer.
  for (;;) {
    ReportProgress(FRecord.Offset + c.Consumed());
    // A string header never straddles records: a segment's last one or two
    // bytes are padding and the string starts in the next CONTINUE record.
    bool more = true;
    while (more && c.SegmentRemaining() < 3) more = c.NextSegment();
    if (!more) break;
    FSharedStringTable.push_back(c.ReadString16());
  }
}

void TcxExcelFileReader::ReadFont(TBiffRecordCursor& c) {
  const std::uint16_t height = c.ReadU16();
  const std::uint16_t options = c.ReadU16();
  const std::uint16_t color = c.ReadU16();
  const std::uint16_t weight = c.ReadU16();
  c.ReadU16();  // escapement
  const std::uint8_t underline = c.ReadU8();
  c.ReadU8();  // family
  const std::uint8_t charset = c.ReadU8();
  c.ReadU8();  // reserved
  TcxSSFontRec font;
  font.Name = c.ReadString8();
  if (weight != 400) font.Style |= FontStyleBit(fsBold);
  if (options & 0x0002) font.Style |= FontStyleBit(fsItalic);
  if (underline != 0) font.Style |= FontStyleBit(fsUnderline);
  if (options & 0x0008) font.Style |= FontStyleBit(fsStrikeOut);
  font.Size = static_cast<std::int8_t>(std::clamp(std::nearbyint(height / 20.0), -128.0, 127.0));
  font.Charset = charset == 0 ? 1 : charset;
  font.FontColor = FileColor(color);
  FFontArray.push_back(std::move(font));
}

void TcxExcelFileReader::ReadFormat(TBiffRecordCursor& c) {
  const std::uint16_t index = c.ReadU16();
  std::u16string code = c.ReadString16();
  if (index >= 50) FCustomFormats[index] = std::move(code);
}

TxlsDataFormat TcxExcelFileReader::MapFormatIndex(TxlsDataFormat fileIndex) const {
  if (fileIndex <= 49) return fileIndex;
  const auto custom = FCustomFormats.find(fileIndex);
  if (custom == FCustomFormats.end() || !FFormatClassifier) return 0;
  return FFormatClassifier(custom->second, fileIndex);
}

void TcxExcelFileReader::ReadXf(TBiffRecordCursor& c) {
  const std::uint16_t fontIndex = c.ReadU16();
  const std::uint16_t formatIndex = c.ReadU16();
  const std::uint16_t protection = c.ReadU16();
  const std::uint8_t alignment = c.ReadU8();
  c.ReadU8();  // rotation
  const std::uint8_t indentFlags = c.ReadU8();
  c.ReadU8();  // attributes used
  const std::uint16_t lineStyles = c.ReadU16();
  const std::uint16_t sideColors = c.ReadU16();
  const std::uint16_t topBottomColors = c.ReadU16();
  const std::uint16_t fillPattern = c.ReadU16();  // with the diagonal colour and style
  const std::uint16_t fillColors = c.ReadU16();

  TcxSSCellStyleRec rec;
  // The file's font indexes skip 4.
  if (!FFontArray.empty()) {
    const std::size_t font = std::min<std::size_t>(fontIndex > 3 ? fontIndex - 1u : fontIndex,
                                                   FFontArray.size() - 1);
    rec.FontPtr = &FFontArray[font];
  }
  rec.CellState = 0;
  if (protection & 0x0001) rec.CellState |= CellStateBit(cLocked);
  if (indentFlags & 0x10) rec.CellState |= CellStateBit(cShrinkToFit);
  if (indentFlags & 0x20) rec.CellState |= CellStateBit(cMerge);
  const std::uint8_t horz = alignment & 0x07;
  rec.HorzAlign = horz >= 6 ? haCENTER : static_cast<TcxHorzTextAlign>(horz);
  rec.WordBreak = (alignment & 0x08) != 0;
  rec.VertAlign = static_cast<TcxVertTextAlign>(std::min((alignment >> 4) & 0x07, 3));

  auto lineStyle = [](unsigned style) {
    return static_cast<TcxSSEdgeLineStyle>(style > 13 ? 0 : style);
  };
  rec.Borders[eLeft] = {lineStyle(lineStyles & 0x0F), FileColor(sideColors & 0x7F)};
  rec.Borders[eRight] = {lineStyle((lineStyles >> 4) & 0x0F), FileColor((sideColors >> 7) & 0x7F)};
  rec.Borders[eTop] = {lineStyle((lineStyles >> 8) & 0x0F), FileColor(topBottomColors & 0x7F)};
  rec.Borders[eBottom] = {lineStyle((lineStyles >> 12) & 0x0F),
                          FileColor((topBottomColors >> 7) & 0x7F)};

  const std::uint8_t pattern = static_cast<std::uint8_t>(fillPattern >> 10);
  rec.BrushStyle = PatternToFillStyle(pattern);
  if (pattern == 0) {
    rec.BrushFgColor = kAutomaticColor;
    rec.BrushBkColor = kAutomaticColor;
  } else {
    const TcxSSColor fore = static_cast<TcxSSColor>((fillColors & 0x7F) - 8);
    const TcxSSColor back = static_cast<TcxSSColor>(((fillColors >> 7) & 0x7F) - 8);
    rec.BrushFgColor = rec.BrushStyle == fsSolid ? back : fore;
    rec.BrushBkColor = rec.BrushStyle == fsSolid ? fore : back;
  }
  rec.FormatIndex = MapFormatIndex(formatIndex);

  FXFRecords.push_back(rec);
  FXFIsDate.push_back(IsDateFormat(rec.FormatIndex));
  if (FXFRecords.size() == 16) FOwner->SetDefaultStyle(FXFRecords[15]);
}

void TcxExcelFileReader::ReadPalette(TBiffRecordCursor& c) {
  const std::uint16_t count = c.ReadU16();
  // A shorter palette would leave entries undefined; it is ignored, as is
  // one whose record ends before its colours.
  if (count < kPaletteColorCount) return;
  TcxPaletteColors colors{};
  for (auto& color : colors) {
    const std::uint32_t r = c.ReadU8(), g = c.ReadU8(), b = c.ReadU8();
    c.ReadU8();
    color = r | (g << 8) | (b << 16);
  }
  if (!c.Short()) FOwner->SetPalette(colors);
}

void TcxExcelFileReader::ReadExternSheet(TBiffRecordCursor& c) {
  const std::uint16_t count = c.ReadU16();
  const std::size_t fits = c.Remaining() / 6;
  FContext.SheetXlt.clear();
  FContext.XtiSupBook.clear();
  for (std::size_t i = 0; i < std::min<std::size_t>(count, fits); ++i) {
    FContext.XtiSupBook.push_back(c.ReadU16());
    FContext.SheetXlt.push_back(c.ReadU16());
    c.ReadU16();  // last sheet
  }
}

void TcxExcelFileReader::ReadSupBook(TBiffRecordCursor& c) {
  c.ReadU16();  // sheet count
  const std::uint16_t kind = c.ReadU16();
  TcxBiffFormulaContext::TSupBook book;
  book.Internal = kind == 0x0401;
  FContext.SupBooks.push_back(std::move(book));
}

// The names of add-in functions and of external names, by which name tokens
// of other books (ptgNameX) are resolved.
void TcxExcelFileReader::ReadExternName(TBiffRecordCursor& c) {
  if (FContext.SupBooks.empty()) return;
  c.ReadU16();  // options
  c.Skip(4);    // reserved or sheet index
  const std::uint8_t length = c.ReadU8();
  const std::u16string name = c.ReadCharacters(length, c.ReadU8());
  FContext.SupBooks.back().ExternNames.push_back(name);
}

void TcxExcelFileReader::ReadName(TBiffRecordCursor& c) {
  const std::uint16_t options = c.ReadU16();
  c.ReadU8();  // keyboard shortcut
  const std::uint8_t nameLength = c.ReadU8();
  const std::uint16_t formulaSize = c.ReadU16();
  c.Skip(8);  // reserved, sheet index, menu, description, help and status text lengths
  const std::u16string name = c.ReadCharacters(nameLength, c.ReadU8());
  FContext.Names.push_back(name);  // always, so that name tokens find their index
  if (formulaSize == 0 || options != 0) return;

  const std::uint8_t token = c.ReadU8();
  std::int32_t page = FCurrentPage;
  TRect area;
  auto readRow = [&c] { return static_cast<std::int32_t>(c.ReadU16()); };
  auto readCol = [&c] { return static_cast<std::int32_t>(c.ReadU16() & 0x3FFF); };
  auto sheetOf = [this](std::uint16_t externSheet) {
    // The index counts EXTERNSHEET entries, which may outnumber the sheets.
    const std::int32_t index = externSheet >= FContext.BoundSheets.size() &&
                                       externSheet >= FContext.SheetXlt.size()
                                   ? 0
                                   : static_cast<std::int32_t>(externSheet);
    const std::int32_t sheet = FContext.TranslateSheet(index);
    // Bound sheets count chart sheets too; pages do not.
    return (sheet >= 0 && static_cast<std::size_t>(sheet) < FBoundSheetPages.size())
               ? FBoundSheetPages[static_cast<std::size_t>(sheet)]
               : -1;
  };
  switch (token) {
    case 0x24: case 0x44:
      area.Top = area.Bottom = readRow();
      area.Left = area.Right = readCol();
      break;
    case 0x25: case 0x45:
      area.Top = readRow();
      area.Bottom = readRow();
      area.Left = readCol();
      area.Right = readCol();
      break;
    case 0x3A: case 0x5A:
      page = sheetOf(c.ReadU16());
      area.Top = area.Bottom = readRow();
      area.Left = area.Right = readCol();
      break;
    case 0x3B: case 0x5B:
      page = sheetOf(c.ReadU16());
      area.Top = readRow();
      area.Bottom = readRow();
      area.Left = readCol();
      area.Right = readCol();
      break;
    default:
      return;
  }
  if (c.Short()) return;  // no area from missing bytes
  if (page < 0 && (token == 0x3A || token == 0x5A || token == 0x3B || token == 0x5B)) return;
  FOwner->DefineName(name, page, area);
}

} // namespace tabulora
