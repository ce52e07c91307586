/*
 * Keeps the engine's texts where Qt's translation tools can find them. QT_TRANSLATE_NOOP marks
 * each English source under the context "tabulora::EngineTexts" without translating it at compile
 * time, and the array pairs each source with its TResString. TranslateEngineTexts looks each
 * source up in the installed translators at run time and writes the result into the engine's table
 * through SetResString, so it has an effect only once the translators are installed. Calling it
 * again overwrites every entry with the current translation. EngineTextSource always gives the
 * untranslated English text.
 */
#include "shell/engine_texts.h"

#include <QCoreApplication>

#include <array>

namespace tabulora {

namespace {

// One catalogue entry. Source points at a string literal with static storage, so entries can be
// kept in a constexpr array.
struct TEngineText {
  // The array's size is tied to TResString::Count. EngineTextSource finds an entry by position,
  // while TranslateEngineTexts writes by Id, so each entry must sit at the index equal to its Id's
  // value, and a new enum value needs an entry at the same place.
  TResString Id;
  // The literal is read as UTF-8 by both fromUtf8 and translate. The "%s" and "%d" markers stay in
  // the text because FormatResString fills them later, one argument each in order, so a
  // translation must keep the same markers in the same order.
  const char* Source;
};

// The engine's texts as the translation catalogues know them: the same
// English texts as the engine's own table, in its order.
constexpr std::array<TEngineText, static_cast<std::size_t>(TResString::Count)> kEngineTexts = {{
    {TResString::sInvalidPageNumber, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Invalid page number")},
    {TResString::sCannotDeleteLastSheet, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Cannot delete the last sheet")},
    {TResString::sSheetCaptionInvalid, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Sheet caption invalid or already exist")},
    {TResString::sDefaultSheetName, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Sheet")},
    {TResString::sInvalidFileName, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Invalid file %s name")},
    {TResString::sInvalidStreamFormat, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Invalid stream format")},
    {TResString::sStreamHasUnknownFunction, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Stream has unknown function's")},
    {TResString::sInvalidCellStyle, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Invalid cell style")},
    {TResString::sTrue, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "TRUE")},
    {TResString::sFalse, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "FALSE")},
    {TResString::sErrNull, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "#NULL!")},
    {TResString::sErrDivZero, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "#DIV/0!")},
    {TResString::sErrValue, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "#VALUE!")},
    {TResString::sErrRef, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "#REF!")},
    {TResString::sErrName, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "#NAME!")},
    {TResString::sErrNum, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "#NUM!")},
    {TResString::sErrNA, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "#N/A!")},
    {TResString::sErrorSyntax, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Error syntax in string expression")},
    {TResString::sFormulaCycled, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Calculation error. Formula cycled indexes present")},
    {TResString::sErrorConstructingFormula, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Error constructing formula. Parsed expression error offset at")},
    {TResString::sMissingTokens, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Missing tokens")},
    {TResString::sSymbolExpected, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Error - symbol ')' expected!")},
    {TResString::sUnterminatedString, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Error - unterminated string!")},
    {TResString::sUnknownStringExpression, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Unknown string expression - %s")},
    {TResString::sUnknownToken, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Unknown token in expression")},
    {TResString::sFunctionNeedResult, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Function need result")},
    {TResString::sErrorStoreWorkbookStream, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Error store workbook stream")},
    {TResString::sUnknownFunction, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Unknown function")},
    {TResString::sFormulaNotConstruct, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Formula not construct")},
    {TResString::sInvalidNameReference, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Invalid name reference: %d")},
    {TResString::sSomeCellsMerged, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Some modified cells are merged")},
    {TResString::sCannotChangeMergedPart, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Cannot change part of merged cells")},
    {TResString::sCannotChangeArrayPart, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Cannot change part of an array formula or data table")},
    {TResString::sHistChangeCells, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Change cells")},
    {TResString::sHistInsertCells, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Insert cells")},
    {TResString::sHistDeleteCells, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Delete cells")},
    {TResString::sHistMergeCells, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Merge cells")},
    {TResString::sHistSplitCells, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Split cells")},
    {TResString::sHistClearCells, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Clear cells")},
    {TResString::sHistClearAll, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Clear all")},
    {TResString::sHistFormatCells, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Format cells")},
    {TResString::sHistSortCells, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Sort cells")},
    {TResString::sHistCutCells, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Cut cells")},
    {TResString::sHistPasteCells, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Paste cells")},
    {TResString::sRangeSeparator, QT_TRANSLATE_NOOP("tabulora::EngineTexts", " x ")},
    {TResString::sCellsBeyondSheetLimits, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "%d cells beyond column 256 or row 65536 could not be saved")},
    {TResString::sFormulasNotSaved, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "%d formulas could not be saved")},
    {TResString::sTextsTruncated, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "%d texts longer than 32767 characters were cut when saved")},
    {TResString::sInvalidClipboardData, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Invalid clipboard data format")},
    {TResString::sPasteBeyondSheet, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Cannot paste beyond the last column or row of the sheet")},
    {TResString::sCellProtected, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "The cell is protected and cannot be changed")},
    {TResString::sHistChangeSize, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Change size")},
    {TResString::sModifyInsert, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Insert")},
    {TResString::sModifyDelete, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Delete")},
    {TResString::sShiftCellsRight, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Shift cells right")},
    {TResString::sShiftCellsLeft, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Shift cells left")},
    {TResString::sShiftCellsBottom, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Shift cells bottom")},
    {TResString::sShiftCellsTop, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Shift cells top")},
    {TResString::sEntireRow, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Entire row")},
    {TResString::sEntireColumn, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Entire column")},
    {TResString::sDialogOk, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Ok")},
    {TResString::sDialogCancel, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Cancel")},
    {TResString::sCellsOutsideSheetLeftOut, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "%d cells beyond column 256 or row 65536 were left out")},
    {TResString::sMergedAreasLeftOut, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "%d merged areas that overlap others or cover too many cells were left out")},
    {TResString::sCannotSaveFile, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Cannot save %s: %s")},
    {TResString::sFileReplacedDuringSave, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "another program replaced the file during the save")},
    {TResString::sStreamRefused, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Invalid stream format: %s")},
    {TResString::sStreamRefusedAt, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "Invalid stream format: %s (%s)")},
    {TResString::sStreamNotCompoundFile, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "the file is not a compound document (OLE2)")},
    {TResString::sStreamNoWorkbook, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "the compound document holds no Workbook stream")},
    {TResString::sStreamContainerDamaged, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "the compound document is damaged")},
    {TResString::sStreamEmpty, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "the Workbook stream is empty")},
    {TResString::sStreamNoBof, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "the Workbook stream does not start with a BOF record")},
    {TResString::sStreamNotBiff8, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "the workbook is not in the Excel 97-2003 format (BIFF8)")},
    {TResString::sStreamEncrypted, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "the workbook is encrypted")},
    {TResString::sStreamRecordPastEnd, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "a record runs past the end of the Workbook stream")},
    {TResString::sStringsBeyondTable, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "%d cells refer to strings missing from the shared string table and were left empty (first: %s)")},
    {TResString::sShortRecords, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "%d records are shorter than their fields; the missing bytes were read as zeros (first: %s)")},
    {TResString::sFormulasKeptAsValues, QT_TRANSLATE_NOOP("tabulora::EngineTexts", "%d formulas could not be read; their cells keep the values the file showed (first: %s)")},
}};

} // namespace

// id must be below TResString::Count, since std::array's operator[] does not check bounds. The
// result comes from this array rather than the engine's table, so it stays English after
// translation; for example, sTrue gives "TRUE".
QString EngineTextSource(TResString id) {
  return QString::fromUtf8(kEngineTexts[static_cast<std::size_t>(id)].Source);
}

// Each entry is written even when no translation exists, because translate then returns the source
// text. The entry therefore gets the English default back, and a later call after a translator is
// removed restores English.
void TranslateEngineTexts() {
  for (const TEngineText& text : kEngineTexts) {
    // This context must match the QT_TRANSLATE_NOOP context exactly, or the catalogue entries are
    // not found and the English source comes back.
    const QString translated = QCoreApplication::translate("tabulora::EngineTexts", text.Source);
    // toStdU16String gives the UTF-16 form that the engine's std::u16string table holds.
    SetResString(text.Id, translated.toStdU16String());
  }
}

} // namespace tabulora
