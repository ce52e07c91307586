/*
 * Implements the cell access object together with the text predicates and protection checks it
 * relies on. A TcxSSCellObject opens a history group on construction, if history accepts actions,
 * and closes it on destruction, so every write made through one object undoes as one step. Each
 * text setter first refuses the write through Locked, then runs EnteredIntoArray, which may
 * redirect the text to the whole array or throw. It then stores through the owning data storage
 * and ends with TextStored. AssignText uses ClassifyTypedText with the cell's current format to
 * pick between the date, currency and plain-text paths, and a General cell may get a new format
 * from that choice.
 */
#include "model/cell_object.h"

#include "formula/general_number.h"
#include "model/array_ranges.h"
#include "model/book.h"
#include "model/book_sheet.h"
#include "model/data_storage.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "styles/cell_style.h"
#include "styles/number_format.h"
#include "styles/ss_utils.h"
#include "styles/style_cache.h"
#include "styles/text_conversion.h"

#include <cmath>

namespace tabulora {

namespace {

// The formats chosen for recognised values. Their style positions (what
// TcxSSCellStyle::SetFormat takes) equal their indexes.
constexpr TxlsDataFormat kCurrencyFormat = 8;
constexpr TxlsDataFormat kDateFormat = 14;
constexpr TxlsDataFormat kTimeFormat = 21;
constexpr TxlsDataFormat kDateTimeFormat = 22;

// Only U+0020 is trimmed, so tabs and other blanks stay part of the text.
std::u16string_view TrimmedSpaces(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// A record without a style pointer counts as General, so it is open to the date and currency
// rules.
TxlsDataFormat FormatOf(const TcxSSCellRec& rec) {
  return rec.StylePtr ? rec.StylePtr->FormatIndex : kGeneralFormat;
}

} // namespace

// "=" alone, or "  =  ", trims to one character and stays text; in "= #REF! " the blanks on both
// sides of the error are trimmed before comparing.
bool IsFormulaText(std::u16string_view text) {
  const std::u16string_view t = TrimmedSpaces(text);
  if (t.size() < 2 || t.front() != u'=') return false;
  // An error constant written alone after "=" stays text. Inside a formula an
  // error such as #REF! is an operand: the edit text of a formula that lost a
  // reference must type back as that formula, not as text.
  const std::u16string_view rest = TrimmedSpaces(t.substr(1));
  if (rest.empty() || rest.front() != u'#') return true;
  // The match ignores case, so a lower-case error after "=" also stays text.
  static constexpr TResString kErrors[] = {TResString::sErrNull, TResString::sErrDivZero,
                                           TResString::sErrValue, TResString::sErrRef,
                                           TResString::sErrName, TResString::sErrNum,
                                           TResString::sErrNA};
  for (TResString error : kErrors)
    if (SameTextIgnoreCase(rest, ResString(error))) return false;
  // Excel's own spellings of the two that differ.
  return !SameTextIgnoreCase(rest, u"#NAME?") && !SameTextIgnoreCase(rest, u"#N/A");
}

bool IsArrayFormulaEntry(std::u16string_view text) {
  const std::u16string_view t = TrimmedSpaces(text);
  // "{=}" is long enough to qualify; ArrayFormulaText strips only the outer braces, so "{=A1}"
  // gives "=A1" with its "=" kept.
  return t.size() >= 3 && t.front() == u'{' && t.back() == u'}' && t[1] == u'=';
}

std::u16string ArrayFormulaText(std::u16string_view text) {
  const std::u16string_view t = TrimmedSpaces(text);
  return std::u16string(IsArrayFormulaEntry(t) ? t.substr(1, t.size() - 2) : t);
}

bool IsBooleanText(std::u16string_view text) {
  bool flag = false;
  // The parsed value is discarded; only whether the text parses matters.
  return TryTextToBool(text, flag);
}

bool IsCellLocked(const TcxCustomSpreadSheetBook& book, const TcxSSBookSheet& sheet,
                  std::int32_t ACol, std::int32_t ARow) {
  // Checked first, so loading a file writes into protected cells.
  if (book.IsDataLoading()) return false;
  const TcxSSDataStorage& storage = sheet.DataStorage();
  if (book.ExcelProtectionStyle()) {
    if (!book.Protected() && !sheet.Protected()) return false;
    // A position without a record has no style to read, so its column's lock-protect state
    // decides.
    if (!storage.HasCell(ACol, ARow)) return sheet.Cols().IsElementLockProtect(ACol);
    TcxSSCellRec rec;
    storage.GetCellRec(ACol, ARow, rec);
    return rec.StylePtr && HasCellState(rec.StylePtr->CellState, cLocked);
  }
  // Under the other protection style, a read-only book or sheet locks every cell before any cell
  // style is read.
  if (book.ReadOnly() || sheet.ReadOnly()) return true;
  TcxSSCellRec rec;
  storage.GetCellRec(ACol, ARow, rec);
  return rec.StylePtr && HasCellState(rec.StylePtr->CellState, cReadOnly);
}

bool CanModifyRange(const TcxCustomSpreadSheetBook& book, const TcxSSBookSheet& sheet,
                    const TRect& ARect) {
  if (ARect.Right < ARect.Left || ARect.Bottom < ARect.Top) return true;
  // Without protection no cell can be locked: no need to visit them.
  if (book.IsDataLoading() ||
      (book.ExcelProtectionStyle() && !book.Protected() && !sheet.Protected()))
    return true;
  for (std::int32_t col = ARect.Left; col <= ARect.Right; ++col)
    for (std::int32_t row = ARect.Top; row <= ARect.Bottom; ++row)
      if (IsCellLocked(book, sheet, col, row)) return false;
  return true;
}

TcxSSCellObject::TcxSSCellObject(TcxSSDataStorage& AOwner, std::int32_t ACol, std::int32_t ARow)
    : FCol(ACol), FOwner(AOwner), FRow(ARow) {
  IcxSSHistory& history = Book().History();
  // FComplexAction holds whether a group was actually started, so the destructor stops only a
  // group this object opened.
  if (history.AcceptsActions())
    FComplexAction = history.StartComplexAction(ResString(TResString::sHistChangeCells));
}

TcxSSCellObject::~TcxSSCellObject() {
  // The style accessor may still store the cell's style: inside the group.
  FCreatedStyle.reset();
  if (FComplexAction) Book().History().StopComplexAction();
}

TcxCustomSpreadSheetBook& TcxSSCellObject::Book() const { return FOwner.ParentBook(); }

TcxSSCellRec TcxSSCellObject::Record() const {
  TcxSSCellRec rec;
  FOwner.GetCellRec(FCol, FRow, rec);
  return rec;
}

bool TcxSSCellObject::Locked() const { return IsCellLocked(Book(), FOwner.Owner(), FCol, FRow); }

bool TcxSSCellObject::EnteredIntoArray(const std::u16string* AText) {
  const IcxSSFormulasCache& formulas = Book().FormulasCache();
  TRect range;
  // While formulas load, or outside any array range, the text goes to this cell as usual.
  if (formulas.IsLoading() || !CellArrayRange(FOwner.Owner(), FCol, FRow, range)) return false;
  if (AText && IsArrayFormulaEntry(*AText)) {
    TcxSSCellRec rec;
    FOwner.GetCellRec(FCol, FRow, rec);
    // A data table is never entered again by braces; the text falls through to the one-cell check.
    if (!formulas.IsDataTable(rec.FuncRecPtr)) {
      FOwner.Owner().SetArrayFormula(range, *AText);
      return true;
    }
  }
  // For an array covering A1:B2 this throws; for a one-cell array it returns false and the cell is
  // overwritten like any other.
  if (range.Left != range.Right || range.Top != range.Bottom)
    throw ESpreadSheetError(ResString(TResString::sCannotChangeArrayPart));
  return false;
}

void TcxSSCellObject::TextStored() {
  FOwner.Owner().ApplyAutoHeight(FRow);
  Book().UpdateControl();
}

std::u16string TcxSSCellObject::Text() const { return FOwner.GetCellEditText(FCol, FRow); }

TcxTypedTextKind ClassifyTypedText(std::u16string_view text, TxlsDataFormat format,
                                   const TFormatSettings& settings, TDateTime& date,
                                   std::int64_t& amount) {
  double number = 0;
  // A number returns ttkText at once, since the model stores numbers as their text, so a number is
  // never tried as a date or currency.
  if (TryTextToFloat(text, number, settings)) return ttkText;
  // A cell formatted as text or as a number tries neither rule, so what is typed into it stays
  // text.
  if ((format == kGeneralFormat || IsDateTimeFormat(format)) &&
      TryTextToDateTime(text, date, settings))
    return ttkDateTime;
  if ((format == kGeneralFormat || IsCurrencyFormat(format)) &&
      TryTextToCurrency(text, amount, settings))
    return ttkCurrency;
  return ttkText;
}

void TcxSSCellObject::AssignText(const std::u16string& AText, bool AIsFormula,
                                 bool ACheckFormula) {
  if (Locked() || EnteredIntoArray(&AText)) return;
  const TFormatSettings& settings = Book().FormatSettings();
  const TxlsDataFormat format = FormatOf(Record());
  TDateTime date = 0;
  std::int64_t amount = 0;
  const TcxTypedTextKind kind = ClassifyTypedText(AText, format, settings, date, amount);
  if (kind == ttkDateTime) {
    SetDateTime(date);
    TextStored();
    return;
  }
  if (kind == ttkCurrency) {
    // The amount is in 1/10000: 125000 is stored as the text "12.5", written with the book's
    // decimal separator.
    FOwner.StoreCellText(
        FCol, FRow,
        FloatToGeneralText(static_cast<double>(amount) / 10000.0, settings.DecimalSeparator),
        false, true);
    // Only a General cell gets the currency format; a format already set stays.
    if (format == kGeneralFormat) Style().SetFormat(kCurrencyFormat);
    TextStored();
    return;
  }
  // Whether the text becomes a formula is decided by StoreCellText from the two flags.
  FOwner.StoreCellText(FCol, FRow, AText, AIsFormula, ACheckFormula);
  TextStored();
}

void TcxSSCellObject::SetCellText(const std::u16string& AText, bool ANeedParse) {
  if (ANeedParse) {
    SetText(AText);
    return;
  }
  // With no text, any array of more than one cell throws here.
  if (Locked() || EnteredIntoArray(nullptr)) return;
  FOwner.StoreCellPlainText(FCol, FRow, AText, lkNone);
  TextStored();
}

void TcxSSCellObject::SetPlainText(const std::u16string& AText) {
  if (Locked() || EnteredIntoArray(nullptr)) return;
  FOwner.StoreCellPlainText(FCol, FRow, AText, lkText);
  TextStored();
}

void TcxSSCellObject::SetNumberText(const std::u16string& AText) {
  if (Locked() || EnteredIntoArray(nullptr)) return;
  FOwner.StoreCellPlainText(FCol, FRow, AText, lkNumber);
  TextStored();
}

void TcxSSCellObject::SetFormulaResult(const TcxSSCellValue& AValue) {
  const TcxSSCellRec rec = Record();
  // Only a formula cell with a formula record keeps the file's result; for any other cell the
  // value is dropped.
  if (rec.DataType == dtFunction && rec.FuncRecPtr)
    Book().FormulasCache().KeepFileResult(rec.FuncRecPtr, AValue);
}

double TcxSSCellObject::DateTime() const { return Record().DateTime; }

void TcxSSCellObject::SetDateTime(double AValue) {
  if (EnteredIntoArray(nullptr)) return;
  FOwner.StoreCellDateTime(FCol, FRow, AValue);
  // The format is read after the store and changes only while it is General.
  if (FormatOf(Record()) != kGeneralFormat) return;
  // 0.5 floors to 0 and gets the time format; 45000 equals its floor and gets the date format;
  // 45000.25 gets date and time, and so does -0.5, whose floor is -1.
  const double day = std::floor(AValue);
  if (day == 0)
    Style().SetFormat(kTimeFormat);
  else if (AValue == day)
    Style().SetFormat(kDateFormat);
  else
    Style().SetFormat(kDateTimeFormat);
}

TcxSSDataType TcxSSCellObject::DataType() const { return Record().DataType; }

TcxSSCellValue TcxSSCellObject::CellValue() const { return FOwner.GetCellValue(FCol, FRow); }

std::u16string TcxSSCellObject::DisplayText() const {
  return FOwner.GetCellValueDisplayText(FCol, FRow);
}

TcxDisplayTextAlignment TcxSSCellObject::DisplayTextAlignment() const {
  return FOwner.GetCellDisplayTextAlignment(FCol, FRow);
}

TcxSSCellStyle& TcxSSCellObject::Style() {
  // The accessor is kept until the destructor resets it, so repeated calls share one object.
  if (!FCreatedStyle)
    FCreatedStyle = std::make_unique<TcxSSCellStyle>(Book().StyleCache(), &FOwner, FCol, FRow);
  return *FCreatedStyle;
}

void TcxSSCellObject::SetStyle(TcxSSCellStyle& AValue) { Style().Assign(AValue); }

bool TcxSSCellObject::StyleExist() const {
  // True once the accessor exists, even if nothing was set through it.
  return FCreatedStyle != nullptr || Record().StylePtr != Book().StyleCache().DefaultStyleRec();
}

std::unique_ptr<IcxSpreadSheetCellStyle> TcxSSCellObject::GetStyle() {
  // Each call returns a new accessor, separate from the one Style() keeps.
  return std::make_unique<TcxSSCellStyle>(Book().StyleCache(), &FOwner, FCol, FRow);
}

void TcxSSCellObject::Assign(TcxSSCellObject& ASource) {
  // Clearing read-only first lets the Locked check in SetText pass under the read-only style; the
  // source's style, read-only state included, is copied only after the text.
  Style().SetReadOnly(false);
  SetText(ASource.Text());
  Style().Assign(ASource.Style());
}

} // namespace tabulora
