#pragma once
// The BIFF8 writer: builds a Workbook stream while the book describes itself
// through the operations below, then writes it wrapped in a compound
// document. The globals start from a fixed template (BOF, tab ids, window,
// four fonts, two formats, seventeen XF records, external references) into
// which fonts, XF records, sheet entries, the palette, names and protection
// are inserted. Sizes are known before the first byte is written, because the
// container prefix needs the stream size and every BOUNDSHEET its sheet's
// stream offset.
//
// Sheet records are either kept in memory as they come, or, for large books,
// streamed (SetSheetReplay): while the book describes itself they are only
// measured, and when the file is written each sheet is asked to describe its
// records once more, which then go straight to the destination. Memory then
// stays at the size of the globals and the shared strings, whatever the
// number of cells.
//
// The writer takes plain values and knows nothing of the book: texts are
// written as texts (recognising numbers, booleans and error values in the
// book's text cells is the save flow's job, with the book's locale), and a
// formula arrives as already encoded BIFF8 token bytes together with its last
// result.
//
// The save flow calls, in this order: SetPageCount; SetSheetReplay when the
// sheet records are streamed; SetPalette; SetProtection (-1, book);
// DefineName for each name; SetDefaultStyle; then per sheet
// AddSheet, SetProtection, SetDefaultColWidth, SetColStyle per column,
// SetDefaultRowHeight, SetRowStyle per row, the cells (SelectStyle before
// each; value cells first, then formula cells), SetMergedCells; last
// SaveToStream. Afterwards OutOfRangeCellCount, UnwrittenFormulaCount and
// TruncatedTextCount tell what the file could not hold.

#include "model/formulas_cache_link.h"
#include "styles/style_types.h"
#include "xls/biff_formula_codec.h"
#include "xls/biff_writer_bytes.h"
#include "xls/sst_string_table.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tabulora {

// How a sheet shows in the sheet tabs (the BOUNDSHEET visibility byte).
enum TxlsSheetVisibility : std::uint8_t { svVisible = 0, svHidden = 1, svVeryHidden = 2 };

// Error values as BIFF8 stores them in BOOLERR and formula results.
enum TxlsErrorValue : std::uint8_t {
  xeNull = 0x00,
  xeDivZero = 0x07,
  xeValue = 0x0F,
  xeRef = 0x17,
  xeName = 0x1D,
  xeNum = 0x24,
  xeNA = 0x2A
};

// The error value whose text (as the engine shows it, or as Excel spells it:
// "#NAME?", "#N/A") this is; nothing for any other text.
std::optional<TxlsErrorValue> TextToExcelError(std::u16string_view AText);

// A cell value or a formula's last result: empty, number, boolean, error or
// text. The text is only viewed; the writer copies what it keeps.
using TxlsCellValue =
    std::variant<std::monostate, double, bool, TxlsErrorValue, std::u16string_view>;

// An inclusive rectangle of zero-based column and row indexes.
struct TxlsCellRange {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
};

using TxlsPalette = std::array<std::uint32_t, kPaletteColorCount>;  // 0x00BBGGRR each

// Describes the records of one sheet again: the calls made for it after its
// AddSheet (protection, default sizes, columns, rows, cells, merged cells),
// with the same arguments in the same order.
using TxlsSheetReplay = std::function<void(int APage)>;

class TcxExcelFileWriter {
public:
  // BIFF8 sheet limits; cells beyond them cannot be stored.
  static constexpr std::int32_t MaxColumnCount = 256;
  static constexpr std::int32_t MaxRowCount = 65536;
  // Texts up to this length are stored in the cell record (LABEL), longer
  // ones in the shared string table (LABELSST).
  static constexpr std::size_t MaxLabelLength = 250;
  // Longest cell text BIFF8 holds; longer texts are cut (TruncatedTextCount).
  static constexpr std::size_t MaxTextLength = 32767;

  // Sizes given in pixels are converted to file units at the scale
  // pixels per inch / 96, with the screen's resolution (the text measurer's)
  // or the one given.
  TcxExcelFileWriter();
  explicit TcxExcelFileWriter(int APixelsPerInch);
  ~TcxExcelFileWriter();
  TcxExcelFileWriter(const TcxExcelFileWriter&) = delete;
  TcxExcelFileWriter& operator=(const TcxExcelFileWriter&) = delete;

