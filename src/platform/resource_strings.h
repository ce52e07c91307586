#pragma once
// Every user-visible text of the engine in one table: messages, history
// descriptions, the boolean and error value texts, the default sheet name.
// The entries hold the default English texts; a translator (the GUI's) may
// replace them at start-up. Function names live in the function table.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tabulora {

enum class TResString {
  sInvalidPageNumber,
  sCannotDeleteLastSheet,
  sSheetCaptionInvalid,
  sDefaultSheetName,
  sInvalidFileName,
  sInvalidStreamFormat,
  sStreamHasUnknownFunction,
  sInvalidCellStyle,
  sTrue,
  sFalse,
  sErrNull,
  sErrDivZero,
  sErrValue,
  sErrRef,
  sErrName,
  sErrNum,
  sErrNA,
  sErrorSyntax,
  sFormulaCycled,
  sErrorConstructingFormula,
  sMissingTokens,
  sSymbolExpected,
  sUnterminatedString,
  sUnknownStringExpression,
  sUnknownToken,
  sFunctionNeedResult,
  sErrorStoreWorkbookStream,
  sUnknownFunction,
  sFormulaNotConstruct,
  sInvalidNameReference,
  sSomeCellsMerged,
  sCannotChangeMergedPart,
  sCannotChangeArrayPart,
  sHistChangeCells,
  sHistInsertCells,
  sHistDeleteCells,
  sHistMergeCells,
  sHistSplitCells,
  sHistClearCells,
  sHistClearAll,
  sHistFormatCells,
  sHistSortCells,
  sHistCutCells,
  sHistPasteCells,
  sRangeSeparator,
  sCellsBeyondSheetLimits,
  sFormulasNotSaved,
  sTextsTruncated,
  sInvalidClipboardData,
  sPasteBeyondSheet,
  sCellProtected,
  sHistChangeSize,
  // The cells dialog of inserting and deleting.
  sModifyInsert,
  sModifyDelete,
  sShiftCellsRight,
  sShiftCellsLeft,
  sShiftCellsBottom,
  sShiftCellsTop,
  sEntireRow,
  sEntireColumn,
  sDialogOk,
  sDialogCancel,
  sCellsOutsideSheetLeftOut,
  sMergedAreasLeftOut,
  sCannotSaveFile,
  sFileReplacedDuringSave,
  sStreamRefused,
  sStreamRefusedAt,
  sStreamNotCompoundFile,
  sStreamNoWorkbook,
  sStreamContainerDamaged,
  sStreamEmpty,
  sStreamNoBof,
  sStreamNotBiff8,
  sStreamEncrypted,
  sStreamRecordPastEnd,
  sStringsBeyondTable,
  sShortRecords,
  sFormulasKeptAsValues,
  Count
};

// The current text of an entry.
const std::u16string& ResString(TResString id);

// Replaces the text of an entry (translation).
void SetResString(TResString id, std::u16string text);

// Restores every entry to its default text.
void ResetResStrings();

// The text of an entry with each "%s" or "%d" replaced by the next argument.
std::u16string FormatResString(TResString id, std::initializer_list<std::u16string_view> args);

} // namespace tabulora
