/*
 * Builds a BIFF8 workbook stream in memory and writes it inside a compound-document container.
 * Global records live in FGlobals, and links are kept to the places where later records must go:
 * fonts after FLastFont, XFs after FCurrentStylePtr, BOUNDSHEETs before FSupBook, and external
 * books and names before FExternSheet. Each sheet keeps a byte buffer whose head records are
 * patched in place as cells arrive. Callers add sheets before describing their cells, styles and
 * names. SaveToStream then computes the stream size and offsets and writes the globals, the shared
 * strings and each sheet between BOF and EOF. With a sheet replay set, the first description of
 * the sheet records only measures them; WriteReplayedSheet runs the replay again while writing and
 * checks that nothing measured has changed.
 */
#include "xls/biff_writer.h"

#include "styles/excel_palette.h"

#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/scope_exit.h"
#include "formula/formula_types.h"
#include "xls/biff_values.h"
#include "xls/column_width_units.h"
#include "xls/compound_document_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tabulora {

namespace {

// Record type numbers passed to PutRecord or stored as a node's RecType.
enum : std::uint16_t {
  kRecFormula = 0x0006,
  kRecEOF = 0x000A,
  kRecRefMode = 0x000F,
  kRecProtect = 0x0012,
  kRecExternSheet = 0x0017,
  kRecExternName = 0x0023,
  kRecXct = 0x0059,
  kRecCrn = 0x005A,
  kRecName = 0x0018,
  kRecFont = 0x0031,
  kRecContinue = 0x003C,
  kRecWindow1 = 0x003D,
  kRecBoundSheet = 0x0085,
  kRecPalette = 0x0092,
  kRecStandardWidth = 0x0099,
  kRecDefaultRowHeight = 0x0225,
  kRecArray = 0x0221,
  kRecTable = 0x0236,
  kRecColInfo = 0x007D,
  kRecXF = 0x00E0,
  kRecMergedCells = 0x00E5,
  kRecLabelSST = 0x00FD,
  kRecTabId = 0x013D,
  kRecSupBook = 0x01AE,
  kRecDimensions = 0x0200,
  kRecBlank = 0x0201,
  kRecNumber = 0x0203,
  kRecLabel = 0x0204,
  kRecBoolErr = 0x0205,
  kRecString = 0x0207,
  kRecRow = 0x0208,
  kRecIndex = 0x020B,
  kRecWindow2 = 0x023E,
  kRecStyle = 0x0293,
  kRecFormat = 0x041E,
  kRecBOF = 0x0809,
};

// The largest data part of one record. AppendStringRecord splits its text at this size, and the
// other writers stay below it.
constexpr std::size_t kMaxRecordData = 8224;
constexpr std::uint16_t kSubstreamGlobals = 0x0005;
constexpr std::uint16_t kSubstreamSheet = 0x0010;
// Option byte value meaning the characters that follow are 16-bit, as PutChars writes them.
constexpr std::uint8_t kUtf16 = 1;
// BuildTemplate writes 1 + 2 + 2 + 10 + 1 + 1 = 17 XF records, so the first XF added by AppendXF
// gets index 17.
constexpr std::size_t kTemplateXFCount = 17;
// The sixteenth template XF, index 15, which FDefaultCellXF links to and SetDefaultStyle patches.
constexpr std::size_t kDefaultCellXF = 15;
// 1024 ranges of 8 bytes plus the 2-byte count come to 8194 bytes, which fits kMaxRecordData.
constexpr std::size_t kMergedRangesPerRecord = 1024;
// Where DIMENSIONS and WINDOW2 data start in a sheet's records: after INDEX
// (4 + 16 bytes) and the DIMENSIONS header, and after DIMENSIONS (4 + 14).
constexpr std::size_t kDimensionsData = 20 + 4;
constexpr std::size_t kWindow2Data = 20 + 18 + 4;
// WINDOW2 options of the active sheet: selected and shown.
constexpr std::uint16_t kActiveSheetOptions = 0x0600;
// Replayed sheet records reach the destination in pieces of about this size.
constexpr std::size_t kReplayFlushSize = 64 * 1024;

// BOFData copies this template and overwrites bytes 2–3 with the substream type.
const TxlsBytes kBOFTemplate{0x00, 0x06, 0x05, 0x00, 0xBB, 0x0D, 0xCC, 0x07,
                             0xC9, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00};
// SelectActiveSheet overwrites bytes 10–11 with the index of the active sheet.
const TxlsBytes kWindow1Template{0xE0, 0x01, 0x69, 0x00, 0xCC, 0x42, 0x7F, 0x26, 0x38,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x58, 0x02};

// Builds the 20-byte XF data with the font at byte 0, the format at byte 2, the protection word at
// 4 and the used-attribute flags at byte 9. The other bytes are fixed; XFData overwrites most of
// them.
TxlsBytes XFTemplate(std::uint8_t font, std::uint8_t format, std::uint16_t protection,
                     std::uint8_t usedAttributes) {
  TxlsBytes data(20, 0);
  data[0] = font;
  data[2] = format;
  SetU16At(data, 4, protection);
  data[6] = 0x20;
  data[9] = usedAttributes;
  data[18] = 0xC0;
  data[19] = 0x20;
  return data;
}

TxlsBytes BOFData(std::uint16_t substream) {
  TxlsBytes data = kBOFTemplate;
  SetU16At(data, 2, substream);
  return data;
}

// Laid out like the data FontIndex builds, with the name's characters appended after the 16-byte
// head.
TxlsBytes TemplateFontData() {
  TxlsBytes data{0xC8, 0x00, 0x00, 0x00, 0xFF, 0x7F, 0x90, 0x01,
                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x01};
  PutChars(data, u"Arial");
  return data;
}

// Writes the format index, the text length and an option byte 0 for 8-bit characters, then the
// text's bytes as they are.
TxlsBytes FormatData(std::uint16_t index, std::string_view text) {
  TxlsBytes data;
  PutU16(data, index);
  PutU16(data, static_cast<std::uint16_t>(text.size()));
  PutU8(data, 0);
  data.insert(data.end(), text.begin(), text.end());
  return data;
}

// The record data as a string map key. Fonts and XFs with identical bytes then share one record
// and one index.
std::string Key(const TxlsBytes& data) { return std::string(data.begin(), data.end()); }

// Round to the nearest integer, ties to even (the default rounding mode).
int RoundToInt(double value) { return static_cast<int>(std::nearbyint(value)); }

// BIFF colour index of a palette index: entry i is colour i + 8.
std::uint16_t FileColor(TcxSSColor color) { return static_cast<std::uint16_t>(color + 8); }

// Six 4-byte STYLE records that SetPalette inserts after the PALETTE record, in this order.
constexpr std::array<TxlsBytes::value_type, 24> kStyleRecords{
    0x10, 0x80, 0x03, 0xFF, 0x11, 0x80, 0x06, 0xFF, 0x10, 0x80, 0x04, 0xFF,
    0x10, 0x80, 0x07, 0xFF, 0x00, 0x80, 0x00, 0xFF, 0x10, 0x80, 0x05, 0xFF};

}  // namespace

// Compares the text with each error's resource string first, then with the literal "#NAME?" and
// "#N/A", so those two are recognised whatever the resource strings hold. Any other text gives
// nullopt.
std::optional<TxlsErrorValue> TextToExcelError(std::u16string_view AText) {
  static constexpr std::pair<TResString, TxlsErrorValue> kErrors[] = {
      {TResString::sErrNull, xeNull}, {TResString::sErrDivZero, xeDivZero},
      {TResString::sErrValue, xeValue}, {TResString::sErrRef, xeRef},
      {TResString::sErrName, xeName}, {TResString::sErrNum, xeNum},
      {TResString::sErrNA, xeNA}};
  for (const auto& [text, value] : kErrors)
    if (AText == ResString(text)) return value;
  if (AText == u"#NAME?") return xeName;
  if (AText == u"#N/A") return xeNA;
  return std::nullopt;
}

TcxExcelFileWriter::TcxExcelFileWriter() : TcxExcelFileWriter(TextMeasurer().PixelsPerInch()) {}

// A pixels-per-inch value of zero or less falls back to 96.
TcxExcelFileWriter::TcxExcelFileWriter(int APixelsPerInch)
    : FPixelsPerInch(APixelsPerInch > 0 ? APixelsPerInch : 96) {
  BuildTemplate();
}

TcxExcelFileWriter::~TcxExcelFileWriter() = default;

