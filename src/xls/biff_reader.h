#pragma once
// TcxExcelFileReader: turns the BIFF8 Workbook stream of an .xls file into the
// content of a book, through the loading interfaces only. Records are decoded
// where they stand and handed on at once; one small handler per record kind,
// dispatched from one opcode table.

#include "model/loading_interfaces.h"
#include "platform/format_settings.h"
#include "platform/releasable_buffer.h"
#include "platform/resource_strings.h"
#include "styles/style_types.h"
#include "xls/biff_formula_converter.h"
#include "xls/biff_record_stream.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tabulora {

// Progress of reading in whole percent, 0..100; called only on a change.
using TcxProgressEvent = std::function<void(int percent)>;

// Maps a custom number format code with its file index (50 or more) onto the
// nearest built-in format index.
using TcxFormatCodeClassifier =
    std::function<TxlsDataFormat(std::u16string_view code, TxlsDataFormat fileIndex)>;

class TcxExcelFileReader {
public:
  // owner may be null (then reading does nothing). The converter and the
  // classifier must outlive the reader; numbers are handed to cells as text
  // with the decimal separator of settings.
  TcxExcelFileReader(IcxSpreadSheetBook* owner, IcxBiffFormulaConverter& formulaConverter,
                     TcxFormatCodeClassifier formatClassifier, const TFormatSettings& settings);
  ~TcxExcelFileReader();
  TcxExcelFileReader(const TcxExcelFileReader&) = delete;
  TcxExcelFileReader& operator=(const TcxExcelFileReader&) = delete;

  // Loads the Workbook stream of the compound document that AStream holds;
  // false when the container cannot be used or the stream is empty.
  bool AssignStream(std::istream& AStream);
  // Takes a copy of a bare Workbook stream; false when it is empty.
  bool AssignWorkbookStream(std::span<const std::uint8_t> workbookStream);
  // Why the stream was refused, by AssignStream or while reading, as the
  // message of the failed load ("Invalid stream format: ..."); empty while
  // it was not.
  std::u16string Refusal() const { return FRefusal; }
  // Reads the assigned stream into the book, then lets the stream go. The
  // part already read is handed back to the system as reading goes on, so
  // that the stream and the cells built from it are not held in full at
  // once. A stream that cannot be read (not BIFF8, encrypted, a record
  // running past its end) raises ESpreadSheetError with "Invalid stream
  // format: " and what was wrong where; what was read before stays.
  //
  // Damage other readers tolerate is read through, with one warning each
  // (through the message reporter): a record shorter than its fields reads
  // the missing bytes as zeros (value cells and the tables of the globals,
  // so that their indexes stay in step), though a size, palette, view or
  // name area is not taken from missing bytes and a formula whose tokens are
  // cut short is left out; a shared string table takes the strings it holds
  // whatever count it declares, and a cell referring to a string beyond
  // them is left empty.
  void OpenStream();
  // Bytes at the start of the assigned stream handed back so far.
  std::size_t ReleasedStreamSize() const { return FStreamData.ReleasedSize(); }

  bool HasUnknownFunction() const { return FHasUnknownFunction; }
  // Whether the file counted dates from 1904 (DATEMODE 1).
  bool Date1904() const { return FDate1904; }
  void SetOnProgress(TcxProgressEvent handler) { FOnProgress = std::move(handler); }
  int PixelsPerInch() const { return FPixelsPerInch; }
  // Where reading stopped on damage: record id and stream offset, for messages.
  std::u16string Diagnostic() const { return FDiagnostic; }
  // Cell records of positions beyond column IV or row 65536, which no sheet
  // has: damage, left out and counted.
  std::uint64_t CellsOutsideSheet() const { return FCellsOutsideSheet; }

  const TcxBiffFormulaContext& FormulaContext() const { return FContext; }

private:
  using THandler = void (TcxExcelFileReader::*)(TBiffRecordCursor&);
  struct TOpcode {
    std::uint16_t Id;
    THandler Handler;
  };
  static const TOpcode kOpcodes[];
  static THandler FindHandler(std::uint16_t id);

