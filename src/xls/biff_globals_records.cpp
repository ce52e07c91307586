// Handlers of the workbook-globals records and of the substream switches.

#include "xls/biff_reader.h"

#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "formula/formula_types.h"
#include "styles/excel_palette.h"
#include "xls/biff_values.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
  else if (std::exchange(FInGlobals, false))
    FinishGlobals();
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
  FContext.SheetXltLast.clear();
  FContext.XtiSupBook.clear();
  for (std::size_t i = 0; i < std::min<std::size_t>(count, fits); ++i) {
    FContext.XtiSupBook.push_back(c.ReadU16());
    FContext.SheetXlt.push_back(c.ReadU16());
    FContext.SheetXltLast.push_back(c.ReadU16());
  }
}

namespace {

constexpr std::uint16_t kSupBookInternal = 0x0401;
constexpr std::uint16_t kSupBookAddIn = 0x3A01;

// A value of a CRN record or of a link's values (SerAr): an integer 0 stands
// for an empty value.
TcxSSCellValue ReadSerArValue(TBiffRecordCursor& c) {
  switch (c.ReadU8()) {
    case 0x01: return c.ReadDouble();
    case 0x02: return c.ReadString16();
    case 0x04: {
      const bool value = c.ReadU8() != 0;
      c.Skip(7);
      return value;
    }
    case 0x10: {
      const TcxSSErrorCode code = BiffToErrorCode(c.ReadU8());
      c.Skip(7);
      return TcxSSCellError{static_cast<std::uint8_t>(code == ecNone ? ecNA : code)};
    }
    default:
      c.Skip(8);
      return std::int32_t{0};
  }
}

} // namespace

void TcxExcelFileReader::ReadSupBook(TBiffRecordCursor& c) {
  using TKind = TcxBiffFormulaContext::TSupBook::TKind;
  const std::uint16_t sheets = c.ReadU16();
  TcxBiffFormulaContext::TSupBook book;
  // This workbook and add-in books are marked; any other names its place.
  const std::uint16_t marker = c.Remaining() == 2 ? c.ReadU16() : 0;
  if (marker == kSupBookInternal || marker == kSupBookAddIn) {
    book.Kind = marker == kSupBookInternal ? TKind::Internal : TKind::AddIn;
    FContext.SupBooks.push_back(std::move(book));
    FSupBookBooks.push_back(-1);
    return;
  }
  const std::u16string encoded = c.ReadString16();
  TcxSSExternalBook other;
  other.EncodedPath = encoded;
  const std::size_t separator = encoded.find(kLinkTopicSeparator);
  if (sheets == 0 && !encoded.empty() && encoded[0] != 0x01 && separator != std::u16string::npos) {
    // A DDE or OLE link: application and topic.
    other.Kind = TcxSSExternalKind::ekLink;
    other.Path = encoded.substr(0, separator) + u'|' + encoded.substr(separator + 1);
  } else {
    other.Path = DecodeVirtualPath(encoded);
  }
  // A record cut short keeps the sheets it holds: the book keeps its place
  // among the others, which EXTERNSHEET entries count.
  for (std::uint16_t i = 0; i < sheets && !c.Short(); ++i) {
    std::u16string sheet = c.ReadString16();
    if (!c.Short()) other.Sheets.push_back(std::move(sheet));
  }
  other.SheetCaches.assign(other.Sheets.size(), TcxSSSheetCache::scNone);
  book.Kind = other.Kind == TcxSSExternalKind::ekLink ? TKind::Link : TKind::Workbook;
  book.Path = other.Path;
  book.Sheets = other.Sheets;
  FContext.SupBooks.push_back(std::move(book));
  FSupBookBooks.push_back(static_cast<std::int32_t>(FExternalBooks.size()));
  FExternalBooks.push_back(std::move(other));
}

// The names of another book's SUPBOOK: add-in functions, names of another
// workbook (with the formula of their area, read once the EXTERNSHEET
// entries are known) and a link's items (with the values they last gave).
void TcxExcelFileReader::ReadExternName(TBiffRecordCursor& c) {
  using TKind = TcxBiffFormulaContext::TSupBook::TKind;
  if (FContext.SupBooks.empty()) return;
  TcxBiffFormulaContext::TSupBook& book = FContext.SupBooks.back();
  TcxSSExternalName name;
  name.Options = c.ReadU16();
  if (book.Kind == TKind::Workbook) {
    const std::uint16_t sheet = c.ReadU16();
    name.Scope = sheet > 0 ? sheet - 1 : -1;
    c.ReadU16();  // reserved
  } else {
    c.Skip(4);  // reserved, or the storage of an OLE link
  }
  const std::uint8_t length = c.ReadU8();
  name.Name = c.ReadCharacters(length, c.ReadU8());
  // Always, so that name tokens find their index.
  book.ExternNames.push_back(name.Name);
  if (book.Kind != TKind::Workbook && book.Kind != TKind::Link) return;
  const std::size_t owner = static_cast<std::size_t>(FSupBookBooks.back());
  if (book.Kind == TKind::Workbook) {
    const std::uint16_t size = c.ReadU16();
    std::vector<std::uint8_t> tokens(std::min<std::size_t>(size, c.Remaining()));
    c.ReadBytes(tokens);
    if (!c.Short() && !tokens.empty())
      FExternalNameFormulas.push_back({owner, FExternalBooks[owner].Names.size(), std::move(tokens)});
  } else if (c.Remaining() >= 3) {
    name.Cols = c.ReadU8() + 1;
    name.Rows = c.ReadU16() + 1;
    // Every value takes at least nine bytes: the count never sizes memory
    // unchecked. Values cut short are no values.
    const std::size_t count = static_cast<std::size_t>(name.Cols) * static_cast<std::size_t>(name.Rows);
    if (count <= c.Remaining() / 9)
      for (std::size_t i = 0; i < count; ++i) name.Values.push_back(ReadSerArValue(c));
    if (name.Values.size() != count || c.Short()) {
      name.Values.clear();
      name.Cols = name.Rows = 0;
    }
  }
  FExternalBooks[owner].Names.push_back(std::move(name));
}