// Empties every table and counter and rebuilds the template, so the writer can describe a new
// workbook.
void TcxExcelFileWriter::Clear() {
  FGlobals.clear();
  FPaletteLink.reset();
  FSheets.clear();
  FFontsList.clear();
  FStylesList.clear();
  FStyleMemo.clear();
  FSST.Clear();
  FAddInNames.reset();
  FExternSheets.reset();
  FExternalBookCount = 0;
  FAddInSupBook.reset();
  FPlacedAddInNames = 0;
  FSheetReplay = nullptr;
  FOutOfRangeCellCount = 0;
  FUnwrittenFormulaCount = 0;
  FTruncatedTextCount = 0;
  BuildTemplate();
}

// Inserts the record directly after APosition and returns its link. Callers store that link and
// insert after it next time, which keeps a run of records in the order they were added.
TcxExcelFileWriter::TxlsNodeLink TcxExcelFileWriter::InsertAfter(TxlsNodeLink APosition,
                                                                 std::uint16_t ARecType,
                                                                 TxlsBytes AData) {
  return FGlobals.insert(std::next(APosition), TxlsTreeNode{ARecType, std::move(AData)});
}

// The order of these records is the order of the globals. Later records are inserted relative to
// the links saved here, so this order also decides where fonts, XFs, sheets and external
// references land.
void TcxExcelFileWriter::BuildTemplate() {
  FGlobals.push_back({kRecBOF, BOFData(kSubstreamGlobals)});
  FTabId = FGlobals.insert(FGlobals.end(), {kRecTabId, {}});
  FWindow1 = FGlobals.insert(FGlobals.end(), {kRecWindow1, kWindow1Template});
  for (int i = 0; i < 4; ++i) FGlobals.push_back({kRecFont, TemplateFontData()});
  // FontIndex inserts new fonts after this link, so they follow the four template fonts in index
  // order.
  FLastFont = std::prev(FGlobals.end());
  // Custom number formats 164 and 165 come with the template.
  FGlobals.push_back({kRecFormat, FormatData(164, "dd/mm/yy")});
  FGlobals.push_back({kRecFormat, FormatData(165, "dd\\.mmmm\\.yy")});
  FGlobals.push_back({kRecXF, XFTemplate(0, 0, 0xFFF5, 0x00)});
  for (int i = 0; i < 2; ++i) FGlobals.push_back({kRecXF, XFTemplate(1, 0, 0xFFF5, 0xF4)});
  for (int i = 0; i < 2; ++i) FGlobals.push_back({kRecXF, XFTemplate(2, 0, 0xFFF5, 0xF4)});
  for (int i = 0; i < 10; ++i) FGlobals.push_back({kRecXF, XFTemplate(0, 0, 0xFFF5, 0xF4)});
  // XF 15, patched in place by SetDefaultStyle.
  FDefaultCellXF = FGlobals.insert(FGlobals.end(), {kRecXF, XFTemplate(0, 0, 0x0001, 0x00)});
  FGlobals.push_back({kRecXF, XFTemplate(1, 43, 0xFFF5, 0xF8)});
  // The last template XF, index 16. AppendXF and SetPalette insert after this link. Because
  // AppendXF moves the link forward and SetPalette does not, new XFs stay in one run before
  // PALETTE and STYLE.
  FCurrentStylePtr = std::prev(FGlobals.end());
  TxlsBytes supBook;
  // This workbook's own SUPBOOK. Its first word is the sheet count, which AddSheet updates.
  PutU16(supBook, 21);
  PutU16(supBook, 0x0401);
  FSupBook = FGlobals.insert(FGlobals.end(), {kRecSupBook, supBook});
  // EXTERNSHEET starts with a count of 0. AddSheet adds an entry per sheet, and external SUPBOOKs
  // and names are inserted before this record.
  FExternSheet = FGlobals.insert(FGlobals.end(), {kRecExternSheet, TxlsBytes{0, 0}});

  FFontCount = 0;
  FXFCount = static_cast<std::uint16_t>(kTemplateXFCount);
  // Cell records must name a cell format, never a style format.
  FCurrentStyle = static_cast<std::uint16_t>(kDefaultCellXF);
  DefUnLockStyle = static_cast<std::uint16_t>(kDefaultCellXF);
  FDefaultFont = TcxSSFontRec{};
  FDefaultFont.Name = u"Arial";  // the template font of XF 15
  // -1 means the digit width has not been measured; DigitWidth measures it on first use.
  FDigitWidth = -1;
}

// Writes each colour as its low three bytes and a zero byte; for example 0x00FF8040 becomes 40 80
// FF 00. The first call inserts PALETTE after the last XF, followed by the STYLE records. Later
// calls only replace the palette's data.
void TcxExcelFileWriter::SetPalette(const TxlsPalette& APalette) {
  TxlsBytes data;
  data.reserve(2 + 4 * APalette.size());
  PutU16(data, static_cast<std::uint16_t>(APalette.size()));
  for (std::uint32_t color : APalette) {
    PutU8(data, static_cast<std::uint8_t>(color));
    PutU8(data, static_cast<std::uint8_t>(color >> 8));
    PutU8(data, static_cast<std::uint8_t>(color >> 16));
    PutU8(data, 0);
  }
  if (FPaletteLink) {
    (*FPaletteLink)->Data = std::move(data);
    return;
  }
  FPaletteLink = InsertAfter(FCurrentStylePtr, kRecPalette, std::move(data));
  TxlsNodeLink position = *FPaletteLink;
  for (std::size_t i = 0; i < kStyleRecords.size(); i += 4)
    position = InsertAfter(position, kRecStyle,
                           TxlsBytes(kStyleRecords.begin() + i, kStyleRecords.begin() + i + 4));
}

// Throws for a page outside the added sheets, and during a replay for any page but the one being
// replayed.
TcxExcelFileWriter::TxlsSheetInfo& TcxExcelFileWriter::Sheet(int APage) {
  if (APage < 0 || static_cast<std::size_t>(APage) >= FSheets.size())
    throw EcxExcelDataWriter(ResString(TResString::sInvalidPageNumber));
  // A replay describes its own sheet only.
  if (FReplayTarget && static_cast<std::size_t>(APage) != FReplayTarget->Page)
    throw EcxExcelDataWriter(ResString(TResString::sErrorStoreWorkbookStream));
  return *FSheets[static_cast<std::size_t>(APage)];
}

// Must come before AddSheet. From then on, sheets keep only their head and measure the rest, which
// WriteReplayedSheet writes later.
void TcxExcelFileWriter::SetSheetReplay(TxlsSheetReplay AReplay) {
  if (!FSheets.empty()) throw std::logic_error("the sheet replay is set before the first sheet");
  FSheetReplay = std::move(AReplay);
}

// Works in three modes. During a replay it appends to the replay buffer, counts the bytes and
// flushes every 64 KiB. While measuring for a replay it only adds the size. Otherwise it stores
// the record and its size. The 4 is the record header.
void TcxExcelFileWriter::AppendSheetRecord(TxlsSheetInfo& ASheet, std::uint16_t ARecType,
                                           const TxlsBytes& AData) {
  if (FReplayTarget) {
    TxlsReplayTarget& target = *FReplayTarget;
    PutRecord(target.Buffer, ARecType, AData);
    target.Written += 4 + AData.size();
    if (target.Buffer.size() >= kReplayFlushSize) {
      target.Stream->write(reinterpret_cast<const char*>(target.Buffer.data()),
                           static_cast<std::streamsize>(target.Buffer.size()));
      target.Buffer.clear();
    }
    return;
  }
  ASheet.RecordsSize += 4 + AData.size();
  if (!FSheetReplay) PutRecord(ASheet.Records, ARecType, AData);
}

void TcxExcelFileWriter::SetProtection(int APage, bool IsProtect) {
  TxlsBytes data;
  PutU16(data, IsProtect ? 1 : 0);
  // A negative page puts the protection record in the globals instead of a sheet.
  if (APage < 0)
    FGlobals.push_back({kRecProtect, std::move(data)});
  else
    AppendSheetRecord(Sheet(APage), kRecProtect, data);
}

