/*
 * Reads a BIFF8 Workbook stream record by record into a book, sending each record id to its
 * handler through a sorted opcode table. AssignStream or AssignWorkbookStream must fill the buffer
 * first. OpenStream then runs ReadLoop, which walks the records, gives the passed part of the
 * buffer back in steps, and tracks substream state: BOF count, globals, current page and skip
 * depth. At the end it closes the open sheet and the globals and reports counted damage as
 * warnings. Damage that cannot be read through ends the load through Refuse. The formula context
 * methods map EXTERNSHEET indexes to BOUNDSHEET indexes and SUPBOOK entries.
 */
#include "xls/biff_reader.h"

#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "xls/compound_document_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tabulora {

namespace {

// Record ids that open and close every substream; ReadLoop lets these two through even while a
// substream is skipped.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
// How much of the stream is passed before it is handed back to the system.
constexpr std::size_t kReleaseStep = std::size_t{1} << 20;

} // namespace

// Maps an EXTERNSHEET index to a BOUNDSHEET index, or -1. With SheetXlt {2, 0xFFFF} and three
// bound sheets, index 0 gives 2, index 1 gives -1 (65535 is not below 3), and index 5 is taken as
// sheet 5 and also gives -1.
std::int32_t TcxBiffFormulaContext::TranslateSheet(std::int32_t externSheetIndex) const {
  if (externSheetIndex < 0) return -1;
  // Without an EXTERNSHEET entry the index is taken as the sheet's own.
  std::int32_t sheet = externSheetIndex;
  if (static_cast<std::size_t>(externSheetIndex) < SheetXlt.size())
    sheet = SheetXlt[static_cast<std::size_t>(externSheetIndex)];
  // An entry for a deleted sheet (0xFFFF) or beyond the sheets names none.
  return static_cast<std::size_t>(sheet) < BoundSheets.size() ? sheet : -1;
}

// An index with no SheetXltLast entry gives the same result as TranslateSheet.
std::int32_t TcxBiffFormulaContext::TranslateLastSheet(std::int32_t externSheetIndex) const {
  if (externSheetIndex < 0 || static_cast<std::size_t>(externSheetIndex) >= SheetXltLast.size())
    return TranslateSheet(externSheetIndex);
  const std::uint16_t sheet = SheetXltLast[static_cast<std::size_t>(externSheetIndex)];
  return sheet < BoundSheets.size() ? sheet : -1;
}

// False for a negative index, one beyond XtiSupBook, or a SUPBOOK index beyond SupBooks; true only
// for a SUPBOOK of kind Internal.
bool TcxBiffFormulaContext::IsInternalSheet(std::int32_t externSheetIndex) const {
  if (externSheetIndex < 0 || static_cast<std::size_t>(externSheetIndex) >= XtiSupBook.size())
    return false;
  const std::size_t book = XtiSupBook[static_cast<std::size_t>(externSheetIndex)];
  return book < SupBooks.size() && SupBooks[book].Kind == TSupBook::TKind::Internal;
}

// Same checks as IsInternalSheet, for kind Workbook; SUPBOOKs of other kinds make both false.
bool TcxBiffFormulaContext::IsExternalSheet(std::int32_t externSheetIndex) const {
  if (externSheetIndex < 0 || static_cast<std::size_t>(externSheetIndex) >= XtiSupBook.size())
    return false;
  const std::size_t book = XtiSupBook[static_cast<std::size_t>(externSheetIndex)];
  return book < SupBooks.size() && SupBooks[book].Kind == TSupBook::TKind::Workbook;
}

// Null on the same out-of-range cases; the pointer stays valid only while SupBooks is not resized.
const TcxBiffFormulaContext::TSupBook* TcxBiffFormulaContext::SupBookOf(
    std::int32_t externSheetIndex) const {
  if (externSheetIndex < 0 || static_cast<std::size_t>(externSheetIndex) >= XtiSupBook.size())
    return nullptr;
  const std::size_t book = XtiSupBook[static_cast<std::size_t>(externSheetIndex)];
  return book < SupBooks.size() ? &SupBooks[book] : nullptr;
}

// nameIndex counts from 1, so 0 gives null and nameIndex 2 returns ExternNames[1].
const std::u16string* TcxBiffFormulaContext::ExternName(std::uint16_t externSheetIndex,
                                                        std::uint16_t nameIndex) const {
  if (externSheetIndex >= XtiSupBook.size()) return nullptr;
  const std::size_t book = XtiSupBook[externSheetIndex];
  if (book >= SupBooks.size() || nameIndex == 0 || nameIndex > SupBooks[book].ExternNames.size())
    return nullptr;
  return &SupBooks[book].ExternNames[nameIndex - 1u];
}

