// The book's load and save entry points: the flows that drive the BIFF8
// reader through the loading interfaces and hand the book to the BIFF8
// writer. They are members of the book, defined here with the file format
// code so that the model itself knows nothing of BIFF.

#include "formula/formula_types.h"
#include "model/book.h"
#include "model/book_loading.h"
#include "platform/exceptions.h"
#include "platform/file_replacement.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/text_measurer.h"
#include "platform/unicode_text.h"
#include "styles/cell_style.h"
#include "styles/number_format.h"
#include "styles/style_cache.h"
#include "styles/text_conversion.h"
#include "xls/biff_formula_codec.h"
#include "xls/biff_reader.h"
#include "xls/biff_values.h"
#include "xls/biff_writer.h"
#include "xls/column_width_units.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace tabulora {

namespace {

std::u16string CountText(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  return std::u16string(digits.begin(), digits.end());
}

TxlsDataFormat ClassifyFileFormat(std::u16string_view code, TxlsDataFormat fileIndex) {
  TxlsDataFormat index = fileIndex;
  ClassifyFormatCode(code, index);
  return index;
}

// Which texts can read as a boolean word, decided cheaply for the many texts
// of a save: upper-casing maps each ASCII character to one character, so a
// text of ASCII characters only can match the upper-cased words only at their
// lengths; any other text goes through the full comparison.
class TBoolWordFilter {
public:
  TBoolWordFilter()
      : FTrueLength(UpperCase(BoolToText(true)).size()),
        FFalseLength(UpperCase(BoolToText(false)).size()) {}
  bool MayBeBool(std::u16string_view text) const {
    if (text.size() == FTrueLength || text.size() == FFalseLength) return true;
    return std::any_of(text.begin(), text.end(), [](char16_t ch) { return ch > 0x7F; });
  }

private:
  std::size_t FTrueLength, FFalseLength;
};

// The file value of a text cell. Numbers (in the book's locale), "TRUE" and
// "FALSE" and error texts are stored as such, as the user typed them; a cell
// in the text format or holding a string from a file stays a string, and a
// number cell from a file stays a number whatever its format.
TxlsCellValue TextCellValue(const TcxSSCellRec& rec, const TFormatSettings& settings,
                            const TBoolWordFilter& boolWords) {
  const std::u16string_view text = rec.Text;
  if (text.empty()) return std::monostate{};
  const bool asText =
      rec.LiteralText ||
      (!rec.LiteralNumber && rec.StylePtr && rec.StylePtr->FormatIndex == kTextFormat);
  if (asText) return text;
  double number = 0;
  if (TryTextToFloat(text, number, settings)) return number;
  bool flag = false;
  if (boolWords.MayBeBool(text) && TryTextToBool(text, flag)) return flag;
  if (auto error = TextToExcelError(text)) return *error;
  return text;
}

// A formula's last result as the file stores it; nothing for a formula that
// has not been evaluated.
TxlsCellValue FormulaResultValue(const TcxSSCellValue& value, std::u16string& textHolder) {
  if (const double* number = std::get_if<double>(&value)) return *number;
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  if (const std::u16string* text = std::get_if<std::u16string>(&value)) {
    textHolder = *text;
    return std::u16string_view(textHolder);
  }
  if (const TcxSSCellError* error = std::get_if<TcxSSCellError>(&value)) {
    if (auto code = TextToExcelError(ErrorCodeToStr(static_cast<TcxSSErrorCode>(error->Code))))
      return *code;
    return xeValue;
  }
  return std::monostate{};
}

// Twips of a row height per pixel at 96 pixels per inch, as the reader converts them.
constexpr double kRowUnitsPerPixel = 20.0 / 1.325;

// The size the file gave an element, while it still gives the element's size
// in pixels; 0 (the writer computes it from the pixels) once the size was
// changed after loading, by the automatic row height for instance.
std::int32_t FileSize(const TcxSSHeaderElement& e, double unitsPerPixel, int ppi) {
  if (e.OriginalSize <= 0) return 0;
  const double pixels = std::nearbyint(e.OriginalSize / unitsPerPixel * ppi / 96.0);
  return pixels == e.Size ? e.OriginalSize : 0;
}

// The same for a column width, counted in characters of digitWidth pixels.
std::int32_t ColumnFileSize(const TcxSSHeaderElement& e, int digitWidth, int ppi) {
  if (e.OriginalSize <= 0 || e.OriginalSize > 0xFFFF) return 0;
  return ColumnUnitsToPixels(static_cast<std::uint16_t>(e.OriginalSize), digitWidth, ppi) == e.Size
             ? e.OriginalSize
             : 0;
}

// The same for the default sizes, which the reader converts without the
// screen scale: STANDARDWIDTH (1/256 character) and DEFAULTROWHEIGHT (twips).
constexpr double kStandardWidthUnitsPerPixel = 25782.0 / 705.0;
constexpr double kDefaultRowUnitsPerPixel = 12.7;

std::int32_t DefaultFileSize(const TcxSSHeader& header, double unitsPerPixel) {
  const std::int32_t original = header.DefaultOriginalSize();
  if (original <= 0) return 0;
  return std::nearbyint(original / unitsPerPixel) == header.DefaultSize() ? original : 0;
}

// Runs the history's EndUpdate when leaving the scope, also on an exception.
class THistoryUpdate {
public:
  explicit THistoryUpdate(IcxSSHistory& history) : FHistory(history) { FHistory.BeginUpdate(); }
  ~THistoryUpdate() { FHistory.EndUpdate(); }
  THistoryUpdate(const THistoryUpdate&) = delete;
  THistoryUpdate& operator=(const THistoryUpdate&) = delete;

private:
  IcxSSHistory& FHistory;
};

} // namespace