TxlsBytes TcxExcelFileWriter::NameAreaTokens(int APage, const TxlsCellRange& AArea,
                                             bool IsDeleted) const {
  // An area of a sheet (tArea3d), an area of no sheet in particular (tArea),
  // or for a deleted name or one whose sheet is gone an invalid area
  // (tAreaErr3d), which reads back as the reference error and never as a
  // range of some other sheet. All absolute, cut at the limits.
  auto row = [](std::int32_t value) {
    return static_cast<std::uint16_t>(std::clamp(value, 0, MaxRowCount - 1));
  };
  auto column = [](std::int32_t value) {
    return static_cast<std::uint16_t>(std::clamp(value, 0, MaxColumnCount - 1));
  };
  TxlsBytes formula;
  // Pages are checked against the declared page count, FPageCount, not against the sheets added so
  // far.
  const bool onSheet = APage >= 0 && APage < FPageCount;
  if (IsDeleted || (!onSheet && AArea.Left < 0)) {
    PutU8(formula, 0x3D);
    // The error token plus ten zero bytes is 11 bytes long, the same length as the sheet area
    // token below.
    formula.resize(11, 0);
    return formula;
  }
  // Example: page 2, rows 0–9 and columns 1–3 give 3B, 02 00, 00 00, 09 00, 01 00, 03 00.
  PutU8(formula, onSheet ? 0x3B : 0x25);
  if (onSheet) PutU16(formula, static_cast<std::uint16_t>(APage));
  PutU16(formula, row(AArea.Top));
  PutU16(formula, row(AArea.Bottom));
  PutU16(formula, column(AArea.Left));
  PutU16(formula, column(AArea.Right));
  return formula;
}

void TcxExcelFileWriter::DefineName(std::u16string_view AName, int APage,
                                    const TxlsCellRange& AArea, bool IsDeleted) {
  // A workbook-scoped name; a deleted one is also marked hidden.
  DefineName(AName, -1, IsDeleted ? kNameHidden : 0, NameAreaTokens(APage, AArea, IsDeleted));
}

void TcxExcelFileWriter::DefineName(std::u16string_view AName, int AScope, std::uint16_t AOptions,
                                    std::span<const std::uint8_t> ATokens,
                                    std::span<const std::uint8_t> AExtra) {
  // A built-in name is written as its code.
  std::u16string code;
  // A built-in flag on a name the table does not know is dropped, and the name is written as
  // ordinary text.
  if (AOptions & kNameBuiltIn) {
    if (const std::optional<std::uint8_t> builtIn = BuiltInNameCode(AName))
      code.assign(1, static_cast<char16_t>(*builtIn));
    else
      AOptions &= static_cast<std::uint16_t>(~kNameBuiltIn);
  }
  if (!code.empty()) AName = code;
  AName = AName.substr(0, 255);
  // The name is stored as 8-bit characters unless one of its characters is above 0xFF.
  const bool wide = std::any_of(AName.begin(), AName.end(), [](char16_t ch) { return ch > 0xFF; });
  TxlsBytes data;
  PutU16(data, AOptions);
  PutU8(data, 0);
  PutU8(data, static_cast<std::uint8_t>(AName.size()));
  // The token size counts ATokens only; AExtra is appended after the tokens and is not counted
  // here.
  PutU16(data, static_cast<std::uint16_t>(ATokens.size()));
  PutU16(data, 0);
  // The sheet a name belongs to counts from 1; 0 is the whole workbook.
  PutU16(data, static_cast<std::uint16_t>(AScope >= 0 && AScope < FPageCount ? AScope + 1 : 0));
  // Zero-fills up to byte 14, where the option byte of the name's characters goes.
  data.resize(14, 0);
  PutU8(data, wide ? kUtf16 : 0);
  if (wide)
    PutChars(data, AName);
  else
    for (char16_t ch : AName) PutU8(data, static_cast<std::uint8_t>(ch));
  data.insert(data.end(), ATokens.begin(), ATokens.end());
  data.insert(data.end(), AExtra.begin(), AExtra.end());
  FGlobals.push_back({kRecName, std::move(data)});
}

std::uint16_t TcxExcelFileWriter::FontIndex(const TcxSSFontRec* AFont) {
  // Without a font, the XF uses file font 0.
  if (AFont == nullptr) return 0;
  const std::u16string_view name = std::u16string_view(AFont->Name).substr(0, 255);
  TxlsBytes data;
  // The size is stored times 20, so a size of 10 writes 200.
  PutU16(data, static_cast<std::uint16_t>(AFont->Size * 20));
  // Option bits: 0 bold (redundant with the weight, but readers of older
  // formats go by it), 1 italic, 3 strike-out.
  std::uint16_t options = 0;
  if (AFont->Style & FontStyleBit(fsBold)) options |= 0x0001;
  if (AFont->Style & FontStyleBit(fsItalic)) options |= 0x0002;
  if (AFont->Style & FontStyleBit(fsStrikeOut)) options |= 0x0008;
  PutU16(data, options);
  const std::uint16_t color = FileColor(AFont->FontColor);
  // Palette indexes above 56 give file colours above 64 and are written as 0x7FFF.
  PutU16(data, color > 64 ? 0x7FFF : color);
  PutU16(data, (AFont->Style & FontStyleBit(fsBold)) ? 700 : 400);
  PutU16(data, 0);
  PutU8(data, (AFont->Style & FontStyleBit(fsUnderline)) ? 1 : 0);
  PutU8(data, 0);
  // A charset of 1 is written as 0.
  PutU8(data, AFont->Charset == 1 ? 0 : AFont->Charset);
  PutU8(data, 0);
  PutU8(data, static_cast<std::uint8_t>(name.size()));
  PutU8(data, kUtf16);
  PutChars(data, name);

  // Identical font bytes reuse their index. Only unseen fonts get a record, inserted after the
  // previous new font.
  auto [found, inserted] = FFontsList.try_emplace(Key(data), 0);
  if (!inserted) return found->second;
  // File font index 4 does not exist: fonts after the four templates count from 5.
  found->second = static_cast<std::uint16_t>(FFontCount + 5);
  ++FFontCount;
  FLastFont = InsertAfter(FLastFont, kRecFont, std::move(data));
  return found->second;
}

// Builds a cell XF from a style record. The font goes through FontIndex, so it may add a FONT
// record. The bytes are used as the key for sharing XFs.
TxlsBytes TcxExcelFileWriter::XFData(const TcxSSCellStyleRec& AStyle) {
  // Every cell format starts from the default cell format of the template.
  TxlsBytes data = XFTemplate(0, 0, 0x0001, 0x00);
  SetU16At(data, 0, FontIndex(AStyle.FontPtr));
  SetU16At(data, 2, AStyle.FormatIndex);
  SetU16At(data, 4, HasCellState(AStyle.CellState, cLocked) ? 1 : 0);
  // Example: HorzAlign 2, WordBreak 1 and VertAlign 1 give 2 + 8 + 16 = 26. The 16-bit write also
  // clears byte 7.
  SetU16At(data, 6, static_cast<std::uint16_t>(AStyle.HorzAlign + 8 * AStyle.WordBreak +
                                               16 * AStyle.VertAlign));
  data[9] = 0xFC;
  if (HasCellState(AStyle.CellState, cMerge)) data[8] |= 0x20;
  if (AStyle.ShrinkToFit || HasCellState(AStyle.CellState, cShrinkToFit)) data[8] |= 0x10;

  // Borders in the file's order: left, right, top, bottom.
  static constexpr TcxSSEdgeBorder kEdges[4] = {eLeft, eRight, eTop, eBottom};
  static constexpr int kColorShift[4] = {0, 7, 16, 23};
  std::uint16_t lineStyles = 0;
  std::uint32_t colors = 0;
  for (int i = 0; i < 4; ++i) {
    const TcxSSEdgeStyleRec& edge = AStyle.Borders[kEdges[i]];
    // Line styles past lsSlantedDashDot become 0, and each style takes four bits: left at bits
    // 0–3, then right, top and bottom.
    const std::uint16_t style = edge.Style > lsSlantedDashDot ? 0 : edge.Style;
    lineStyles |= static_cast<std::uint16_t>(style << (4 * i));
    // Each border colour is capped at 64 and placed at bit 0, 7, 16 or 23 for left, right, top and
    // bottom.
    colors |= static_cast<std::uint32_t>(std::min<std::uint16_t>(FileColor(edge.Color), 64))
              << kColorShift[i];
  }
  SetU16At(data, 10, lineStyles);
  SetU32At(data, 12, colors);

  const TcxSSFillStyle fill = AStyle.BrushStyle;
  TcxSSColor pattern = AStyle.BrushFgColor;
  TcxSSColor background = AStyle.BrushBkColor;
  // For a solid brush the file's pattern colour is the brush background, so the two colours swap
  // before they are encoded.
  if (fill == fsSolid) std::swap(pattern, background);
  const std::uint16_t f = pattern == kAutomaticColor ? 64 : FileColor(pattern);
  const std::uint16_t b = FileColor(background);
  // A solid pattern in the automatic colour is no fill. A solid white one
  // (pattern colour 9) is a fill like any other: it hides the grid lines.
  const bool noFill = fill == fsSolid && f == 64;
  if (!noFill) {
    const std::uint16_t patternWord = static_cast<std::uint16_t>(
        (GetU16At(data, 16) & 0x00FF) | (FillStyleToPattern(fill) << 10));
    SetU16At(data, 16, patternWord);
    // Pattern colour in the low 7 bits, background colour in the next 7.
    SetU16At(data, 18, static_cast<std::uint16_t>((f & 0x7F) | ((b & 0x7F) << 7)));
  }
  return data;
}