  // How a cell receives its text.
  enum class TCellText : std::uint8_t {
    ctTyped,    // through the typing rules, an empty text leaves the value alone
    ctNumber,   // as ctTyped, the general text of a number the rules keep as it is
    ctPlain,    // stored as a string whatever it looks like
    ctFormula,  // formula text
    ctClear,    // empty text that clears the value
  };

  // The body of a SHRFMLA or ARRAY record, kept for the cells that refer to
  // it; a cell's FORMULA record holds only a reference to the anchor cell.
  struct TSharedFormula {
    std::vector<std::uint8_t> Tokens;
    std::vector<std::uint8_t> Extra;
    TcxBiffFormulaSource Source = TcxBiffFormulaSource::fsSharedFormula;
  };
  void ReadLoop();
  void ReportProgress(std::size_t position);
  // Ends the reading: ESpreadSheetError "Invalid stream format: <reason>
  // (record 0x.... at offset n)".
  [[noreturn]] void Refuse(const TBiffRecord& record, TResString reason);
  std::u16string RecordText(const TBiffRecord& record) const;

  // Damage read through: how often, and where first.
  struct TLeniency {
    std::uint64_t Count = 0;
    std::u16string First;
  };
  void NoteLeniency(TLeniency& leniency, const TBiffRecord& record);
  void ReportLeniency(const TLeniency& leniency, TResString message) const;

  // Substreams.
  void StartSheet(std::int32_t page);
  void FinishSheet();

  // Workbook globals (biff_globals_records.cpp).
  void ReadBof(TBiffRecordCursor& c);
  void ReadEof(TBiffRecordCursor& c);
  void ReadFilePass(TBiffRecordCursor& c);
  void ReadDateMode(TBiffRecordCursor& c);
  void ReadProtect(TBiffRecordCursor& c);
  void ReadBoundSheet(TBiffRecordCursor& c);
  void ReadSst(TBiffRecordCursor& c);
  void ReadFont(TBiffRecordCursor& c);
  void ReadFormat(TBiffRecordCursor& c);
  void ReadXf(TBiffRecordCursor& c);
  void ReadPalette(TBiffRecordCursor& c);
  void ReadExternSheet(TBiffRecordCursor& c);
  void ReadSupBook(TBiffRecordCursor& c);
  void ReadExternName(TBiffRecordCursor& c);
  void ReadXct(TBiffRecordCursor& c);
  void ReadCrn(TBiffRecordCursor& c);
  // The end of the globals: the other books and the names are handed over.
  void FinishGlobals();
  void ReadName(TBiffRecordCursor& c);
  // A NAME record kept until the globals end: then every name is known, and
  // the names are defined all at once.
  struct TPendingName {
    std::u16string Name;
    std::uint16_t Options = 0;
    std::int32_t Sheet = -1;  // BOUNDSHEET index of the sheet it belongs to
    std::uint16_t TokenSize = 0;
    std::vector<std::uint8_t> Formula;  // the tokens and what follows them
  };
  // A definition of one area, or of none: its page and area (-1 for none).
  bool NameArea(const TPendingName& name, std::int32_t& page, TRect& area) const;
  void DefinePendingNames();
  TxlsDataFormat MapFormatIndex(TxlsDataFormat fileIndex) const;