void TcxCustomSpreadSheetBook::LoadFromFile(const std::string& AFileName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(AFileName, error))
    throw ESpreadSheetError(FormatResString(TResString::sInvalidFileName, {Utf8ToUtf16(AFileName)}));
  std::ifstream stream(AFileName, std::ios::binary);
  if (!stream)
    throw ESpreadSheetError(FormatResString(TResString::sInvalidFileName, {Utf8ToUtf16(AFileName)}));
  LoadFromStream(stream);
}

void TcxCustomSpreadSheetBook::LoadFromStream(std::istream& AStream) {
  const std::int32_t lockCount = FFormulasCache->LockCount();
  TcxSSBookLoading loading(*this);
  TcxFormulaReader formulaReader(FFormatSettings);
  auto reader = std::make_unique<TcxExcelFileReader>(&loading, formulaReader, ClassifyFileFormat,
                                                      FFormatSettings);
  FReadOnly = false;
  FHistory->Clear();
  FHistory->BeginUpdate();
  BeginUpdate();
  SetR1C1ReferenceStyle(false);
  FIsDataLoading = true;

  // Whatever happens, the book leaves the loading state, gets its row
  // heights and active page, and the locks return to what they were.
  auto finish = [&] {
    FIsDataLoading = false;
    if (FRowsAutoHeight) {
      for (auto& page : FPages) page->ApplyAutoHeights();
    }
    // A workbook of chart sheets only gives no page; the book always has one.
    if (FPages.empty()) AddSheetPage();
    FActivePage = -1;
    SetActivePage(0);
    if (FActivePage < 0) FActivePage = 0;  // a handler refused the change
    FIsLoaded = false;
    FFormulasCache->SetIsLoading(false);
    // The last EndUpdate recalculates and refreshes; a second UpdateControl
    // would only recalculate the same formulas again. Inside an update of the
    // caller's both do nothing.
    EndUpdate();
    reader.reset();
    FHistory->EndUpdate();
    FHistory->Clear();
    FFormulasCache->SetLockCount(lockCount);
  };

  try {
    FIsLoaded = true;
    if (!reader->AssignStream(AStream)) throw ESpreadSheetError(reader->Refusal());
    try {
      ClearAll();
      FFormulasCache->SetIsLoading(true);
      FFormulasCache->SetLock(true);
      FPalette = DefaultExcelPalette();
      reader->SetOnProgress([this](int percent) {
        if (OnProgress) OnProgress(*this, percent);
      });
      reader->OpenStream();
      SetDocumentModified(false);
    } catch (...) {
      // The reader's refusal says what was wrong where; any other failure
      // while reading is a stream that could not be read.
      const std::u16string refusal = reader->Refusal();
      ClearAll();
      FPalette = DefaultExcelPalette();
      AddSheetPage(ResString(TResString::sDefaultSheetName) + u"1");
      throw EdxException(refusal.empty() ? ResString(TResString::sInvalidStreamFormat) : refusal);
    }
    // Damage the reading got over is said, so that the book is never taken
    // for the whole file when it is not.
    if (reader->CellsOutsideSheet() > 0)
      ReportMessage(TMessageKind::mkWarning,
                    FormatResString(TResString::sCellsOutsideSheetLeftOut,
                                    {CountText(reader->CellsOutsideSheet())}));
    if (loading.MergedAreasLeftOut() > 0)
      ReportMessage(TMessageKind::mkWarning,
                    FormatResString(TResString::sMergedAreasLeftOut,
                                    {CountText(loading.MergedAreasLeftOut())}));
    if (reader->HasUnknownFunction())
      throw ESpreadSheetError(ResString(TResString::sStreamHasUnknownFunction));
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TcxCustomSpreadSheetBook::SaveToFile(const std::string& AFileName) {
  // Every failure names the file and says why, in the system's words where
  // the system refused: "Error store workbook stream" alone would not tell
  // the user that the disk is full.
  auto failure = [&AFileName](const std::u16string& reason) {
    return EcxExcelDataWriter(FormatResString(TResString::sCannotSaveFile, {Utf8ToUtf16(AFileName), reason}));
  };
  // The book counts as saved only once the file is in place.
  const bool modified = FModified;
  try {
    TFileReplacement file(AFileName);
    try {
      SaveToStream(file.Stream());
    } catch (const EdxException& e) {
      const std::u16string reason = file.WriteFailure();
      throw failure(reason.empty() ? e.Message() : reason);
    }
    file.Commit();
  } catch (const EFileReplaceError& e) {
    FModified = modified;
    throw failure(e.Message());
  }
}

void TcxCustomSpreadSheetBook::SaveToStream(std::ostream& AStream) {
  TcxExcelFileWriter writer;
  if (OnProgress) OnProgress(*this, 0);
  FHistory->Clear();
  std::uint64_t beyondLimits = 0;
  std::uint64_t unwrittenFormulas = 0;
  {
    THistoryUpdate historyUpdate(*FHistory);
    // Column widths count characters of the default style's font, as the
    // reader measures them in the file's XF 15.
    const int ppi = TextMeasurer().PixelsPerInch();
    int digitWidth = 0;
    if (const TcxSSFontRec* font = FStyleCache->DefaultStyleRec()->FontPtr) {
      const TFontHandle handle = CreateColumnMeasureFont(*font, ppi);
      digitWidth = MeasureDigitWidth(handle);
      if (handle != 0) TextMeasurer().DeleteFontHandle(handle);
    }
    const bool defaultLocked = HasCellState(FStyleCache->DefaultStyleRec()->CellState, cLocked);
    std::u16string resultText;
    std::vector<TPoint> formulaCells;
    std::vector<std::uint8_t> arrayData;  // the array constants that follow a formula's tokens
    const TBoolWordFilter boolWords;

    // A cell of an array formula or data table: its FORMULA record points at
    // the range's first cell, whose record the ARRAY or TABLE record follows
    // (the first cell comes first in the column-by-column order). An array
    // whose formula cannot be written is left out whole.
    std::set<std::pair<std::int32_t, std::int32_t>> unwrittenArrays;  // first cells
    auto writeArrayCell = [&](std::int32_t page, const TPoint& cell, const TcxSSCellRec& rec,
                              const TRect& array, bool replay) {
      const bool table = FFormulasCache->IsDataTable(rec.FuncRecPtr);
      TcxStackItem body;
      TcxSSDataTable inputs;
      if (cell.X == array.Left && cell.Y == array.Top) {
        bool written = false;
        if (table) {
          written = FFormulasCache->DataTableInputs(rec.FuncRecPtr, inputs);
        } else {
          body = TokensToExcelFormat(*rec.FuncRecPtr, writer.FormulaContext(&arrayData));
          written = !body.Empty() &&
                    body.Tokens.size() + arrayData.size() <= TcxExcelFileWriter::MaxFormulaTokenBytes;
        }
        if (!written) unwrittenArrays.insert({array.Left, array.Top});
      }
      if (unwrittenArrays.contains({array.Left, array.Top})) {
        if (!replay) ++unwrittenFormulas;
        return;
      }
      const TxlsBytes part = table ? TcxExcelFileWriter::DataTablePartTokens(array.Left, array.Top)
                                   : TcxExcelFileWriter::ArrayPartTokens(array.Left, array.Top);
      writer.SetCellFunction(page, cell.X, cell.Y,
                             FormulaResultValue(FFormulasCache->FuncValue(rec.FuncRecPtr), resultText),
                             part);
      if (cell.X != array.Left || cell.Y != array.Top) return;
      const TxlsCellRange range{array.Left, array.Top, array.Right, array.Bottom};
      if (table)
        writer.SetDataTable(page, range, inputs);
      else
        writer.SetArrayFormula(page, range, body.Tokens, arrayData);
    };

    // A sheet's records, described twice: first to measure them (and count
    // what the file cannot hold), then again while the writer streams them
    // to the file, so that no copy of the sheet's records is ever held.
    auto describeSheet = [&](std::int32_t page, bool replay) {
      if (OnProgress) OnProgress(*this, (replay ? 50 : 0) + page * 50 / PageCount());
      const TcxSSBookSheet& sheet = Pages(page);
      writer.SetProtection(page, sheet.Protected());

      const TcxSSHeader& cols = sheet.Cols();
      writer.SetDefaultColWidth(page, cols.DefaultSize(),
                                DefaultFileSize(cols, kStandardWidthUnitsPerPixel));
      for (std::int32_t i = 0; i < std::min(cols.Count(), TcxExcelFileWriter::MaxColumnCount); ++i) {
        const TcxSSHeaderElement& e = cols.Element(i);
        const bool hidden = (e.States & hsHidden) != 0;
        const bool lockProtect = (e.States & hsLockProtect) != 0;
        if (hidden || !(e.States & hsDefault) || !lockProtect)
          writer.SetColStyle(page, i, e.Size, ColumnFileSize(e, digitWidth, ppi),
                             lockProtect != defaultLocked, hidden);
      }
      const TcxSSHeader& rows = sheet.Rows();
      writer.SetDefaultRowHeight(page, rows.DefaultSize(),
                                 DefaultFileSize(rows, kDefaultRowUnitsPerPixel));
      for (std::int32_t i = 0; i < std::min(rows.Count(), TcxExcelFileWriter::MaxRowCount); ++i) {
        const TcxSSHeaderElement& e = rows.Element(i);
        const bool hidden = (e.States & hsHidden) != 0;
        if (hidden || !(e.States & hsDefault))
          writer.SetRowStyle(page, i, e.Size, FileSize(e, kRowUnitsPerPixel, ppi), hidden);
      }

      // Values first, then formulas, so that a formula's file position never
      // precedes the values it was loaded after. The first walk notes where
      // the formulas are, in the same column-by-column order, so the second
      // one visits only them.
      const TcxSSDataStorage& storage = sheet.DataStorage();
      TcxSSCellRec rec;
      formulaCells.clear();
      for (std::int32_t col = 0; col < storage.MaxColumn(); ++col) {
        const std::int32_t count = storage.GetColCellsCount(col);
        for (std::int32_t row = 0; row < count; ++row) {
          if (!storage.GetOwnCellRec(col, row, rec) || rec.DataType == dtControl) continue;
          if (col >= TcxExcelFileWriter::MaxColumnCount || row >= TcxExcelFileWriter::MaxRowCount) {
            if (!replay && (rec.DataType == dtFunction || !rec.Text.empty())) ++beyondLimits;
            continue;
          }
          if (rec.DataType == dtFunction) {
            formulaCells.push_back({col, row});
            continue;
          }
          writer.SelectStyle(*rec.StylePtr);
          if (rec.DataType == dtDateTime)
            writer.SetCellValue(page, col, row, rec.DateTime);
          else
            writer.SetCellValue(page, col, row, TextCellValue(rec, FFormatSettings, boolWords));
        }
      }
      unwrittenArrays.clear();
      for (const TPoint& cell : formulaCells) {
        storage.GetOwnCellRec(cell.X, cell.Y, rec);
        writer.SelectStyle(*rec.StylePtr);
        TRect array;
        if (rec.FuncRecPtr && FFormulasCache->ArrayRange(rec.FuncRecPtr, array)) {
          writeArrayCell(page, cell, rec, array, replay);
          continue;
        }
        const TcxStackItem tokens =
            rec.FuncRecPtr
                ? TokensToExcelFormat(*rec.FuncRecPtr, writer.FormulaContext(&arrayData))
                : TcxStackItem{};
        if (tokens.Empty()) {
          if (!replay) ++unwrittenFormulas;
          continue;
        }
        writer.SetCellFunction(page, cell.X, cell.Y,
                               FormulaResultValue(FFormulasCache->FuncValue(rec.FuncRecPtr),
                                                  resultText),
                               tokens.Tokens, arrayData);
      }

      std::vector<TxlsCellRange> merged;
      for (const TRect& r : storage.MergedCells().Rects())
        merged.push_back({r.Left, r.Top, r.Right, r.Bottom});
      writer.SetMergedCells(page, merged);
    };

    writer.SetPageCount(PageCount());
    writer.SetSheetReplay([&describeSheet](int page) { describeSheet(page, true); });
    writer.SetPalette(FPalette);
    writer.SetProtection(-1, FProtected);
    for (const TcxSSExternalBook& book : FFormulasCache->ExternalBooks()) writer.AddExternalBook(book);
    // One NAME per defined name, in list order (formulas refer to them by
    // position), each with its sheet: an area, or the tokens of its formula.
    const std::int32_t nameCount = FFormulasCache->NameCount();
    for (std::int32_t i = 0; i < nameCount; ++i) {
      const TcxSSDefinedNameInfo name = FFormulasCache->NameAt(i);
      TcxSSFuncRec formula;
      TcxStackItem tokens;
      if (!name.IsDeleted && FFormulasCache->NameFormula(i, formula)) {
        tokens = TokensToExcelFormat(formula, writer.FormulaContext(&arrayData));
        // A formula BIFF8 cannot hold stands for what the engine makes of
        // it: #NAME!.
        if (tokens.Empty()) tokens.Tokens = {0x1C, ErrorCodeToBiff(ecName)};
      } else {
        arrayData.clear();
        tokens.Tokens = writer.NameAreaTokens(
            name.Page, {name.Area.Left, name.Area.Top, name.Area.Right, name.Area.Bottom},
            name.IsDeleted);
      }
      writer.DefineName(name.Name, name.Scope,
                        static_cast<std::uint16_t>(name.Options | (name.IsDeleted ? kNameHidden : 0)),
                        tokens.Tokens, arrayData);
    }
    writer.SetDefaultStyle(*FStyleCache->DefaultStyleRec());
    for (std::int32_t page = 0; page < PageCount(); ++page) {
      writer.AddSheet(Pages(page).Caption(), Pages(page).ShowGrid(),
                      PageVisible(page) ? svVisible : svHidden);
      describeSheet(page, false);
    }
    writer.SaveToStream(AStream);
  }
  if (OnProgress) OnProgress(*this, 100);
  SetDocumentModified(false);

  // What could not be stored is said, so that a saved file is never taken
  // for a complete one when it is not.
  beyondLimits += writer.OutOfRangeCellCount();
  if (beyondLimits > 0)
    ReportMessage(TMessageKind::mkWarning,
                  FormatResString(TResString::sCellsBeyondSheetLimits, {CountText(beyondLimits)}));
  unwrittenFormulas += writer.UnwrittenFormulaCount();
  if (unwrittenFormulas > 0)
    ReportMessage(TMessageKind::mkWarning,
                  FormatResString(TResString::sFormulasNotSaved, {CountText(unwrittenFormulas)}));
  if (writer.TruncatedTextCount() > 0)
    ReportMessage(TMessageKind::mkWarning,
                  FormatResString(TResString::sTextsTruncated,
                                  {CountText(writer.TruncatedTextCount())}));
}

} // namespace tabulora