// Inserts the XF after the last one added and returns the index it gets. The first call returns
// 17, the next 18.
std::uint16_t TcxExcelFileWriter::AppendXF(TxlsBytes AData) {
  FCurrentStylePtr = InsertAfter(FCurrentStylePtr, kRecXF, std::move(AData));
  return FXFCount++;
}

namespace {

bool SameFont(const TcxSSFontRec& a, const TcxSSFontRec& b) {
  return a.Name == b.Name && a.FontColor == b.FontColor && a.Style == b.Style &&
         a.Charset == b.Charset && a.Size == b.Size;
}

} // namespace

// First looks up a memo keyed by the style record's address. The memo is used only if the stored
// copy still matches, so a record that changed, or a new record at a reused address, is encoded
// again. Encoded bytes seen before reuse their XF, so each distinct XF is written once. The chosen
// index becomes FCurrentStyle, which BeginCell writes into each cell record.
void TcxExcelFileWriter::SelectStyle(const TcxSSCellStyleRec& AStyle) {
  auto [memo, isNew] = FStyleMemo.try_emplace(&AStyle);
  if (!isNew && memo->second.Style.SameStyle(AStyle) &&
      (!AStyle.FontPtr || SameFont(memo->second.Font, *AStyle.FontPtr))) {
    FCurrentStyle = memo->second.XFIndex;
    return;
  }
  TxlsBytes data = XFData(AStyle);
  auto [found, inserted] = FStylesList.try_emplace(Key(data), 0);
  if (inserted) found->second = AppendXF(std::move(data));
  FCurrentStyle = found->second;
  memo->second.Style = AStyle;
  if (AStyle.FontPtr) memo->second.Font = *AStyle.FontPtr;
  memo->second.XFIndex = FCurrentStyle;
}

void TcxExcelFileWriter::SetDefaultStyle(const TcxSSCellStyleRec& AStyle) {
  // Patches XF 15 in place: its lock bit, its alignment byte and its font.
  TxlsBytes& defaultXF = FDefaultCellXF->Data;
  SetU16At(defaultXF, 4, static_cast<std::uint16_t>((GetU16At(defaultXF, 4) & ~1u) |
                                                    (HasCellState(AStyle.CellState, cLocked) ? 1 : 0)));
  defaultXF[6] = static_cast<std::uint8_t>(AStyle.HorzAlign + 8 * AStyle.WordBreak +
                                           16 * AStyle.VertAlign);
  SetU16At(defaultXF, 0, FontIndex(AStyle.FontPtr));
  if (AStyle.FontPtr) {
    FDefaultFont = *AStyle.FontPtr;
    FDefaultFont.FontHandle = 0;
    // Column widths are measured with the default font, so a new font clears the cached digit
    // width.
    FDigitWidth = -1;
  }
  // The same style with the lock flag inverted serves columns whose lock
  // state differs from the default. It is not entered in FStylesList: cells
  // with the default style get an XF of their own with the right flag.
  TxlsBytes unlocked = XFData(AStyle);
  SetU16At(unlocked, 4, static_cast<std::uint16_t>(GetU16At(unlocked, 4) ^ 1u));
  // Appended without an entry in FStylesList, so SelectStyle never hands this XF to a cell.
  DefUnLockStyle = AppendXF(std::move(unlocked));
}

void TcxExcelFileWriter::AddSheet(std::u16string_view ACaption, bool VisibleGrid,
                                  TxlsSheetVisibility AVisibility) {
  if (FSheets.size() >= MaxSheetCount)
    throw EcxExcelDataWriter(ResString(TResString::sErrorStoreWorkbookStream));
  // Sheets are numbered in the order they are added, from 0.
  const std::uint16_t sheetId = static_cast<std::uint16_t>(FSheets.size());
  auto sheet = std::make_unique<TxlsSheetInfo>();
  sheet->SheetId = sheetId;
  // The head, kept in every mode: DIMENSIONS and WINDOW2 are patched later.
  TxlsBytes& head = sheet->Records;
  PutRecord(head, kRecIndex, TxlsBytes(16, 0));
  PutRecord(head, kRecDimensions, TxlsBytes(14, 0));
  TxlsBytes window2(18, 0);
  // Only the first sheet starts as active; SelectActiveSheet moves the active flags later. A
  // hidden grid clears bit 0x0002.
  std::uint16_t options = sheetId == 0 ? 0x00B6 | kActiveSheetOptions : 0x00B6;
  if (!VisibleGrid) options &= ~0x0002;
  SetU16At(window2, 0, options);
  PutRecord(head, kRecWindow2, window2);
  PutRecord(head, kRecRefMode, TxlsBytes{1, 0});
  // The head's size starts the measured size, and sheet records are added to it from here.
  sheet->RecordsSize = head.size();
  // The current XF when the sheet starts. WriteReplayedSheet restores it so the replay writes the
  // same XF indexes as the first description.
  sheet->FirstStyle = FCurrentStyle;

  // The caption's length is an 8-bit count.
  ACaption = ACaption.substr(0, 255);
  TxlsBytes boundSheet(4, 0);  // the stream offset is filled in when sizes are known
  PutU8(boundSheet, AVisibility);
  PutU8(boundSheet, 0);
  PutU8(boundSheet, static_cast<std::uint8_t>(ACaption.size()));
  PutU8(boundSheet, kUtf16);
  PutChars(boundSheet, ACaption);
  sheet->LinkToBoundSheet =
      FGlobals.insert(FSupBook, TxlsTreeNode{kRecBoundSheet, std::move(boundSheet)});

  // TABID gets one more entry per sheet, counting from 1; the SUPBOOK's sheet count and the
  // EXTERNSHEET count follow the same number.
  PutU16(FTabId->Data, static_cast<std::uint16_t>(sheetId + 1));
  SetU16At(FSupBook->Data, 0, static_cast<std::uint16_t>(sheetId + 1));
  TxlsBytes& externSheet = FExternSheet->Data;
  SetU16At(externSheet, 0, static_cast<std::uint16_t>(sheetId + 1));
  // The new EXTERNSHEET entry refers to book 0, this workbook, with this sheet as both first and
  // last.
  PutU16(externSheet, 0);
  PutU16(externSheet, sheetId);
  PutU16(externSheet, sheetId);
  FSheets.push_back(std::move(sheet));
}

void TcxExcelFileWriter::SetDefaultColWidth(int APage, int ASize, int AOriginalSize) {
  TxlsBytes data;
  // Example: ASize 64 gives 64 × 25782 / 705 ≈ 2340.2, written as 2340. A non-zero AOriginalSize
  // is written as it is.
  PutU16(data, static_cast<std::uint16_t>(AOriginalSize != 0
                                              ? AOriginalSize
                                              : RoundToInt(ASize * 25782.0 / 705.0)));
  AppendSheetRecord(Sheet(APage), kRecStandardWidth, data);
}

// The reader turns DEFAULTROWHEIGHT into pixels without the screen scale
// (twips / 12.7), so the inverse here keeps every pixel height.
void TcxExcelFileWriter::SetDefaultRowHeight(int APage, int ASize, int AOriginalSize) {
  TxlsBytes data;
  PutU16(data, 0);
  PutU16(data, static_cast<std::uint16_t>(
                   AOriginalSize != 0 ? AOriginalSize : std::min(RoundToInt(ASize * 12.7), 0x7FFF)));
  AppendSheetRecord(Sheet(APage), kRecDefaultRowHeight, data);
}

void TcxExcelFileWriter::SetColStyle(int APage, int ACol, int AWidth, int AOriginalSize,
                                     bool IsLocked, bool IsHidden) {
  TxlsSheetInfo& sheet = Sheet(APage);
  // An unknown page throws in Sheet; a column outside the file's limits is skipped without a
  // record.
  if (ACol < 0 || ACol >= MaxColumnCount) return;
  TxlsBytes data;
  PutU16(data, static_cast<std::uint16_t>(ACol));
  PutU16(data, static_cast<std::uint16_t>(ACol));
  PutU16(data, AOriginalSize != 0 ? static_cast<std::uint16_t>(AOriginalSize)
                                  : ColumnPixelsToUnits(AWidth, DigitWidth(), FPixelsPerInch));
  PutU16(data, IsLocked ? DefUnLockStyle : 1);
  PutU16(data, IsHidden ? 1 : 0);
  PutU8(data, 0);
  AppendSheetRecord(sheet, kRecColInfo, data);
}