  // Worksheet records (biff_sheet_records.cpp).
  void ReadLabelSst(TBiffRecordCursor& c);
  void ReadLabel(TBiffRecordCursor& c);
  void ReadNumber(TBiffRecordCursor& c);
  void ReadRk(TBiffRecordCursor& c);
  void ReadMulRk(TBiffRecordCursor& c);
  void ReadBlank(TBiffRecordCursor& c);
  void ReadMulBlank(TBiffRecordCursor& c);
  void ReadBoolErr(TBiffRecordCursor& c);
  void ReadFormula(TBiffRecordCursor& c);
  void ReadSharedFormula(TBiffRecordCursor& c);
  void ReadArray(TBiffRecordCursor& c);
  void ReadTable(TBiffRecordCursor& c);
  void ReadColInfo(TBiffRecordCursor& c);
  void ReadRow(TBiffRecordCursor& c);
  void ReadDefColWidth(TBiffRecordCursor& c);
  void ReadStandardWidth(TBiffRecordCursor& c);
  void ReadDefaultRowHeight(TBiffRecordCursor& c);
  void ReadMergedCells(TBiffRecordCursor& c);
  void ReadDimensions(TBiffRecordCursor& c);
  void ReadWindow2(TBiffRecordCursor& c);
  void ReadString(TBiffRecordCursor& c);
  // Hands a formula cell that reads another book the result its record
  // cached; a cell of a data table gets it when the sheet's tables are placed.
  void HandCachedResult(std::int32_t col, std::int32_t row, const std::array<std::uint8_t, 8>& cached,
                        bool ofDataTable);
  void HandResult(std::int32_t col, std::int32_t row, TcxSSCellValue value, bool ofDataTable);
  // The cell of a formula that cannot be read takes the value its record cached.
  void KeepCachedValue(std::int32_t col, std::int32_t row, const std::array<std::uint8_t, 8>& cached,
                       std::int32_t xf);
  // The array formulas and data tables of the sheet, with the values its
  // data tables cached, once all its cells are read.
  void PlaceArraysAndTables();

  // Whether a cell position lies on a sheet (A1:IV65536); one beyond is
  // counted and its record left out.
  bool AcceptCellPosition(std::int32_t col, std::int32_t row);
  void SetCell(std::int32_t col, std::int32_t row, const std::u16string& text, TCellText kind,
               std::int32_t xf);
  void SetNumberCell(std::int32_t col, std::int32_t row, double value, std::int32_t xf);
  std::u16string ConvertFormula(std::int32_t col, std::int32_t row,
                                std::span<const std::uint8_t> tokens,
                                std::span<const std::uint8_t> extra, TcxBiffFormulaSource source);
  void SetFormulaCell(std::int32_t col, std::int32_t row, std::u16string text, std::int32_t xf);
  void ApplySharedFormula(std::int32_t col, std::int32_t row, const TSharedFormula& formula);
  void ReadSharedBody(TBiffRecordCursor& c, std::int32_t firstCol, std::int32_t firstRow,
                      std::uint16_t tokenLength, TcxBiffFormulaSource source);
  std::int32_t ColumnPixels(std::uint16_t width);
  // The used extent of the current sheet's cell records, from the current
  // record to the sheet's EOF: (columns, rows). Scanned once per sheet.
  std::pair<std::int32_t, std::int32_t> ScanSheetExtent();

