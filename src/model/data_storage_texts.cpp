// The storage side of the typing rules: storing texts, formulas and dates,
// and reading a cell back as edit text and display text.

#include "model/book.h"
#include "model/cell_object.h"
#include "model/data_storage.h"
#include "formula/general_number.h"
#include "styles/number_format.h"
#include "styles/ss_utils.h"
#include "styles/style_cache.h"
#include "styles/text_conversion.h"

#include <cmath>

namespace tabulora {

namespace {


bool IsPercentFormat(TxlsDataFormat format) { return format == 9 || format == 10; }

TxlsDataFormat FormatOf(const TcxSSCellRec& rec) {
  return rec.StylePtr ? rec.StylePtr->FormatIndex : TxlsDataFormat{0};
}

// Half a second: the finest step a date typed back as text keeps.
constexpr double kDateRoundTrip = 0.5 / 86400.0;

bool ReadsBackAs(const std::u16string& text, double value, const TFormatSettings& settings) {
  TDateTime back = 0;
  double number = 0;
  if (TryTextToFloat(text, number, settings)) return false;  // typed back it is a number
  return TryTextToDateTime(text, back, settings) && std::fabs(back - value) < kDateRoundTrip;
}

// The edit text of a date/time cell. The cell's own format is used when its
// text reads back as the same value; formats that drop parts ("d-mmm",
// "mm:ss") or put the day first in a month-first locale would change the
// value when the edit is confirmed unchanged, so those cells are edited as
// the locale's short date and long time instead.
std::u16string DateEditText(double value, TxlsDataFormat format, const TFormatSettings& settings,
                            const std::u16string& storedText) {
  TcxSSColor color = 0;
  std::u16string text = TcxSSUtils::FormatText(value, format, 0, color, settings);
  if (ReadsBackAs(text, value, settings)) return text;
  const double day = std::floor(value);
  const double time = value - day;
  std::u16string dateText, timeText;
  if (day != 0 || time == 0) dateText = TcxSSUtils::FormatText(day, 14, 0, color, settings);
  if (time != 0) timeText = TcxSSUtils::FormatText(time, 21, 0, color, settings);
  text = dateText.empty() ? timeText : timeText.empty() ? dateText : dateText + u" " + timeText;
  if (ReadsBackAs(text, value, settings)) return text;
  return storedText;  // the serial itself: typed back it keeps the value
}

// The formula of the position's own record: a position of a merged area
// without one reads as the top-left cell, whose formula is not its to drop.
TcxSSFuncRec* OwnFormula(const TcxSSDataStorage& storage, std::int32_t col, std::int32_t row) {
  TcxSSCellRec own;
  return storage.GetOwnCellRec(col, row, own) && own.DataType == dtFunction ? own.FuncRecPtr : nullptr;
}

} // namespace

void TcxSSDataStorage::StoreCellText(std::int32_t ACol, std::int32_t ARow,
                                     const std::u16string& AText, bool AIsFormula,
                                     bool ACheckFormula) {
  if (!IsRowAllowed(ARow) || ACol < 0 || ARow < 0) return;
  TcxCustomSpreadSheetBook& book = ParentBook();
  TcxSSCellRec rec;
  GetCellRec(ACol, ARow, rec);
  TcxSSFuncRec* oldFormula = OwnFormula(*this, ACol, ARow);
  const TxlsDataFormat format = FormatOf(rec);
  // A position of a merged area without a record of its own reads as the
  // top-left cell, but holds no reference to its style: it stores its own.
  GetStyledCellRec(ACol, ARow, rec);
  const bool isFormula =
      AIsFormula || (ACheckFormula && IsFormulaText(AText) && format != kTextFormat);

  rec.Text = AText;
  rec.LiteralText = false;
  rec.LiteralNumber = false;
  rec.DataType = dtText;
  rec.FuncRecPtr = nullptr;
  rec.DateTime = 0;
  if (!isFormula && IsPercentFormat(format)) {
    const std::size_t percent = AText.find(u'%');
    if (percent != std::u16string::npos) {
      std::u16string rest = AText;
      rest.erase(percent, 1);
      double number = 0;
      if (TryTextToFloat(rest, number, book.FormatSettings()))
        rec.Text = FloatToGeneralText(number / 100, book.FormatSettings().DecimalSeparator);
    }
  }
  // The old formula goes only after the store, so that the history's
  // snapshot of the cell still finds it.
  SetCellRec(ACol, ARow, rec);
  if (oldFormula) book.FormulasCache().DestroyFunction(oldFormula);
  if (isFormula) book.FormulasCache().AddFunction(CurrentPage(), ACol, ARow);
}

void TcxSSDataStorage::StoreCellPlainText(std::int32_t ACol, std::int32_t ARow,
                                          const std::u16string& AText,
                                          TcxLiteralKind ALiteral) {
  if (!IsRowAllowed(ARow) || ACol < 0 || ARow < 0) return;
  TcxSSCellRec rec;
  GetStyledCellRec(ACol, ARow, rec);  // the position's own style (see StoreCellText)
  TcxSSFuncRec* oldFormula = OwnFormula(*this, ACol, ARow);
  rec.Text = AText;
  rec.LiteralText = ALiteral == lkText;
  rec.LiteralNumber = ALiteral == lkNumber;
  rec.DataType = dtText;
  rec.FuncRecPtr = nullptr;
  rec.DateTime = 0;
  SetCellRec(ACol, ARow, rec);
  if (oldFormula) ParentBook().FormulasCache().DestroyFunction(oldFormula);
}

void TcxSSDataStorage::StoreCellDateTime(std::int32_t ACol, std::int32_t ARow, double AValue) {
  if (!IsRowAllowed(ARow) || ACol < 0 || ARow < 0) return;
  TcxSSCellRec rec;
  GetStyledCellRec(ACol, ARow, rec);  // the position's own style (see StoreCellText)
  TcxSSFuncRec* oldFormula = OwnFormula(*this, ACol, ARow);
  rec.Text = FloatToGeneralText(AValue, ParentBook().FormatSettings().DecimalSeparator);
  rec.LiteralText = false;
  rec.LiteralNumber = false;
  rec.DateTime = AValue;
  rec.DataType = dtDateTime;
  rec.FuncRecPtr = nullptr;
  SetCellRec(ACol, ARow, rec);
  if (oldFormula) ParentBook().FormulasCache().DestroyFunction(oldFormula);
}

std::u16string TcxSSDataStorage::GetCellEditText(std::int32_t ACol, std::int32_t ARow) const {
  const TcxCustomSpreadSheetBook& book = ParentBook();
  TcxSSCellRec rec;
  GetCellRec(ACol, ARow, rec);
  if (rec.DataType == dtFunction) {
    if (!rec.FuncRecPtr) return rec.Text;
    std::u16string text = book.FormulasCache().FormulaText(*rec.FuncRecPtr);
    if (text.empty()) return rec.Text;
    // A cell of an array formula or data table shows it in braces.
    TRect range;
    if (book.FormulasCache().ArrayRange(rec.FuncRecPtr, range)) return u'{' + text + u'}';
    return text;
  }
  if (rec.LiteralText) return rec.Text;
  const TxlsDataFormat format = FormatOf(rec);
  double number = 0;
  if (IsDateTimeFormat(format) && TryTextToFloat(rec.Text, number, book.FormatSettings()))
    return DateEditText(number, format, book.FormatSettings(), rec.Text);
  if (IsPercentFormat(format) && TryTextToFloat(rec.Text, number, book.FormatSettings()))
    return FloatToGeneralText(number * 100, book.FormatSettings().DecimalSeparator) + u"%";
  return rec.Text;
}

std::u16string TcxSSDataStorage::GetCellDisplayText(std::int32_t ACol, std::int32_t ARow,
                                                    std::uint16_t& AColor) const {
  // Read in place: a whole sheet is shown cell by cell, and copying each
  // text out of its record would cost an allocation for most numbers.
  const TcxSSStoredCell* cell = ResolveAt(ACol, ARow);
  if (!cell) return {};  // the default record: an empty text
  const TcxCustomSpreadSheetBook& book = ParentBook();
  const TxlsDataFormat format = cell->StylePtr ? cell->StylePtr->FormatIndex : TxlsDataFormat{0};
  switch (cell->DataType()) {
    case dtFunction:
      if (cell->FuncRecPtr())
        return book.FormulasCache().FuncRecToDisplayText(cell->FuncRecPtr(), AColor, true);
      break;
    case dtDateTime:
      return TcxSSUtils::FormatText(cell->DateTime, format, book.Precision(), AColor,
                                    book.FormatSettings());
    default: break;
  }
  TcxSSStoredCell::TTextBuffer buffer;
  const std::u16string_view text = cell->TextView(buffer);
  double number = 0;
  if (cell->DataType() != dtFunction && !cell->LiteralText() && format != kTextFormat &&
      TryTextToFloat(text, number, book.FormatSettings()))
    return TcxSSUtils::FormatText(number, format, book.Precision(), AColor, book.FormatSettings());
  return std::u16string(text);
}

std::u16string TcxSSDataStorage::GetCellValueDisplayText(std::int32_t ACol, std::int32_t ARow) const {
  const TcxCustomSpreadSheetBook& book = ParentBook();
  TcxSSCellRec rec;
  GetCellRec(ACol, ARow, rec);
  TcxSSColor color = 0;
  std::u16string text;
  switch (rec.DataType) {
    case dtFunction:
      text = rec.FuncRecPtr ? book.FormulasCache().FuncRecToDisplayText(rec.FuncRecPtr, color, false)
                            : rec.Text;
      break;
    case dtDateTime:
      text = FloatToGeneralText(rec.DateTime, book.FormatSettings().DecimalSeparator);
      break;
    default: text = rec.Text; break;
  }
  const TxlsDataFormat format = FormatOf(rec);
  if (format == kTextFormat || (rec.DataType == dtText && rec.LiteralText)) return text;
  double number = 0;
  bool flag = false;
  if (TryTextToFloat(text, number, book.FormatSettings()))
    return TcxSSUtils::FormatText(number, format, book.Precision(), color, book.FormatSettings());
  if (TryTextToBool(text, flag))
    return TcxSSUtils::FormatText(flag ? 1 : 0, format, book.Precision(), color,
                                  book.FormatSettings());
  return text;
}

TcxDisplayTextAlignment TcxSSDataStorage::GetCellDisplayTextAlignment(std::int32_t ACol,
                                                                     std::int32_t ARow) const {
  // Read in place, as the display text: the grid asks for every cell it shows.
  const TcxSSStoredCell* cell = ResolveAt(ACol, ARow);
  const TcxSSCellStyleRec* style = cell ? cell->StylePtr : FDefaultCellRec.StylePtr;
  const TcxHorzTextAlign align = style ? style->HorzAlign : haGENERAL;
  if (align != haGENERAL) return static_cast<TcxDisplayTextAlignment>(align - 1);
  if (!cell) return dtaLEFT;  // the default record: an empty text
  // A number of a file is a number in the text format as well.
  const bool textFormat = style && style->FormatIndex == kTextFormat &&
                          !(cell->DataType() == dtText && cell->LiteralNumber());
  if (textFormat || (cell->DataType() == dtText && cell->LiteralText())) return dtaLEFT;
  const TcxCustomSpreadSheetBook& book = ParentBook();
  TcxSSStoredCell::TTextBuffer buffer;
  std::u16string result;
  std::u16string_view text = cell->TextView(buffer);
  if (cell->DataType() == dtFunction && cell->FuncRecPtr()) {
    TcxSSColor color = 0;
    result = book.FormulasCache().FuncRecToDisplayText(cell->FuncRecPtr(), color, false);
    text = result;
  }
  double number = 0;
  if (TryTextToFloat(text, number, book.FormatSettings())) return dtaRIGHT;
  if (IsBooleanText(text)) return dtaCENTER;
  return dtaLEFT;
}

TcxSSCellValue TcxSSDataStorage::GetCellValue(std::int32_t ACol, std::int32_t ARow) const {
  const TcxSSStoredCell* cell = ResolveAt(ACol, ARow);
  if (!cell) return std::u16string();  // the default cell: an empty text
  switch (cell->DataType()) {
    case dtFunction:
      return cell->Ptr ? ParentBook().FormulasCache().FuncValue(cell->FuncRecPtr())
                       : TcxSSCellValue(std::int32_t{0});
    case dtDateTime: return cell->DateTime;
    case dtControl:
      return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(cell->Ptr));
    case dtText: break;
  }
  TcxSSStoredCell::TTextBuffer buffer;
  const std::u16string_view text = cell->TextView(buffer);
  if (cell->LiteralText()) return std::u16string(text);
  double number = 0;
  if (TryTextToFloat(text, number, ParentBook().FormatSettings())) return number;
  bool flag = false;
  if (TryTextToBool(text, flag)) return flag;
  return std::u16string(text);
}

std::unique_ptr<TcxSSCellObject> TcxSSDataStorage::CreateAccessCellObject(std::int32_t ACol,
                                                                          std::int32_t ARow) {
  return std::make_unique<TcxSSCellObject>(*this, ACol, ARow);
}

} // namespace tabulora