  // Releases everything (the sheet replay too) and starts again from the template.
  void Clear();

  // Streams the sheet records (set before the first AddSheet; each sheet is
  // then described right after its AddSheet): from now on they are measured
  // instead of kept, and writing the stream calls AReplay for each page in
  // turn, writing its records as they are described again.
  // A replay that differs from the first description (other sizes, a new
  // style, font, shared string or add-in function) raises EcxExcelDataWriter:
  // the offsets and globals written before it would no longer hold.
  void SetSheetReplay(TxlsSheetReplay AReplay);

  // The number of sheets the book will add.
  int PageCount() const { return FPageCount; }
  void SetPageCount(int AValue) { FPageCount = AValue; }

  // Stores the palette and adds the PALETTE and STYLE records.
  void SetPalette(const TxlsPalette& APalette);
  // PROTECT for the book (APage < 0) or for a sheet.
  void SetProtection(int APage, bool IsProtect);
  // A NAME of the workbook for a 3-D area of a sheet: DefineName with
  // NameAreaTokens; a deleted definition is written hidden.
  void DefineName(std::u16string_view AName, int APage, const TxlsCellRange& AArea,
                  bool IsDeleted);
  // A NAME of a sheet (AScope, -1 for the workbook) with its option bits
  // (a built-in name is written as its code) and its formula: the encoded
  // BIFF8 tokens and the values of their array constants.
  void DefineName(std::u16string_view AName, int AScope, std::uint16_t AOptions,
                  std::span<const std::uint8_t> ATokens, std::span<const std::uint8_t> AExtra = {});
  // The tokens of a name of an area of a sheet, or of an area of no sheet
  // when APage is not among the PageCount() sheets; a deleted name, and one
  // of no sheet and no area, is an invalid area (#REF!).
  TxlsBytes NameAreaTokens(int APage, const TxlsCellRange& AArea, bool IsDeleted) const;
  // Adapts the default cell format (XF 15) to the book's default style and
  // adds the default style with its lock flag inverted (for unlocked columns).
  void SetDefaultStyle(const TcxSSCellStyleRec& AStyle);

  // Most sheets a file of this writer holds: the EXTERNSHEET record, with an
  // entry per sheet, must fit one record.
  static constexpr int MaxSheetCount = (8224 - 2) / 6;

  // Creates the next sheet; sheet pages are numbered from 0 in this order.
  // Beyond MaxSheetCount raises EcxExcelDataWriter.
  // The first sheet that is not hidden is the active one when the file opens.
  void AddSheet(std::u16string_view ACaption, bool VisibleGrid, TxlsSheetVisibility AVisibility);

  // STANDARDWIDTH: AOriginalSize (1/256 of a character) as the file gave it,
  // or 0 to compute it from ASize in pixels.
  void SetDefaultColWidth(int APage, int ASize, int AOriginalSize = 0);
  // DEFAULTROWHEIGHT: AOriginalSize (twips) as the file gave it, or 0 to
  // compute it from ASize in pixels.
  void SetDefaultRowHeight(int APage, int ASize, int AOriginalSize = 0);
  // AOriginalSize: the width in 1/256 of a character as the file gave it, or 0
  // to compute it from AWidth in pixels, in characters of the default style's
  // font as the reader measures them. IsLocked: the column's lock state
  // differs from the default style's.
  void SetColStyle(int APage, int ACol, int AWidth, int AOriginalSize, bool IsLocked,
                   bool IsHidden);
  // AOriginalSize: the height in twips as the file gave it, or 0 to compute it
  // from AHeight in pixels.
  void SetRowStyle(int APage, int ARow, int AHeight, int AOriginalSize, bool IsHidden);

  // Another book the formulas read (a workbook or a DDE or OLE link), with
  // its names and the values Excel last read from it: SUPBOOK, EXTERNNAME,
  // XCT and CRN records. Books are numbered from 1 in the order added, as
  // formula tokens number them; add them after SetPageCount, before the
  // names and the first sheet.
  void AddExternalBook(const TcxSSExternalBook& ABook);

  // Makes AStyle the format of the following cell records; until a style is
  // selected they use the default cell format (XF 15).
  void SelectStyle(const TcxSSCellStyleRec& AStyle);