// Sorted by id for the binary search in FindHandler.
constexpr TcxExcelFileReader::TOpcode TcxExcelFileReader::kOpcodes[] = {
    {0x0006, &TcxExcelFileReader::ReadFormula},
    {0x000A, &TcxExcelFileReader::ReadEof},
    {0x0012, &TcxExcelFileReader::ReadProtect},
    {0x0017, &TcxExcelFileReader::ReadExternSheet},
    {0x0018, &TcxExcelFileReader::ReadName},
    {0x0022, &TcxExcelFileReader::ReadDateMode},
    {0x0023, &TcxExcelFileReader::ReadExternName},
    {0x002F, &TcxExcelFileReader::ReadFilePass},
    {0x0031, &TcxExcelFileReader::ReadFont},
    {0x0055, &TcxExcelFileReader::ReadDefColWidth},
    {0x0059, &TcxExcelFileReader::ReadXct},
    {0x005A, &TcxExcelFileReader::ReadCrn},
    {0x007D, &TcxExcelFileReader::ReadColInfo},
    {0x0085, &TcxExcelFileReader::ReadBoundSheet},
    {0x0092, &TcxExcelFileReader::ReadPalette},
    {0x0099, &TcxExcelFileReader::ReadStandardWidth},
    {0x00BD, &TcxExcelFileReader::ReadMulRk},
    {0x00BE, &TcxExcelFileReader::ReadMulBlank},
    {0x00D6, &TcxExcelFileReader::ReadLabel},  // RSTRING: a LABEL with formatting runs
    {0x00E0, &TcxExcelFileReader::ReadXf},
    {0x00E5, &TcxExcelFileReader::ReadMergedCells},
    {0x00FC, &TcxExcelFileReader::ReadSst},
    {0x00FD, &TcxExcelFileReader::ReadLabelSst},
    {0x01AE, &TcxExcelFileReader::ReadSupBook},
    {0x0200, &TcxExcelFileReader::ReadDimensions},
    {0x0201, &TcxExcelFileReader::ReadBlank},
    {0x0203, &TcxExcelFileReader::ReadNumber},
    {0x0204, &TcxExcelFileReader::ReadLabel},
    {0x0205, &TcxExcelFileReader::ReadBoolErr},
    {0x0207, &TcxExcelFileReader::ReadString},
    {0x0208, &TcxExcelFileReader::ReadRow},
    {0x0221, &TcxExcelFileReader::ReadArray},
    {0x0225, &TcxExcelFileReader::ReadDefaultRowHeight},
    {0x0236, &TcxExcelFileReader::ReadTable},
    {0x023E, &TcxExcelFileReader::ReadWindow2},
    {0x027E, &TcxExcelFileReader::ReadRk},
    {0x0406, &TcxExcelFileReader::ReadFormula},  // the id of older versions, still met in BIFF8 files
    {0x041E, &TcxExcelFileReader::ReadFormat},
    {0x04BC, &TcxExcelFileReader::ReadSharedFormula},
    {0x0809, &TcxExcelFileReader::ReadBof},
};

// Binary search over kOpcodes; an id with no entry gives null, and ReadLoop skips its record.
TcxExcelFileReader::THandler TcxExcelFileReader::FindHandler(std::uint16_t id) {
  // Checked at compile time, so an entry added out of order fails the build instead of being
  // missed by lower_bound.
  static_assert(std::is_sorted(std::begin(kOpcodes), std::end(kOpcodes),
                               [](const TOpcode& a, const TOpcode& b) { return a.Id < b.Id; }),
                "the record table is searched by halves");
  const auto end = std::end(kOpcodes);
  const auto it = std::lower_bound(std::begin(kOpcodes), end, id,
                                   [](const TOpcode& op, std::uint16_t key) { return op.Id < key; });
  return (it != end && it->Id == id) ? it->Handler : nullptr;
}

TcxExcelFileReader::TcxExcelFileReader(IcxSpreadSheetBook* owner,
                                       IcxBiffFormulaConverter& formulaConverter,
                                       TcxFormatCodeClassifier formatClassifier,
                                       const TFormatSettings& settings)
    : FOwner(owner),
      FFuncConverter(formulaConverter),
      FFormatClassifier(std::move(formatClassifier)),
      FDecimalSeparator(settings.DecimalSeparator),
      FPixelsPerInch(TextMeasurer().PixelsPerInch()) {}

