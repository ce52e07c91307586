#pragma once
// The short-lived access object for one cell of one sheet, the typing rules
// that turn typed or loaded text into a stored value, the rules that turn a
// stored cell back into its edit text, display text, alignment and value,
// and the cell protection predicates.

#include "model/cell_record.h"
#include "model/formulas_cache_link.h"
#include "model/loading_interfaces.h"
#include "model/model_types.h"
#include "platform/date_time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tabulora {

class TcxCustomSpreadSheetBook;
class TcxSSBookSheet;
class TcxSSCellStyle;
class TcxSSDataStorage;
struct TFormatSettings;

// Text starting with "=" (after blanks) and at least two characters long,
// except "=" followed by an error value alone: "=#REF!" stays text, while
// "=SUM(#REF!,A1)" is a formula.
bool IsFormulaText(std::u16string_view text);
// An array formula typed with its braces ("{=SUM(A1:A3*B1:B3)}"), and the
// formula without them (any other text as it stands, blanks trimmed).
bool IsArrayFormulaEntry(std::u16string_view text);
std::u16string ArrayFormulaText(std::u16string_view text);
// "TRUE" or "FALSE" in any case.
bool IsBooleanText(std::u16string_view text);

// What the typing rules make of a text typed into a cell of that format: a
// date/time (date set), a currency amount in 1/10000 (amount set), or a text
// stored as it stands (numbers among them).
enum TcxTypedTextKind : std::uint8_t { ttkText, ttkDateTime, ttkCurrency };
TcxTypedTextKind ClassifyTypedText(std::u16string_view text, TxlsDataFormat format,
                                   const TFormatSettings& settings, TDateTime& date,
                                   std::int64_t& amount);

// Whether a write to the cell is refused: never while a file loads; under the
// Excel protection style only on a protected book or sheet, by the cell's
// locked state (a position without a record by its column's lock-protect
// state); otherwise by the read-only book, sheet or cell style.
bool IsCellLocked(const TcxCustomSpreadSheetBook& book, const TcxSSBookSheet& sheet,
                  std::int32_t ACol, std::int32_t ARow);
inline bool CanEditCell(const TcxCustomSpreadSheetBook& book, const TcxSSBookSheet& sheet,
                        std::int32_t ACol, std::int32_t ARow) {
  return !IsCellLocked(book, sheet, ACol, ARow);
}
// Every cell of the inclusive rectangle is editable; an empty rectangle is.
bool CanModifyRange(const TcxCustomSpreadSheetBook& book, const TcxSSBookSheet& sheet,
                    const TRect& ARect);

class TcxSSCellObject : public IcxSpreadSheetCell {
public:
  // Opens the "Change cells" history group that every change made through
  // this object joins; the destructor closes it.
  TcxSSCellObject(TcxSSDataStorage& AOwner, std::int32_t ACol, std::int32_t ARow);
  ~TcxSSCellObject() override;
  TcxSSCellObject(const TcxSSCellObject&) = delete;
  TcxSSCellObject& operator=(const TcxSSCellObject&) = delete;

  std::int32_t Col() const { return FCol; }
  std::int32_t Row() const { return FRow; }
  TcxSSDataStorage& Owner() const { return FOwner; }

  // The edit text: what the user edits to change the cell.
  std::u16string Text() const;
  // The typed-text entry: formula, date/time, currency amount, percentage or text.
  void SetText(const std::u16string& AText) override { AssignText(AText, false, true); }
  void AssignText(const std::u16string& AText, bool AIsFormula, bool ACheckFormula) override;
  // With ANeedParse as SetText; without, the text is stored as plain text.
  void SetCellText(const std::u16string& AText, bool ANeedParse);
  // A string from a file, kept as that string whatever it looks like.
  void SetPlainText(const std::u16string& AText) override;
  void SetFormulaResult(const TcxSSCellValue& AValue) override;
  void SetNumberText(const std::u16string& AText) override;

  double DateTime() const;
  // Stores a date; a General cell gets format 21 (time only), 14 (date only) or 22.
  void SetDateTime(double AValue);
  TcxSSDataType DataType() const;
  TcxSSCellValue CellValue() const;
  // The value text, a number or boolean formatted with the cell's format
  // and the book's precision (not for the text format 49).
  std::u16string DisplayText() const;
  TcxDisplayTextAlignment DisplayTextAlignment() const;

  // The style accessor, created on first use.
  TcxSSCellStyle& Style();
  // The accessor takes over the settings of another style.
  void SetStyle(TcxSSCellStyle& AValue);
  bool StyleExist() const;
  std::unique_ptr<IcxSpreadSheetCellStyle> GetStyle() override;

  // Clears the read-only state of this cell's style, then copies the
  // source's edit text (typed) and style.
  void Assign(TcxSSCellObject& ASource);

private:
  TcxSSCellRec Record() const;
  TcxCustomSpreadSheetBook& Book() const;
  bool Locked() const;
  // A text entered into a cell of an array formula or data table: braces
  // enter it again over the whole array (true); anything else changes the
  // cell alone, which only an array of one cell allows (ESpreadSheetError
  // otherwise).
  bool EnteredIntoArray(const std::u16string* AText);
  // After a stored text: the row's automatic height and the book's update.
  void TextStored();

  std::int32_t FCol;
  bool FComplexAction = false;
  std::unique_ptr<TcxSSCellStyle> FCreatedStyle;
  TcxSSDataStorage& FOwner;
  std::int32_t FRow;
};

} // namespace tabulora