  // A value cell: empty → BLANK, number → NUMBER, boolean or error → BOOLERR,
  // text → LABEL, or LABELSST beyond MaxLabelLength characters (an empty text
  // is BLANK). A number that is not finite cannot be stored and becomes #NUM!.
  // Cells beyond the sheet limits are left out and counted.
  void SetCellValue(int APage, int ACol, int ARow, const TxlsCellValue& AValue);
  // A FORMULA cell with its last result (a text result follows in a STRING
  // record; an empty AResult stores 0) and the encoded BIFF8 tokens. The file
  // asks for recalculation on load. A formula without tokens or with more than
  // MaxFormulaTokenBytes is left out and counted (UnwrittenFormulaCount).
  // AExtra (the values of array constants) follows the tokens and counts
  // towards that limit.
  void SetCellFunction(int APage, int ACol, int ARow, const TxlsCellValue& AResult,
                       std::span<const std::uint8_t> AParsedExpr,
                       std::span<const std::uint8_t> AExtra = {});
  static constexpr std::size_t MaxFormulaTokenBytes = 8224 - 22;
  // The tokens of a FORMULA record of a cell of an array formula, or of a
  // data table, whose first cell is (AFirstCol, AFirstRow): they point at
  // the ARRAY or TABLE record that follows the first cell's FORMULA record.
  static TxlsBytes ArrayPartTokens(int AFirstCol, int AFirstRow);
  static TxlsBytes DataTablePartTokens(int AFirstCol, int AFirstRow);
  // ARRAY: the formula of an array formula over ARange, with its encoded
  // BIFF8 tokens and the values of their array constants. Written right
  // after the FORMULA record of the range's first cell.
  void SetArrayFormula(int APage, const TxlsCellRange& ARange, std::span<const std::uint8_t> AParsedExpr,
                       std::span<const std::uint8_t> AExtra = {});
  // TABLE: a data table over ARange with its inputs, written right after the
  // FORMULA record of the range's first cell.
  void SetDataTable(int APage, const TxlsCellRange& ARange, const TcxSSDataTable& ATable);
  // The EXTERNSHEET entries the formula encoder adds after those of the
  // sheets (spans of sheets, the add-in book), and the functions called by
  // name, written as EXTERNNAME records of an add-in SUPBOOK. Ask for them
  // after SetPageCount or after the last AddSheet.
  TcxExternSheetTable& ExternSheets();
  TcxAddInFunctionNames& AddInFunctionNames();
  // The encoder's context for the formulas of this file; arrayData receives
  // the values of array constants.
  TcxBiffWriteContext FormulaContext(std::vector<std::uint8_t>* arrayData);

  // MERGEDCELLS records of at most 1024 ranges. Ranges starting beyond the
  // sheet limits are left out; ranges reaching beyond them are cut at them.
  void SetMergedCells(int APage, std::span<const TxlsCellRange> ARanges);

  // What could not be written, so that the save flow can report it.
  std::uint64_t OutOfRangeCellCount() const { return FOutOfRangeCellCount; }
  std::uint64_t UnwrittenFormulaCount() const { return FUnwrittenFormulaCount; }
  std::uint64_t TruncatedTextCount() const { return FTruncatedTextCount; }

  // The size in bytes of the Workbook stream, and the stream itself without
  // its container; both fill in the BOUNDSHEET offsets.
  std::uint64_t WorkbookStreamSize();
  void WriteWorkbookStream(std::ostream& AStream);
  // The whole file: the compound document prefix, the Workbook stream and the
  // zero fill to a whole sector. A destination that fails raises
  // EcxExcelDataWriter ("Error store workbook stream").
  void SaveToStream(std::ostream& AStream);

private:
  struct TxlsTreeNode {
    std::uint16_t RecType = 0;
    TxlsBytes Data;
  };
  using TxlsNodeList = std::list<TxlsTreeNode>;
  using TxlsNodeLink = TxlsNodeList::iterator;

  // A sheet's records between its BOF and EOF, serialised as they come.
  // They start with a fixed head (INDEX, DIMENSIONS, WINDOW2, REFMODE) whose
  // DIMENSIONS and WINDOW2 are patched later; with a sheet replay only the
  // head is kept and the rest is counted.
  struct TxlsSheetInfo {
    std::uint16_t SheetId = 0;
    TxlsNodeLink LinkToBoundSheet;
    TxlsBytes Records;
    std::uint64_t RecordsSize = 0;  // of all its records, kept or not
    std::uint16_t FirstStyle = 0;    // the selected XF when its records began
    std::uint32_t RowsAfterLast = 0;
    std::uint16_t ColumnsAfterLast = 0;
  };
  // Where a replayed sheet's records go while the stream is written.
  struct TxlsReplayTarget {
    std::size_t Page = 0;
    std::ostream* Stream = nullptr;
    TxlsBytes Buffer;
    std::uint64_t Written = 0;
  };