// FMeasureFont starts at 0 and is freed here only once a font handle has been made.
TcxExcelFileReader::~TcxExcelFileReader() {
  if (FMeasureFont != 0) TextMeasurer().DeleteFontHandle(FMeasureFont);
}

// reason starts as sStreamEmpty, so a loaded container whose stream has size 0 is refused with
// that reason.
bool TcxExcelFileReader::AssignStream(std::istream& AStream) {
  TcxWorkBookReader container(AStream);
  TResString reason = TResString::sStreamEmpty;
  switch (container.Status()) {
    case TcxContainerStatus::csLoaded:
      FStreamData = container.TakeStream();
      FStream = std::span<const std::uint8_t>(FStreamData.Data(), container.Size());
      break;
    case TcxContainerStatus::csNotCompoundFile: reason = TResString::sStreamNotCompoundFile; break;
    case TcxContainerStatus::csNoWorkbookStream: reason = TResString::sStreamNoWorkbook; break;
    case TcxContainerStatus::csDamaged: reason = TResString::sStreamContainerDamaged; break;
  }
  if (!FStream.empty()) return true;
  // Only FRefusal is set; nothing is thrown here, unlike Refuse.
  FRefusal = FormatResString(TResString::sStreamRefused, {ResString(reason)});
  return false;
}

// The copy gives the reader its own buffer that it can release piece by piece; an empty span
// leaves an empty buffer and returns false.
bool TcxExcelFileReader::AssignWorkbookStream(std::span<const std::uint8_t> workbookStream) {
  FStreamData = TReleasableBuffer(workbookStream.size());
  if (!workbookStream.empty())
    std::memcpy(FStreamData.Data(), workbookStream.data(), workbookStream.size());
  FStream = FStreamData.Bytes();
  return !FStream.empty();
}

// FHasUnknownFunction is reset even when there is nothing to read; FProgress at -1 makes the first
// progress report always fire.
void TcxExcelFileReader::OpenStream() {
  FHasUnknownFunction = false;
  if (!FOwner || FStream.empty()) return;
  FProgress = -1;
  // TFinish runs on every exit, including the ESpreadSheetError thrown by Refuse. It reports the
  // full size (100 percent) before dropping the stream and its buffer, so a failed load holds no
  // bytes.
  struct TFinish {
    TcxExcelFileReader& Reader;
    ~TFinish() {
      Reader.ReportProgress(Reader.FStream.size());
      Reader.FStream = {};
      Reader.FStreamData = TReleasableBuffer();
    }
  } finish{*this};
  ReadLoop();
}

// Rounds to whole percent: position 1,000 of 3,000 bytes gives 33.33, reported as 33. Positions
// past the end count as 100, and a value equal to the last one is not reported again.
void TcxExcelFileReader::ReportProgress(std::size_t position) {
  if (!FOnProgress || FStream.empty()) return;
  const int percent = static_cast<int>(
      std::nearbyint(static_cast<double>(std::min(position, FStream.size())) * 100.0 /
                     static_cast<double>(FStream.size())));
  if (percent == FProgress) return;
  FProgress = percent;
  FOnProgress(percent);
}