// XCT: the values of one sheet of another workbook follow in CRN records.
void TcxExcelFileReader::ReadXct(TBiffRecordCursor& c) {
  const std::int16_t count = static_cast<std::int16_t>(c.ReadU16());
  const std::uint16_t sheet = c.ReadU16();
  FCrnSheet = -1;
  if (c.Short() || FSupBookBooks.empty() || FSupBookBooks.back() < 0) return;
  TcxSSExternalBook& book = FExternalBooks[static_cast<std::size_t>(FSupBookBooks.back())];
  if (sheet >= book.Sheets.size()) return;
  book.SheetCaches[sheet] = count < 0 ? TcxSSSheetCache::scKeptStale : TcxSSSheetCache::scKept;
  FCrnSheet = sheet;
}

void TcxExcelFileReader::ReadCrn(TBiffRecordCursor& c) {
  const std::uint8_t lastCol = c.ReadU8();
  const std::uint8_t firstCol = c.ReadU8();
  const std::uint16_t row = c.ReadU16();
  if (c.Short() || FCrnSheet < 0 || lastCol < firstCol) return;
  TcxSSExternalBook& book = FExternalBooks[static_cast<std::size_t>(FSupBookBooks.back())];
  for (int col = firstCol; col <= lastCol && !c.Short(); ++col) {
    TcxSSCellValue value = ReadSerArValue(c);
    if (!c.Short()) book.Cells.push_back({FCrnSheet, row, col, std::move(value)});
  }
}

void TcxExcelFileReader::FinishGlobals() {
  if (FGlobalsFinished) return;
  FGlobalsFinished = true;
  // A workbook name of another book stands for an area of one of its
  // sheets, through an EXTERNSHEET entry of that book.
  for (const TExternalNameFormula& formula : FExternalNameFormulas) {
    const std::vector<std::uint8_t>& t = formula.Tokens;
    const std::uint8_t base = t[0] & 0x1F;
    if ((base != 0x1A && base != 0x1B) || t.size() < (base == 0x1A ? 7u : 11u)) continue;
    auto u16 = [&t](std::size_t at) { return static_cast<std::int32_t>(t[at] | (t[at + 1] << 8)); };
    const std::int32_t ixti = u16(1);
    if (static_cast<std::size_t>(ixti) >= FContext.XtiSupBook.size() ||
        FContext.XtiSupBook[static_cast<std::size_t>(ixti)] >= FSupBookBooks.size() ||
        FSupBookBooks[FContext.XtiSupBook[static_cast<std::size_t>(ixti)]] !=
            static_cast<std::int32_t>(formula.Book))
      continue;
    TcxSSExternalName& name = FExternalBooks[formula.Book].Names[formula.Name];
    name.Sheet = FContext.SheetXlt[static_cast<std::size_t>(ixti)];
    name.Area = base == 0x1A ? TRect{u16(5) & 0xFF, u16(3), u16(5) & 0xFF, u16(3)}
                             : TRect{u16(7) & 0xFF, u16(3), u16(9) & 0xFF, u16(5)};
  }
  FExternalNameFormulas.clear();
  if (!FExternalBooks.empty()) FOwner->SetExternalBooks(FExternalBooks);
  DefinePendingNames();
}

void TcxExcelFileReader::ReadName(TBiffRecordCursor& c) {
  TPendingName pending;
  pending.Options = c.ReadU16();
  c.ReadU8();  // keyboard shortcut
  const std::uint8_t nameLength = c.ReadU8();
  pending.TokenSize = c.ReadU16();
  c.ReadU16();  // reserved
  const std::uint16_t itab = c.ReadU16();
  c.Skip(4);  // menu, description, help and status text lengths
  pending.Name = c.ReadCharacters(nameLength, c.ReadU8());
  // A built-in name (Print_Area ...) is stored as its code.
  if ((pending.Options & kNameBuiltIn) && pending.Name.size() == 1) {
    const std::u16string text = BuiltInNameText(static_cast<std::uint8_t>(pending.Name[0]));
    if (!text.empty()) pending.Name = text;
  }
  // itab counts the sheets from 1; 0 is the whole workbook.
  pending.Sheet = itab > 0 && itab <= FContext.BoundSheets.size() ? itab - 1 : -1;
  // The formula, with what follows its tokens (the values of array constants).
  pending.Formula.resize(c.Remaining());
  c.ReadBytes(pending.Formula);
  // Always, so that name tokens find their index.
  FContext.Names.push_back(pending.Name);
  FContext.NameSheets.push_back(pending.Sheet);
  FPendingNames.push_back(std::move(pending));
}