  void BuildTemplate();
  TxlsNodeLink InsertAfter(TxlsNodeLink APosition, std::uint16_t ARecType, TxlsBytes AData);
  TxlsSheetInfo& Sheet(int APage);
  void AppendSheetRecord(TxlsSheetInfo& ASheet, std::uint16_t ARecType, const TxlsBytes& AData);
  void WriteReplayedSheet(std::ostream& AStream, std::size_t AIndex);
  // Starts a cell record (row, column, XF) in FCellData when the cell fits
  // the sheet limits.
  bool BeginCell(TxlsSheetInfo& ASheet, int ACol, int ARow);
  std::uint32_t SharedStringIndex(std::u16string_view AText);
  void AppendStringRecord(TxlsSheetInfo& ASheet, std::u16string_view AText);
  std::u16string_view CellText(std::u16string_view AText);

  std::uint16_t FontIndex(const TcxSSFontRec* AFont);
  TxlsBytes XFData(const TcxSSCellStyleRec& AStyle);
  std::uint16_t AppendXF(TxlsBytes AData);
  double Scale() const { return FPixelsPerInch / 96.0; }
  int DigitWidth();
  std::uint64_t GlobalsSize() const;
  std::uint64_t ComputeOffsets();
  void SelectActiveSheet();

  int FPixelsPerInch;
  int FPageCount = 0;

  TxlsNodeList FGlobals;
  TxlsNodeLink FWindow1;
  TxlsNodeLink FLastFont;
  TxlsNodeLink FDefaultCellXF;
  TxlsNodeLink FCurrentStylePtr;  // the last XF: new XF records follow it
  std::optional<TxlsNodeLink> FPaletteLink;
  TxlsNodeLink FTabId;
  TxlsNodeLink FSupBook;
  TxlsNodeLink FExternSheet;
  std::unique_ptr<TcxExternSheetTable> FExternSheets;
  int FExternalBookCount = 0;
  std::unique_ptr<TcxAddInFunctionNames> FAddInNames;
  std::optional<TxlsNodeLink> FAddInSupBook;  // placed with the first add-in function
  std::size_t FPlacedAddInNames = 0;  // EXTERNNAME records already in FGlobals
  // Completes the globals with what formulas asked for: the add-in book
  // with its functions, and the EXTERNSHEET entries beyond the sheets'.
  void PlaceFormulaLinks();
  std::vector<std::unique_ptr<TxlsSheetInfo>> FSheets;

  // Fonts and XF records already emitted, keyed by their record data.
  std::unordered_map<std::string, std::uint16_t> FFontsList;
  std::unordered_map<std::string, std::uint16_t> FStylesList;
  // The XF index last found for a style record, with the contents it had
  // then: the book hands the same few shared records for thousands of cells,
  // and a record whose contents still match needs no XF data built again.
  struct TxlsStyleMemo {
    TcxSSCellStyleRec Style;
    TcxSSFontRec Font;
    std::uint16_t XFIndex = 0;
  };
  std::unordered_map<const TcxSSCellStyleRec*, TxlsStyleMemo> FStyleMemo;
  // The data of the cell record being built, reused from cell to cell.
  TxlsBytes FCellData;
  std::uint16_t FFontCount = 0;
  std::uint16_t FXFCount = 0;
  std::uint16_t FCurrentStyle = 15;
  std::uint16_t DefUnLockStyle = 15;
  // The font of XF 15, in which the reader counts column widths, and the
  // pixel width of its "1" (-1 before it is measured).
  TcxSSFontRec FDefaultFont;
  int FDigitWidth = -1;

  TSSTStringTable FSST;

  TxlsSheetReplay FSheetReplay;
  std::optional<TxlsReplayTarget> FReplayTarget;  // set while a sheet is replayed

  std::uint64_t FOutOfRangeCellCount = 0;
  std::uint64_t FUnwrittenFormulaCount = 0;
  std::uint64_t FTruncatedTextCount = 0;
};

} // namespace tabulora