void TcxExcelFileReader::ReadLoop() {
  TBiffRecordStream records(FStream);
  TBiffRecord record;
  for (;;) {
    // Everything listed has been read once the globals and every worksheet
    // substream are closed; whatever trails behind is not looked at.
    if (FBofCount > 0 && !FInGlobals && FCurrentPage < 0 && FSkipDepth == 0 &&
        FSheetsClosed >= FWorksheetCount)
      break;
    ReportProgress(records.Position());
    if (!records.Next(record)) {
      // The id is read little-endian from the two bytes at the failing position so the message can
      // name the record; a plain end of stream just ends the loop.
      if (records.Damaged()) {
        record.Offset = records.Position();
        record.Id = static_cast<std::uint16_t>(FStream[record.Offset] | (FStream[record.Offset + 1] << 8));
        Refuse(record, TResString::sStreamRecordPastEnd);
      }
      break;
    }
    // Nothing before this record is read again.
    if (record.Offset - FStreamData.ReleasedSize() >= kReleaseStep)
      FStreamData.ReleaseBefore(record.Offset);
    // Refuse throws, so a stream that does not start with BOF never reaches a handler.
    if (FBofCount == 0 && record.Id != kBof) Refuse(record, TResString::sStreamNoBof);
    // Inside a skipped substream only BOF and EOF reach handlers, so nesting can be counted and
    // its end found.
    if (FSkipDepth > 0 && record.Id != kBof && record.Id != kEof) continue;
    const THandler handler = FindHandler(record.Id);
    if (!handler) continue;
    // FRecord lets handlers, and what they call, name the record being handled.
    FRecord = record;
    TBiffRecordCursor cursor(FStream, record);
    (this->*handler)(cursor);
    // Each record read beyond its end is counted once; only the first is named in the single
    // warning.
    if (cursor.Short()) NoteLeniency(FShortRecords, record);
  }
  // Also runs when the stream ends without its EOFs, so the last sheet is still closed and the
  // pending names defined.
  if (FCurrentPage >= 0) FinishSheet();
  FinishGlobals();
  ReportLeniency(FShortRecords, TResString::sShortRecords);
  ReportLeniency(FMissingStrings, TResString::sStringsBeyondTable);
  ReportLeniency(FUnreadableFormulas, TResString::sFormulasKeptAsValues);
}

std::u16string TcxExcelFileReader::RecordText(const TBiffRecord& record) const {
  char buffer[64];
  // 64 bytes hold the fixed text with a four-digit hex id and an offset of up to 20 digits.
  std::snprintf(buffer, sizeof buffer, "record 0x%04X at offset %zu", record.Id, record.Offset);
  return Utf8ToUtf16(buffer);
}

// FDiagnostic and FRefusal are set before the throw, so Diagnostic() and Refusal() describe the
// failure once it is caught.
void TcxExcelFileReader::Refuse(const TBiffRecord& record, TResString reason) {
  FDiagnostic = RecordText(record);
  FRefusal = FormatResString(TResString::sStreamRefusedAt, {ResString(reason), FDiagnostic});
  throw ESpreadSheetError(FRefusal);
}

void TcxExcelFileReader::NoteLeniency(TLeniency& leniency, const TBiffRecord& record) {
  // Post-increment: only the first occurrence stores its position text.
  if (leniency.Count++ == 0) leniency.First = RecordText(record);
}

// A count of zero reports nothing; the count's ASCII digits are widened to UTF-16 one by one.
void TcxExcelFileReader::ReportLeniency(const TLeniency& leniency, TResString message) const {
  if (leniency.Count == 0) return;
  const std::string count = std::to_string(leniency.Count);
  ReportMessage(TMessageKind::mkWarning,
                FormatResString(message, {std::u16string(count.begin(), count.end()), leniency.First}));
}

// A BOF that opens a sheet first closes any sheet still open and the globals, so a missing EOF
// does not merge two substreams.
void TcxExcelFileReader::StartSheet(std::int32_t page) {
  if (FCurrentPage >= 0) FinishSheet();
  // A globals section without its EOF has still defined its names.
  FinishGlobals();
  FCurrentPage = page;
  // Formulas name the names of other sheets with their sheet.
  const auto boundSheet = std::find(FBoundSheetPages.begin(), FBoundSheetPages.end(), page);
  // The BOUNDSHEET position of the page, e.g. page 4 stored at position 2 gives 2; -1 when no
  // BOUNDSHEET names the page.
  FContext.CurrentSheet = boundSheet == FBoundSheetPages.end()
                              ? -1
                              : static_cast<std::int32_t>(boundSheet - FBoundSheetPages.begin());
  FCurrentSheet = FOwner->GetSheet(page);
  // A page outside FPageRead is still read, just not marked.
  if (page >= 0 && static_cast<std::size_t>(page) < FPageRead.size()) FPageRead[page] = true;
}

// PlaceArraysAndTables runs while the sheet is still current. Shared formula bodies and the cells
// waiting for them belong to one sheet and are dropped. FSheetsClosed rising lets ReadLoop stop
// once it reaches FWorksheetCount.
void TcxExcelFileReader::FinishSheet() {
  PlaceArraysAndTables();
  FCurrentSheet = nullptr;
  FCurrentPage = -1;
  FContext.CurrentSheet = -1;
  FSheetExtent.reset();
  ++FSheetsClosed;
  FSharedFormulas.clear();
  FPendingSharedCells.clear();
}

} // namespace tabulora