bool TcxExcelFileReader::NameArea(const TPendingName& name, std::int32_t& page, TRect& area) const {
  page = -1;
  area = TRect{-1, -1, -1, -1};
  if (name.Formula.empty() || name.TokenSize == 0) return true;  // no definition
  const std::uint8_t token = name.Formula[0];
  // The forms of one area: they hold the whole formula.
  std::size_t size = 0;
  switch (token) {
    case 0x24: case 0x44: case 0x2A: case 0x4A: size = 5; break;
    case 0x25: case 0x45: case 0x2B: case 0x4B: size = 9; break;
    case 0x3A: case 0x5A: case 0x3C: case 0x5C: size = 7; break;
    case 0x3B: case 0x5B: case 0x3D: case 0x5D: size = 11; break;
    default: return false;
  }
  if (size < name.TokenSize || name.Formula.size() < size) return false;
  const std::uint8_t* p = name.Formula.data();
  auto u16 = [p](std::size_t at) { return static_cast<std::int32_t>(p[at] | (p[at + 1] << 8)); };
  auto sheetOf = [this](std::int32_t externSheet) {
    // The index counts EXTERNSHEET entries, which may outnumber the sheets.
    const std::int32_t index = externSheet >= static_cast<std::int32_t>(FContext.BoundSheets.size()) &&
                                       externSheet >= static_cast<std::int32_t>(FContext.SheetXlt.size())
                                   ? 0
                                   : externSheet;
    const std::int32_t sheet = FContext.TranslateSheet(index);
    // Bound sheets count chart sheets too; pages do not.
    return sheet >= 0 && static_cast<std::size_t>(sheet) < FBoundSheetPages.size()
               ? FBoundSheetPages[static_cast<std::size_t>(sheet)]
               : -1;
  };
  // Column words carry relative flags in their top bits.
  switch (token) {
    case 0x24: case 0x44:
      area = TRect{u16(3) & 0x3FFF, u16(1), u16(3) & 0x3FFF, u16(1)};
      return true;
    case 0x25: case 0x45:
      area = TRect{u16(5) & 0x3FFF, u16(1), u16(7) & 0x3FFF, u16(3)};
      return true;
    case 0x3A: case 0x5A:
    case 0x3B: case 0x5B: {
      // A name on a deleted sheet is kept with no sheet and no area: the
      // formulas that use it give #REF!.
      if (FContext.IsExternalSheet(u16(1))) return false;
      page = sheetOf(u16(1));
      if (page < 0) return true;
      area = token == 0x3A || token == 0x5A
                 ? TRect{u16(5) & 0x3FFF, u16(3), u16(5) & 0x3FFF, u16(3)}
                 : TRect{u16(7) & 0x3FFF, u16(3), u16(9) & 0x3FFF, u16(5)};
      return true;
    }
    default:
      // A reference Excel already found invalid: the name stays defined, and
      // the formulas that use it give #REF!.
      return true;
  }
}

void TcxExcelFileReader::DefinePendingNames() {
  if (FPendingNames.empty()) return;
  std::vector<TcxSSDefinedNameInfo> names;
  names.reserve(FPendingNames.size());
  for (const TPendingName& pending : FPendingNames) {
    TcxSSDefinedNameInfo info;
    info.Name = pending.Name;
    info.Options = pending.Options;
    info.Scope = pending.Sheet >= 0 ? FBoundSheetPages[static_cast<std::size_t>(pending.Sheet)] : -1;
    if (NameArea(pending, info.Page, info.Area)) {
      // A hidden name of no area is one deleted from the book that wrote it.
      info.IsDeleted = (pending.Options & kNameHidden) && info.Area.Left < 0 && info.Page < 0 &&
                       !pending.Formula.empty();
    } else {
      // An expression or a constant, as formula text in the name's sheet; a
      // formula the codec cannot name gives #NAME! where the name is used.
      const std::size_t tokens = std::min<std::size_t>(pending.TokenSize, pending.Formula.size());
      FContext.CurrentSheet = pending.Sheet;
      const std::u16string text = FFuncConverter.ConvertFormulas(
          0, 0, std::span(pending.Formula).first(tokens), std::span(pending.Formula).subspan(tokens),
          TcxBiffFormulaSource::fsCellFormula, FContext);
      FContext.CurrentSheet = -1;
      info.Formula = !text.empty() && text[0] == u'=' ? text : u"=" + ResString(TResString::sErrName);
    }
    names.push_back(std::move(info));
  }
  FPendingNames.clear();
  FOwner->DefineNames(names);
}

} // namespace tabulora
