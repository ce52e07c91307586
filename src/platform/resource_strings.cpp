/*
 * Holds the user-visible texts indexed by TResString: a constant table of English defaults and a
 * mutable copy made from it on first use. ResString reads the copy, and SetResString and
 * ResetResStrings change it. FormatResString fills the %s and %d placeholders of the current text
 * with caller-supplied strings, in order.
 */
#include "platform/resource_strings.h"

#include <array>

namespace tabulora {

namespace {

// One text per id; std::array initialisation leaves any entries not listed as empty views, and
// listing more than kCount does not compile.
constexpr size_t kCount = static_cast<size_t>(TResString::Count);

const std::array<std::u16string_view, kCount>& DefaultTexts() {
  // Lookup goes by the enum's numeric value, so these entries must follow TResString's order
  // exactly; the trailing comment on each line names the id it belongs to.
  static const std::array<std::u16string_view, kCount> texts = {
    u"Invalid page number",  // sInvalidPageNumber
    u"Cannot delete the last sheet",  // sCannotDeleteLastSheet
    u"Sheet caption invalid or already exist",  // sSheetCaptionInvalid
    u"Sheet",  // sDefaultSheetName
    u"Invalid file %s name",  // sInvalidFileName
    u"Invalid stream format",  // sInvalidStreamFormat
    u"Stream has unknown function's",  // sStreamHasUnknownFunction
    u"Invalid cell style",  // sInvalidCellStyle
    u"TRUE",  // sTrue
    u"FALSE",  // sFalse
    u"#NULL!",  // sErrNull
    u"#DIV/0!",  // sErrDivZero
    u"#VALUE!",  // sErrValue
    u"#REF!",  // sErrRef
    u"#NAME!",  // sErrName
    u"#NUM!",  // sErrNum
    u"#N/A!",  // sErrNA
    u"Error syntax in string expression",  // sErrorSyntax
    u"Calculation error. Formula cycled indexes present",  // sFormulaCycled
    u"Error constructing formula. Parsed expression error offset at",  // sErrorConstructingFormula
    u"Missing tokens",  // sMissingTokens
    u"Error - symbol ')' expected!",  // sSymbolExpected
    u"Error - unterminated string!",  // sUnterminatedString
    u"Unknown string expression - %s",  // sUnknownStringExpression
    u"Unknown token in expression",  // sUnknownToken
    u"Function need result",  // sFunctionNeedResult
    u"Error store workbook stream",  // sErrorStoreWorkbookStream
    u"Unknown function",  // sUnknownFunction
    u"Formula not construct",  // sFormulaNotConstruct
    u"Invalid name reference: %d",  // sInvalidNameReference
    u"Some modified cells are merged",  // sSomeCellsMerged
    u"Cannot change part of merged cells",  // sCannotChangeMergedPart
    u"Cannot change part of an array formula or data table",  // sCannotChangeArrayPart
    u"Change cells",  // sHistChangeCells
    u"Insert cells",  // sHistInsertCells
    u"Delete cells",  // sHistDeleteCells
    u"Merge cells",  // sHistMergeCells
    u"Split cells",  // sHistSplitCells
    u"Clear cells",  // sHistClearCells
    u"Clear all",  // sHistClearAll
    u"Format cells",  // sHistFormatCells
    u"Sort cells",  // sHistSortCells
    u"Cut cells",  // sHistCutCells
    u"Paste cells",  // sHistPasteCells
    u" x ",  // sRangeSeparator
    u"%d cells beyond column 256 or row 65536 could not be saved",  // sCellsBeyondSheetLimits
    u"%d formulas could not be saved",  // sFormulasNotSaved
    u"%d texts longer than 32767 characters were cut when saved",  // sTextsTruncated
    u"Invalid clipboard data format",  // sInvalidClipboardData
    u"Cannot paste beyond the last column or row of the sheet",  // sPasteBeyondSheet
    u"The cell is protected and cannot be changed",  // sCellProtected
    u"Change size",  // sHistChangeSize
    u"Insert",  // sModifyInsert
    u"Delete",  // sModifyDelete
    u"Shift cells right",  // sShiftCellsRight
    u"Shift cells left",  // sShiftCellsLeft
    u"Shift cells bottom",  // sShiftCellsBottom
    u"Shift cells top",  // sShiftCellsTop
    u"Entire row",  // sEntireRow
    u"Entire column",  // sEntireColumn
    u"Ok",  // sDialogOk
    u"Cancel",  // sDialogCancel
    u"%d cells beyond column 256 or row 65536 were left out",  // sCellsOutsideSheetLeftOut
    u"%d merged areas that overlap others or cover too many cells were left out",  // sMergedAreasLeftOut
    u"Cannot save %s: %s",  // sCannotSaveFile
    u"another program replaced the file during the save",  // sFileReplacedDuringSave
    u"Invalid stream format: %s",  // sStreamRefused
    u"Invalid stream format: %s (%s)",  // sStreamRefusedAt
    u"the file is not a compound document (OLE2)",  // sStreamNotCompoundFile
    u"the compound document holds no Workbook stream",  // sStreamNoWorkbook
    u"the compound document is damaged",  // sStreamContainerDamaged
    u"the Workbook stream is empty",  // sStreamEmpty
    u"the Workbook stream does not start with a BOF record",  // sStreamNoBof
    u"the workbook is not in the Excel 97-2003 format (BIFF8)",  // sStreamNotBiff8
    u"the workbook is encrypted",  // sStreamEncrypted
    u"a record runs past the end of the Workbook stream",  // sStreamRecordPastEnd
    u"%d cells refer to strings missing from the shared string table and were left empty (first: %s)",  // sStringsBeyondTable
    u"%d records are shorter than their fields; the missing bytes were read as zeros (first: %s)",  // sShortRecords
    u"%d formulas could not be read; their cells keep the values the file showed (first: %s)",  // sFormulasKeptAsValues
  };
  return texts;
}

std::array<std::u16string, kCount>& CurrentTexts() {
  // Runs once, on the first call, copying each default into an owned string so that SetResString
  // can replace it.
  static std::array<std::u16string, kCount> texts = [] {
    std::array<std::u16string, kCount> result;
    for (size_t i = 0; i < kCount; ++i) result[i] = std::u16string(DefaultTexts()[i]);
    return result;
  }();
  return texts;
}

} // namespace

const std::u16string& ResString(TResString id) {
  // The id must lie below TResString::Count, since operator[] does no bounds check. The returned
  // reference stays valid, but its content changes after a later SetResString or ResetResStrings.
  return CurrentTexts()[static_cast<size_t>(id)];
}

void SetResString(TResString id, std::u16string text) {
  // The new text is used by every later ResString and FormatResString call until ResetResStrings.
  CurrentTexts()[static_cast<size_t>(id)] = std::move(text);
}

void ResetResStrings() {
  // Copies every default back, undoing all earlier SetResString calls.
  for (size_t i = 0; i < kCount; ++i) CurrentTexts()[i] = std::u16string(DefaultTexts()[i]);
}

std::u16string FormatResString(TResString id, std::initializer_list<std::u16string_view> args) {
  const std::u16string& pattern = ResString(id);
  std::u16string result;
  auto arg = args.begin();
  // %s and %d are handled alike: each inserts the next argument as text, so a number must be
  // turned into text first. For example, sCannotSaveFile "Cannot save %s: %s" with {u"a.xls",
  // u"disk full"} gives "Cannot save a.xls: disk full".
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Once the arguments run out, or when '%' ends the text or is followed by another character,
    // the '%' is copied as it is, so "%d formulas…" with no arguments keeps "%d". Extra arguments
    // are ignored.
    if (pattern[i] == u'%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == u's' || pattern[i + 1] == u'd') && arg != args.end()) {
      result += *arg++;
      // Skips the placeholder's letter, so it is not copied after the argument.
      ++i;
    } else {
      result += pattern[i];
    }
  }
  return result;
}

} // namespace tabulora