// Measures once with a font made from FDefaultFont and deletes the font handle afterwards.
// BuildTemplate and SetDefaultStyle reset the cache to -1.
int TcxExcelFileWriter::DigitWidth() {
  if (FDigitWidth < 0) {
    const TFontHandle font = CreateColumnMeasureFont(FDefaultFont, FPixelsPerInch);
    FDigitWidth = MeasureDigitWidth(font);
    if (font != 0) TextMeasurer().DeleteFontHandle(font);
  }
  return FDigitWidth;
}

void TcxExcelFileWriter::SetRowStyle(int APage, int ARow, int AHeight, int AOriginalSize,
                                     bool IsHidden) {
  TxlsSheetInfo& sheet = Sheet(APage);
  // An unknown page throws in Sheet; a row outside the limits is skipped.
  if (ARow < 0 || ARow >= MaxRowCount) return;
  TxlsBytes data;
  PutU16(data, static_cast<std::uint16_t>(ARow));
  PutU16(data, 0);
  PutU16(data, 256);
  PutU16(data, static_cast<std::uint16_t>(
                   AOriginalSize != 0 ? AOriginalSize
                                      : RoundToInt(AHeight * 20 / (1.325 * Scale()))));
  PutU32(data, 0);
  // The hidden variant adds bit 0x0020 to the same flags.
  PutU16(data, IsHidden ? 0x0160 : 0x0140);
  PutU16(data, 0x0010);
  AppendSheetRecord(sheet, kRecRow, data);
}

// Rejects and counts cells outside the file's limits. Otherwise it starts FCellData with the row,
// the column and the current XF, and grows the DIMENSIONS bounds in the head.
bool TcxExcelFileWriter::BeginCell(TxlsSheetInfo& ASheet, int ACol, int ARow) {
  if (ACol < 0 || ACol >= MaxColumnCount || ARow < 0 || ARow >= MaxRowCount) {
    ++FOutOfRangeCellCount;
    return false;
  }
  FCellData.clear();
  PutU16(FCellData, static_cast<std::uint16_t>(ARow));
  PutU16(FCellData, static_cast<std::uint16_t>(ACol));
  PutU16(FCellData, FCurrentStyle);
  // A replay writes after DIMENSIONS, which the first description settled.
  if (FReplayTarget) return true;
  const auto rowsAfterLast = static_cast<std::uint32_t>(ARow + 1);
  const auto columnsAfterLast = static_cast<std::uint16_t>(ACol + 1);
  // Example: a cell at row 9, column 2 sets the bounds to at least 10 rows and 3 columns.
  // DIMENSIONS holds them as a 32-bit value at data offset 4 and a 16-bit one at offset 10.
  if (rowsAfterLast > ASheet.RowsAfterLast) {
    ASheet.RowsAfterLast = rowsAfterLast;
    SetU32At(ASheet.Records, kDimensionsData + 4, rowsAfterLast);
  }
  if (columnsAfterLast > ASheet.ColumnsAfterLast) {
    ASheet.ColumnsAfterLast = columnsAfterLast;
    SetU16At(ASheet.Records, kDimensionsData + 10, columnsAfterLast);
  }
  return true;
}

// A replay finds every long text in the table the first description filled.
std::uint32_t TcxExcelFileWriter::SharedStringIndex(std::u16string_view AText) {
  // During a replay the text must already be in the table. Adding it would change the table size
  // that the offsets were computed from, so a missing text throws.
  if (!FReplayTarget) return FSST.Add(AText);
  if (const auto index = FSST.Find(AText)) return *index;
  throw EcxExcelDataWriter(ResString(TResString::sErrorStoreWorkbookStream));
}

std::u16string_view TcxExcelFileWriter::CellText(std::u16string_view AText) {
  // Longer texts are cut to MaxTextLength and counted.
  if (AText.size() <= MaxTextLength) return AText;
  ++FTruncatedTextCount;
  return AText.substr(0, MaxTextLength);
}

void TcxExcelFileWriter::SetCellValue(int APage, int ACol, int ARow, const TxlsCellValue& AValue) {
  TxlsSheetInfo& sheet = Sheet(APage);
  if (!BeginCell(sheet, ACol, ARow)) return;
  TxlsBytes& data = FCellData;
  TxlsCellValue value = AValue;
  // A number that is not finite is written as the #NUM! error, and an empty text as a BLANK
  // record.
  if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number))
    value = xeNum;
  if (const auto* text = std::get_if<std::u16string_view>(&value); text && text->empty())
    value = std::monostate{};

  if (std::holds_alternative<std::monostate>(value)) {
    AppendSheetRecord(sheet, kRecBlank, data);
  } else if (const double* number = std::get_if<double>(&value)) {
    PutDouble(data, *number);
    AppendSheetRecord(sheet, kRecNumber, data);
  } else if (const bool* flag = std::get_if<bool>(&value)) {
    PutU8(data, *flag ? 1 : 0);
    PutU8(data, 0);
    AppendSheetRecord(sheet, kRecBoolErr, data);
  } else if (const TxlsErrorValue* error = std::get_if<TxlsErrorValue>(&value)) {
    PutU8(data, *error);
    PutU8(data, 1);
    AppendSheetRecord(sheet, kRecBoolErr, data);
  } else {
    const std::u16string_view text = CellText(std::get<std::u16string_view>(value));
    // Texts up to MaxLabelLength go into a LABEL record; longer ones go into the shared string
    // table and a LABELSST record.
    if (text.size() <= MaxLabelLength) {
      PutU16(data, static_cast<std::uint16_t>(text.size()));
      PutU8(data, kUtf16);
      PutChars(data, text);
      AppendSheetRecord(sheet, kRecLabel, data);
    } else {
      PutU32(data, SharedStringIndex(text));
      AppendSheetRecord(sheet, kRecLabelSST, data);
    }
  }
}

// A text result of a formula: STRING, continued in CONTINUE records (each
// starting with its option byte) when it does not fit one record.
void TcxExcelFileWriter::AppendStringRecord(TxlsSheetInfo& ASheet, std::u16string_view AText) {
  TxlsBytes data;
  PutU16(data, static_cast<std::uint16_t>(AText.size()));
  PutU8(data, kUtf16);
  std::uint16_t recType = kRecString;
  do {
    // The first record holds (8224 − 3) / 2 = 4110 characters and each CONTINUE holds 4111. A
    // 5000-character text therefore takes one STRING and one CONTINUE of 890.
    const std::size_t count = std::min(AText.size(), (kMaxRecordData - data.size()) / 2);
    PutChars(data, AText.substr(0, count));
    AText.remove_prefix(count);
    AppendSheetRecord(ASheet, recType, data);
    recType = kRecContinue;
    data.assign(1, kUtf16);
  } while (!AText.empty());
}

void TcxExcelFileWriter::SetCellFunction(int APage, int ACol, int ARow,
                                         const TxlsCellValue& AResult,
                                         std::span<const std::uint8_t> AParsedExpr,
                                         std::span<const std::uint8_t> AExtra) {
  TxlsSheetInfo& sheet = Sheet(APage);
  // An empty or oversized formula is counted and skipped before BeginCell, so it neither counts as
  // out of range nor grows DIMENSIONS.
  if (AParsedExpr.empty() || AParsedExpr.size() + AExtra.size() > MaxFormulaTokenBytes) {
    ++FUnwrittenFormulaCount;
    return;
  }
  if (!BeginCell(sheet, ACol, ARow)) return;
  TxlsBytes& data = FCellData;
  // The cached result: a number as it is; any other kind as a tagged value
  // with 0xFFFF in the top two bytes.
  TxlsBytes result(8, 0);
  std::optional<std::u16string_view> stringResult;
  // Marks a non-number result: the kind in byte 0, its value in byte 2, and 0xFF in bytes 6–7,
  // which no finite double written here has.
  auto tagged = [&result](std::uint8_t kind, std::uint8_t value) {
    result[0] = kind;
    result[2] = value;
    result[6] = result[7] = 0xFF;
  };
  if (const double* number = std::get_if<double>(&AResult)) {
    if (std::isfinite(*number)) {
      result.clear();
      PutDouble(result, *number);
    } else {
      tagged(2, xeNum);
    }
  } else if (const bool* flag = std::get_if<bool>(&AResult)) {
    tagged(1, *flag ? 1 : 0);
  } else if (const TxlsErrorValue* error = std::get_if<TxlsErrorValue>(&AResult)) {
    tagged(2, *error);
  } else if (const auto* text = std::get_if<std::u16string_view>(&AResult)) {
    // An empty text result gets its own kind, 3. Any other text gets kind 0, and its characters
    // follow in a STRING record.
    if (text->empty()) {
      tagged(3, 0);
    } else {
      tagged(0, 0);
      stringResult = CellText(*text);
    }
  }
  data.insert(data.end(), result.begin(), result.end());
  PutU16(data, 0x0003);  // always calculate, calculate on load
  PutU32(data, 0);
  PutU16(data, static_cast<std::uint16_t>(AParsedExpr.size()));
  data.insert(data.end(), AParsedExpr.begin(), AParsedExpr.end());
  data.insert(data.end(), AExtra.begin(), AExtra.end());
  AppendSheetRecord(sheet, kRecFormula, data);
  // The STRING record must come right after its FORMULA record.
  if (stringResult) AppendStringRecord(sheet, *stringResult);
}