  using TCellKey = std::uint64_t;  // row << 32 | column
  static TCellKey CellKey(std::int32_t col, std::int32_t row) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
           static_cast<std::uint32_t>(col);
  }

  IcxSpreadSheetBook* FOwner;
  IcxBiffFormulaConverter& FFuncConverter;
  TcxFormatCodeClassifier FFormatClassifier;
  char16_t FDecimalSeparator;

  // The stream is read front to back, and no record before the one being
  // handled is looked at again: what lies behind may be released. Whatever
  // outlives its record (strings, shared formula bodies) is copied.
  TReleasableBuffer FStreamData;
  std::span<const std::uint8_t> FStream;  // the stream's bytes in FStreamData
  TBiffRecord FRecord;  // the record being handled

  TcxBiffFormulaContext FContext;
  std::unordered_map<std::uint32_t, std::int32_t> FSheetOffsets;  // BOF offset -> page
  std::vector<std::int32_t> FBoundSheetPages;  // per BOUNDSHEET: its page, -1 for none
  std::int32_t FWorksheetCount = 0;
  std::vector<bool> FPageRead;
  std::size_t FFirstUnreadPage = 0;  // no page before it is unread
  std::vector<std::u16string> FSharedStringTable;
  std::vector<TPendingName> FPendingNames;
  // The other books the formulas read, in SUPBOOK order without this
  // workbook and add-in books; per SUPBOOK its place among them (-1 none).
  std::vector<TcxSSExternalBook> FExternalBooks;
  std::vector<std::int32_t> FSupBookBooks;
  // The formulas of workbook names of other books, read once the
  // EXTERNSHEET entries are known: (book, name, tokens).
  struct TExternalNameFormula {
    std::size_t Book = 0, Name = 0;
    std::vector<std::uint8_t> Tokens;
  };
  std::vector<TExternalNameFormula> FExternalNameFormulas;
  std::int32_t FCrnSheet = -1;  // the sheet the CRN records being read belong to
  bool FGlobalsFinished = false;
  // A formula cell whose string result the STRING record that follows holds.
  // The cell whose text result the next STRING record holds.
  struct TStringResultCell {
    std::int32_t Col = 0;
    std::int32_t Row = 0;
    bool OfDataTable = false;
    // Set when the string is the cell's value itself (its formula could
    // not be read): the cell's XF.
    std::optional<std::int32_t> ValueXf;
  };
  std::optional<TStringResultCell> FStringResultCell;
  std::deque<TcxSSFontRec> FFontArray;  // stable addresses for FontPtr
  std::vector<TcxSSCellStyleRec> FXFRecords;
  std::vector<bool> FXFIsDate;
  std::map<TxlsDataFormat, std::u16string> FCustomFormats;

  IcxBookSheet* FCurrentSheet = nullptr;
  std::int32_t FCurrentPage = -1;
  int FBofCount = 0;
  bool FInGlobals = false;
  int FSkipDepth = 0;  // nesting of substreams being skipped (charts and the like)
  std::int32_t FSheetsClosed = 0;
  std::optional<std::pair<std::int32_t, std::int32_t>> FSheetExtent;
  std::unordered_map<TCellKey, TSharedFormula> FSharedFormulas;
  // Cells met before the body of the shared or array formula they refer to.
  bool FHasLastAnchor = false;
  TCellKey FLastAnchor = 0;  // anchor named by the FORMULA record just read
  std::unordered_map<TCellKey, std::vector<TCellKey>> FPendingSharedCells;
  // The sheet's array formulas, data tables and the values its data table
  // cells cached: placed once the sheet's cells are read, since their cells'
  // records come before and after the ARRAY and TABLE records.
  struct TArrayFormula {
    TCellKey Anchor = 0;
    TRect Range;
    std::u16string Text;
  };
  struct TDataTable {
    TCellKey Anchor = 0;
    TRect Range;
    TcxSSDataTable Table;
  };
  struct TCachedResult {
    std::int32_t Col = 0;
    std::int32_t Row = 0;
    TcxSSCellValue Value;
  };
  std::vector<TArrayFormula> FSheetArrays;
  std::vector<TDataTable> FSheetTables;
  std::vector<TCachedResult> FTableResults;
  // The FORMULA records that point at each array formula's or data table's
  // first cell, by that cell.
  std::unordered_map<TCellKey, std::int64_t> FArrayParts;

  bool FHasUnknownFunction = false;
  std::uint64_t FCellsOutsideSheet = 0;
  bool FDate1904 = false;
  TcxProgressEvent FOnProgress;
  int FProgress = -1;
  int FPixelsPerInch;
  TFontHandle FMeasureFont = 0;
  int FDigitWidth = -1;  // pixel width of "1" in the default font, -1 before measuring
  std::u16string FDiagnostic;
  std::u16string FRefusal;
  TLeniency FShortRecords, FMissingStrings, FUnreadableFormulas;
};

} // namespace tabulora