namespace {

// A 5-byte token: the code, then the row and column of the range's first cell, each cut to 16
// bits.
TxlsBytes PartTokens(std::uint8_t code, int AFirstCol, int AFirstRow) {
  TxlsBytes tokens;
  PutU8(tokens, code);
  PutU16(tokens, static_cast<std::uint16_t>(AFirstRow));
  PutU16(tokens, static_cast<std::uint16_t>(AFirstCol));
  return tokens;
}

// The range part of ARRAY and TABLE: rows as 16 bits, columns as 8.
void PutShortRange(TxlsBytes& data, const TxlsCellRange& range) {
  PutU16(data, static_cast<std::uint16_t>(range.Top));
  PutU16(data, static_cast<std::uint16_t>(std::min(range.Bottom, TcxExcelFileWriter::MaxRowCount - 1)));
  PutU8(data, static_cast<std::uint8_t>(range.Left));
  PutU8(data, static_cast<std::uint8_t>(std::min(range.Right, TcxExcelFileWriter::MaxColumnCount - 1)));
}

} // namespace

TxlsBytes TcxExcelFileWriter::ArrayPartTokens(int AFirstCol, int AFirstRow) {
  return PartTokens(0x01, AFirstCol, AFirstRow);
}

TxlsBytes TcxExcelFileWriter::DataTablePartTokens(int AFirstCol, int AFirstRow) {
  return PartTokens(0x02, AFirstCol, AFirstRow);
}

// Goes straight to AppendSheetRecord without BeginCell, so the range neither grows DIMENSIONS nor
// is checked against the limits; only its bottom and right are capped.
void TcxExcelFileWriter::SetArrayFormula(int APage, const TxlsCellRange& ARange,
                                         std::span<const std::uint8_t> AParsedExpr,
                                         std::span<const std::uint8_t> AExtra) {
  TxlsSheetInfo& sheet = Sheet(APage);
  TxlsBytes data;
  PutShortRange(data, ARange);
  PutU16(data, 0x0001);  // always calculate
  PutU32(data, 0);
  PutU16(data, static_cast<std::uint16_t>(AParsedExpr.size()));
  data.insert(data.end(), AParsedExpr.begin(), AParsedExpr.end());
  data.insert(data.end(), AExtra.begin(), AExtra.end());
  AppendSheetRecord(sheet, kRecArray, data);
}

void TcxExcelFileWriter::SetDataTable(int APage, const TxlsCellRange& ARange,
                                      const TcxSSDataTable& ATable) {
  TxlsSheetInfo& sheet = Sheet(APage);
  TxlsBytes data;
  PutShortRange(data, ARange);
  PutU8(data, ATable.Options);
  PutU8(data, 0);
  // Each input as its row, then its column; a table of one input gives it first.
  auto putInput = [&data](const TPoint& input) {
    PutU16(data, static_cast<std::uint16_t>(std::max(input.Y, 0)));
    PutU16(data, static_cast<std::uint16_t>(std::max(input.X, 0)));
  };
  const bool two = (ATable.Options & kTableTwoInputs) != 0;
  // Example: a column-input table without kTableRowInput writes ColInput first, then four zero
  // bytes.
  const bool rowInput = two || (ATable.Options & kTableRowInput) != 0;
  putInput(rowInput ? ATable.RowInput : ATable.ColInput);
  putInput(two ? ATable.ColInput : TPoint{});
  AppendSheetRecord(sheet, kRecTable, data);
}

void TcxExcelFileWriter::SetMergedCells(int APage, std::span<const TxlsCellRange> ARanges) {
  TxlsSheetInfo& sheet = Sheet(APage);
  std::vector<TxlsCellRange> ranges;
  ranges.reserve(ARanges.size());
  for (TxlsCellRange range : ARanges) {
    // Drops ranges that start outside the limits or end before they start, and caps the rest at
    // the last row and column.
    if (range.Left < 0 || range.Top < 0 || range.Left >= MaxColumnCount ||
        range.Top >= MaxRowCount || range.Right < range.Left || range.Bottom < range.Top)
      continue;
    range.Right = std::min(range.Right, MaxColumnCount - 1);
    range.Bottom = std::min(range.Bottom, MaxRowCount - 1);
    ranges.push_back(range);
  }
  // Example: 2500 ranges give three records holding 1024, 1024 and 452.
  for (std::size_t first = 0; first < ranges.size(); first += kMergedRangesPerRecord) {
    const std::size_t count = std::min(kMergedRangesPerRecord, ranges.size() - first);
    TxlsBytes data;
    data.reserve(2 + 8 * count);
    PutU16(data, static_cast<std::uint16_t>(count));
    for (std::size_t i = first; i < first + count; ++i) {
      PutU16(data, static_cast<std::uint16_t>(ranges[i].Top));
      PutU16(data, static_cast<std::uint16_t>(ranges[i].Bottom));
      PutU16(data, static_cast<std::uint16_t>(ranges[i].Left));
      PutU16(data, static_cast<std::uint16_t>(ranges[i].Right));
    }
    AppendSheetRecord(sheet, kRecMergedCells, data);
  }
}

// Each record's data plus its 4-byte header, and the EOF record. The shared string table is not
// included.
std::uint64_t TcxExcelFileWriter::GlobalsSize() const {
  std::uint64_t size = 4;  // EOF
  for (const TxlsTreeNode& node : FGlobals) size += node.Data.size() + 4;
  return size;
}

// Excel shows the sheet WINDOW1 names as active even when it is hidden, so
// the active sheet is the first one that is visible (the first one when all
// are hidden, which no reader accepts anyway).
void TcxExcelFileWriter::SelectActiveSheet() {
  std::size_t active = 0;
  for (std::size_t i = 0; i < FSheets.size(); ++i) {
    // Byte 4 of a BOUNDSHEET's data is the visibility byte that AddSheet wrote.
    if (FSheets[i]->LinkToBoundSheet->Data[4] == svVisible) {
      active = i;
      break;
    }
  }
  for (std::size_t i = 0; i < FSheets.size(); ++i) {
    TxlsBytes& records = FSheets[i]->Records;
    // Clears the active flags on every sheet, then sets them on the chosen one.
    auto options = static_cast<std::uint16_t>(GetU16At(records, kWindow2Data) & ~kActiveSheetOptions);
    if (i == active) options |= kActiveSheetOptions;
    SetU16At(records, kWindow2Data, options);
  }
  SetU16At(FWindow1->Data, 10, static_cast<std::uint16_t>(active));
}

// Created on first use and kept. Its first index is fixed at that moment, so a sheet added later
// than the declared count makes PlaceFormulaLinks throw.
TcxExternSheetTable& TcxExcelFileWriter::ExternSheets() {
  // Its entries follow those of the sheets: one per declared page, or per
  // sheet added so far when no page count was declared.
  if (!FExternSheets)
    FExternSheets = std::make_unique<TcxExternSheetTable>(
        static_cast<std::uint16_t>(std::max<std::size_t>(FPageCount, FSheets.size())));
  return *FExternSheets;
}

TcxAddInFunctionNames& TcxExcelFileWriter::AddInFunctionNames() {
  // Creating the add-in names also creates the EXTERNSHEET table.
  if (!FAddInNames) FAddInNames = std::make_unique<TcxAddInFunctionNames>(ExternSheets());
  return *FAddInNames;
}

TcxBiffWriteContext TcxExcelFileWriter::FormulaContext(std::vector<std::uint8_t>* arrayData) {
  // The sheet count given to formulas is the larger of the declared page count and the sheets
  // added so far.
  return TcxBiffWriteContext(std::max<int>(FPageCount, static_cast<int>(FSheets.size())),
                             &ExternSheets(), &AddInFunctionNames(), arrayData, FExternalBookCount);
}

namespace {

// A value of a CRN record or of a link's values (SerAr); an integer stands
// for an empty value.
void PutSerArValue(TxlsBytes& data, const TcxSSCellValue& value) {
  if (const double* number = std::get_if<double>(&value)) {
    PutU8(data, 0x01);
    PutDouble(data, *number);
  } else if (const std::u16string* text = std::get_if<std::u16string>(&value)) {
    const std::u16string_view chars = std::u16string_view(*text).substr(0, 255);
    PutU8(data, 0x02);
    PutU16(data, static_cast<std::uint16_t>(chars.size()));
    PutU8(data, 1);  // UTF-16
    PutChars(data, chars);
  } else if (const bool* flag = std::get_if<bool>(&value)) {
    PutU8(data, 0x04);
    PutU8(data, *flag ? 1 : 0);
    data.resize(data.size() + 7, 0);
  } else if (const TcxSSCellError* error = std::get_if<TcxSSCellError>(&value)) {
    PutU8(data, 0x10);
    PutU8(data, ErrorCodeToBiff(static_cast<TcxSSErrorCode>(error->Code)));
    data.resize(data.size() + 7, 0);
  } else {
    PutU8(data, 0x00);
    data.resize(data.size() + 8, 0);
  }
}

// Cuts the text to 65535 characters and writes its 16-bit length, the UTF-16 flag and the
// characters.
void PutString16(TxlsBytes& data, std::u16string_view text) {
  text = text.substr(0, 0xFFFF);
  PutU16(data, static_cast<std::uint16_t>(text.size()));
  PutU8(data, 1);
  PutChars(data, text);
}

// CRN records hold at most this many bytes of values each.
constexpr std::size_t kMaxCrnValues = 8000;

} // namespace

void TcxExcelFileWriter::AddExternalBook(const TcxSSExternalBook& ABook) {
  // External books count from 1, after this workbook's SUPBOOK at index 0. Each one's SUPBOOK is
  // inserted before EXTERNSHEET, so the SUPBOOKs keep the order in which books are added.
  const auto book = static_cast<std::uint16_t>(++FExternalBookCount);
  const bool link = ABook.Kind == TcxSSExternalKind::ekLink;
  TxlsBytes supBook;
  // A link records no sheets; a book records its sheet count, capped at 0xFFFF.
  PutU16(supBook, static_cast<std::uint16_t>(link ? 0 : std::min<std::size_t>(ABook.Sheets.size(), 0xFFFF)));
  std::u16string encoded = ABook.EncodedPath;
  // Without a stored encoding, a link's "|" separators become 0x03 and a book's path is encoded
  // from its plain text.
  if (encoded.empty()) {
    encoded = ABook.Path;
    if (link) std::replace(encoded.begin(), encoded.end(), u'|', kLinkTopicSeparator);
    else encoded = EncodeVirtualPath(ABook.Path);
  }
  PutString16(supBook, encoded);
  if (!link)
    for (std::size_t i = 0; i < std::min<std::size_t>(ABook.Sheets.size(), 0xFFFF); ++i)
      PutString16(supBook, ABook.Sheets[i]);
  FGlobals.insert(FExternSheet, TxlsTreeNode{kRecSupBook, std::move(supBook)});

  for (const TcxSSExternalName& name : ABook.Names) {
    TxlsBytes data;
    PutU16(data, name.Options);
    if (link) {
      PutU32(data, 0);
    } else {
      // A scoped name counts its sheet from 1; 0 means the whole book.
      PutU16(data, static_cast<std::uint16_t>(name.Scope >= 0 ? name.Scope + 1 : 0));
      PutU16(data, 0);
    }
    const std::u16string_view text = std::u16string_view(name.Name).substr(0, 255);
    PutU8(data, static_cast<std::uint8_t>(text.size()));
    PutU8(data, kUtf16);
    PutChars(data, text);
    if (!link) {
      // The area it stands for, through an entry of its sheet; else #REF!.
      std::optional<std::uint16_t> ixti;
      if (name.Sheet >= 0 && name.Area.Left >= 0)
        ixti = ExternSheets().IndexOf({book, static_cast<std::uint16_t>(name.Sheet),
                                       static_cast<std::uint16_t>(name.Sheet)});
      // With no sheet, no area, or no EXTERNSHEET index, the definition is a single #REF! error
      // token.
      if (!ixti) {
        PutU16(data, 2);
        PutU8(data, 0x1C);
        PutU8(data, ErrorCodeToBiff(ecRefErr));
      } else {
        // A single cell writes a 7-byte token, an area an 11-byte one. Columns are cut to 8 bits.
        const bool cell = name.Area.Left == name.Area.Right && name.Area.Top == name.Area.Bottom;
        PutU16(data, cell ? 7 : 11);
        PutU8(data, cell ? 0x3A : 0x3B);
        PutU16(data, *ixti);
        PutU16(data, static_cast<std::uint16_t>(name.Area.Top));
        if (!cell) PutU16(data, static_cast<std::uint16_t>(name.Area.Bottom));
        PutU16(data, static_cast<std::uint16_t>(name.Area.Left & 0xFF));
        if (!cell) PutU16(data, static_cast<std::uint16_t>(name.Area.Right & 0xFF));
      }
    } else if (!name.Values.empty()) {
      // A link's values come as columns − 1, rows − 1, then each value.
      PutU8(data, static_cast<std::uint8_t>(name.Cols - 1));
      PutU16(data, static_cast<std::uint16_t>(name.Rows - 1));
      for (const TcxSSCellValue& value : name.Values) PutSerArValue(data, value);
    }
    FGlobals.insert(FExternSheet, TxlsTreeNode{kRecExternName, std::move(data)});
  }

  // The values kept per sheet: an XCT with the count of the CRN records
  // that follow, each holding a run of neighbouring cells of one row.
  for (std::size_t sheet = 0; sheet < ABook.SheetCaches.size() && !link; ++sheet) {
    if (ABook.SheetCaches[sheet] == TcxSSSheetCache::scNone) continue;
    std::vector<TxlsBytes> crns;
    for (std::size_t i = 0; i < ABook.Cells.size(); ++i) {
      const TcxSSExternalCell& first = ABook.Cells[i];
      // Cells outside 256 columns or 65536 rows are left out. A run only grows over cells that
      // directly follow in the list, in the same sheet and row and in the next column.
      if (first.Sheet != static_cast<std::int32_t>(sheet) || first.Col > 0xFF || first.Row > 0xFFFF)
        continue;
      TxlsBytes values;
      std::size_t last = i;
      PutSerArValue(values, first.Value);
      // Example: cells in row 4 at columns 2, 3, 4 and 6 give one CRN record for columns 2–4 and
      // another for column 6. A run also ends once its values reach 8000 bytes.
      while (last + 1 < ABook.Cells.size() && ABook.Cells[last + 1].Sheet == first.Sheet &&
             ABook.Cells[last + 1].Row == first.Row && ABook.Cells[last + 1].Col == ABook.Cells[last].Col + 1 &&
             ABook.Cells[last + 1].Col <= 0xFF && values.size() < kMaxCrnValues)
        PutSerArValue(values, ABook.Cells[++last].Value);
      TxlsBytes crn;
      PutU8(crn, static_cast<std::uint8_t>(ABook.Cells[last].Col));
      PutU8(crn, static_cast<std::uint8_t>(first.Col));
      PutU16(crn, static_cast<std::uint16_t>(first.Row));
      crn.insert(crn.end(), values.begin(), values.end());
      crns.push_back(std::move(crn));
      i = last;
    }
    TxlsBytes xct;
    const auto count = static_cast<std::int16_t>(std::min<std::size_t>(crns.size(), 0x7FFF));
    // The count is capped at 0x7FFF. A stale cache writes it negated.
    PutU16(xct, static_cast<std::uint16_t>(ABook.SheetCaches[sheet] == TcxSSSheetCache::scKeptStale ? -count : count));
    PutU16(xct, static_cast<std::uint16_t>(sheet));
    FGlobals.insert(FExternSheet, TxlsTreeNode{kRecXct, std::move(xct)});
    // Only the CRN records counted in the XCT are written.
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
      FGlobals.insert(FExternSheet, TxlsTreeNode{kRecCrn, std::move(crns[i])});
  }
}

// The add-in SUPBOOK (one "sheet", marker 0x3A01) with one EXTERNNAME per
// function, as Excel writes add-in and newer functions, and the EXTERNSHEET
// entries the formulas asked for after those of the sheets; what was asked
// for since the last call is added.
void TcxExcelFileWriter::PlaceFormulaLinks() {
  // The add-in SUPBOOK is inserted once, when the first add-in name exists.
  if (FAddInNames && !FAddInNames->Names().empty() && !FAddInSupBook) {
    TxlsBytes supBook;
    PutU16(supBook, 1);
    PutU16(supBook, 0x3A01);
    FAddInSupBook = FGlobals.insert(FExternSheet, TxlsTreeNode{kRecSupBook, std::move(supBook)});
  }
  if (FAddInNames) {
    const std::vector<std::u16string>& names = FAddInNames->Names();
    // FPlacedAddInNames remembers how many names already have an EXTERNNAME, so a repeat call adds
    // only the new ones.
    for (; FPlacedAddInNames < names.size(); ++FPlacedAddInNames) {
      const std::u16string_view name = std::u16string_view(names[FPlacedAddInNames]).substr(0, 255);
      TxlsBytes data;
      PutU16(data, 0);  // options: a plain name
      PutU16(data, 0);
      PutU16(data, 0);
      PutU8(data, static_cast<std::uint8_t>(name.size()));
      PutU8(data, kUtf16);
      PutChars(data, name);
      // Its definition: the single token #REF!.
      PutU16(data, 2);
      PutU8(data, 0x1C);
      PutU8(data, 0x17);
      FGlobals.insert(FExternSheet, TxlsTreeNode{kRecExternName, std::move(data)});
    }
  }
  if (!FExternSheets) return;
  // The sheets' entries first, then the table's, rebuilt whole: the add-in
  // book's SUPBOOK index follows every other SUPBOOK.
  TxlsBytes& externSheet = FExternSheet->Data;
  // Room for one entry per declared page even when fewer sheets came.
  const std::size_t sheetEntries = FExternSheets->FirstIndex();
  // A sheet without a reserved entry would collide with the table's own indexes, so this throws.
  if (FSheets.size() > sheetEntries)
    throw EcxExcelDataWriter(ResString(TResString::sErrorStoreWorkbookStream));
  // Keeps the count word and the sheets' entries, and drops the table entries of an earlier call.
  // Reserved entries for pages not yet added stay zero; for example, three declared pages and two
  // sheets leave a third entry of zeros.
  externSheet.resize(2 + 6 * sheetEntries, 0);
  // The add-in SUPBOOK's index comes after those of the external books.
  const auto addInBook = static_cast<std::uint16_t>(FExternalBookCount + 1);
  for (const TcxExternSheetTable::TEntry& entry : FExternSheets->Entries()) {
    PutU16(externSheet,
           entry.Book == TcxExternSheetTable::kAddInBook ? addInBook : entry.Book);
    PutU16(externSheet, entry.First);
    PutU16(externSheet, entry.Last);
  }
  SetU16At(externSheet, 0,
           static_cast<std::uint16_t>(sheetEntries + FExternSheets->Entries().size()));
}

// Places the formula links, picks the active sheet and writes each BOUNDSHEET's stream offset.
// Calling it again gives the same result, so the size and the write agree. Example: globals and
// strings of 5000 bytes and a first sheet of 300 bytes put the second sheet at 5000 + 20 + 300 + 4
// = 5324.
std::uint64_t TcxExcelFileWriter::ComputeOffsets() {
  PlaceFormulaLinks();
  SelectActiveSheet();
  std::uint64_t size = GlobalsSize() + FSST.PackedSize();
  for (const auto& sheet : FSheets) {
    SetU32At(sheet->LinkToBoundSheet->Data, 0, static_cast<std::uint32_t>(size));
    // A sheet adds its 20-byte BOF record, its records and a 4-byte EOF.
    size += 20 + sheet->RecordsSize + 4;
  }
  return size;
}

std::uint64_t TcxExcelFileWriter::WorkbookStreamSize() { return ComputeOffsets(); }

void TcxExcelFileWriter::WriteWorkbookStream(std::ostream& AStream) {
  ComputeOffsets();
  TxlsBytes buffer;
  auto flush = [&AStream, &buffer] {
    AStream.write(reinterpret_cast<const char*>(buffer.data()),
                  static_cast<std::streamsize>(buffer.size()));
    buffer.clear();
  };
  for (const TxlsTreeNode& node : FGlobals) PutRecord(buffer, node.RecType, node.Data);
  // The string table starts where the globals end, before their EOF.
  FSST.SaveToBytes(buffer, static_cast<std::int64_t>(GlobalsSize() - 4));
  PutRecord(buffer, kRecEOF, nullptr, 0);
  flush();
  for (std::size_t i = 0; i < FSheets.size(); ++i) {
    const TxlsSheetInfo& sheet = *FSheets[i];
    PutRecord(buffer, kRecBOF, BOFData(kSubstreamSheet));
    flush();
    // With a replay, Records holds only the head, and the rest is written by the replay.
    AStream.write(reinterpret_cast<const char*>(sheet.Records.data()),
                  static_cast<std::streamsize>(sheet.Records.size()));
    if (FSheetReplay) WriteReplayedSheet(AStream, i);
    PutRecord(buffer, kRecEOF, nullptr, 0);
    flush();
  }
}

// Writes the records of a sheet after its head as the replay describes them
// again. What the first description put into the globals must already be
// there, and the records must come to the size measured then.
void TcxExcelFileWriter::WriteReplayedSheet(std::ostream& AStream, std::size_t AIndex) {
  const TxlsSheetInfo& sheet = *FSheets[AIndex];
  const std::uint64_t globalsSize = GlobalsSize();
  const std::uint32_t sharedStrings = FSST.UniqueStringCount();
  const std::size_t addInNames = FAddInNames ? FAddInNames->Names().size() : 0;
  const std::size_t externSheets = FExternSheets ? FExternSheets->Entries().size() : 0;
  // The first description counted what the file cannot hold.
  const std::uint64_t outOfRange = FOutOfRangeCellCount;
  const std::uint64_t unwritten = FUnwrittenFormulaCount;
  const std::uint64_t truncated = FTruncatedTextCount;
  // From here AppendSheetRecord streams this sheet's records. The counters are saved and restored
  // because the replay counts its rejects again.
  FReplayTarget = TxlsReplayTarget{AIndex, &AStream, {}, 0};
  FCurrentStyle = sheet.FirstStyle;
  // Also runs if the replay throws, so the writer never stays in replay mode.
  const TFinally endReplay([this, outOfRange, unwritten, truncated] {
    FReplayTarget.reset();
    FOutOfRangeCellCount = outOfRange;
    FUnwrittenFormulaCount = unwritten;
    FTruncatedTextCount = truncated;
  });
  FSheetReplay(static_cast<int>(AIndex));
  const TxlsReplayTarget& target = *FReplayTarget;
  AStream.write(reinterpret_cast<const char*>(target.Buffer.data()),
                static_cast<std::streamsize>(target.Buffer.size()));
  // Throws if the replay wrote a different size than was measured or changed any table in the
  // globals, because the offsets written earlier would then be wrong.
  const bool same = target.Written + sheet.Records.size() == sheet.RecordsSize &&
                    GlobalsSize() == globalsSize &&
                    FSST.UniqueStringCount() == sharedStrings &&
                    (FAddInNames ? FAddInNames->Names().size() : 0) == addInNames &&
                    (FExternSheets ? FExternSheets->Entries().size() : 0) == externSheets;
  if (!same) throw EcxExcelDataWriter(ResString(TResString::sErrorStoreWorkbookStream));
}

void TcxExcelFileWriter::SaveToStream(std::ostream& AStream) {
  // The container needs the stream size before the stream's data is written.
  const auto size = static_cast<std::int64_t>(WorkbookStreamSize());
  TcxWorkBookWriter container;
  container.CreateOLEStream(size, &AStream);
  WriteWorkbookStream(AStream);
  // Zero bytes pad the stream to the size the container reserves for it.
  const std::string padding(TcxWorkBookWriter::PaddingSize(size), '\0');
  AStream.write(padding.data(), static_cast<std::streamsize>(padding.size()));
  AStream.flush();
  if (!AStream) throw EcxExcelDataWriter(ResString(TResString::sErrorStoreWorkbookStream));
}

}  // namespace tabulora
