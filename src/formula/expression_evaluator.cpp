// Evaluation side of the formula handler: the value stack, the fetch helpers
// with their coercions, the operators and the function call.

#include <algorithm>
#include <cmath>

#include "formula/formulas_cache.h"
#include "formula/function_handler.h"
#include "formula/function_library_support.h"
#include "formula/function_table.h"
#include "formula/general_number.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"
#include "platform/date_time.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "styles/text_conversion.h"

namespace tabulora {

namespace {

bool IsReferenceCode(std::uint8_t code) { return IsReferenceToken(code); }

// Whether an item holds one token: a union of references holds several.
bool IsSingleToken(const TcxStackItem& item) {
  // TokenSize measures only the first token, so this is true just when that token fills the whole
  // buffer. Two references joined by the union operator make one item whose first token is shorter
  // than the buffer.
  return TokenSize(item.Tokens.data(), item.Tokens.size()) == item.Tokens.size();
}

// Whether every token of an item is a reference (a reference or a union).
bool IsReferenceItem(const TcxStackItem& item) {
  const std::vector<std::uint8_t>& t = item.Tokens;
  // Walks the item token by token. A size of zero means the bytes cannot be measured, and the walk
  // stops with false rather than looping.
  for (std::size_t pos = 0; pos < t.size();) {
    const std::size_t size = TokenSize(t.data() + pos, t.size() - pos);
    if (size == 0 || !IsReferenceCode(t[pos])) return false;
    pos += size;
  }
  // An empty item has no tokens to test and counts as no reference.
  return !t.empty();
}

// The first value of an array constant, which stands for the whole array
// where one value is asked for.
const TcxArrayValue* FirstArrayValue(const TcxStackItem& item, TcxArrayConstant& array) {
  // The array is decoded into the caller's object, so the returned pointer lives only as long as
  // that object. A token that does not decode gives null, which every caller here turns into
  // #VALUE!.
  if (!ReadArrayToken(item.Tokens.data(), item.Tokens.size(), array)) return nullptr;
  return &array.Values.front();
}

} // namespace

// Copies a cached cell value of another book into the array-value form. A variant alternative not
// tested here leaves the default-constructed value.
TcxArrayValue ArrayValueOf(const TcxSSCellValue& value) {
  TcxArrayValue v;
  if (const double* number = std::get_if<double>(&value)) {
    v.Kind = TcxArrayValueKind::Number;
    v.Number = *number;
  } else if (const bool* flag = std::get_if<bool>(&value)) {
    v.Kind = TcxArrayValueKind::Boolean;
    v.Boolean = *flag;
  } else if (const std::u16string* text = std::get_if<std::u16string>(&value)) {
    v.Kind = TcxArrayValueKind::String;
    v.Text = *text;
  } else if (const TcxSSCellError* error = std::get_if<TcxSSCellError>(&value)) {
    v.Kind = TcxArrayValueKind::Error;
    v.Error = static_cast<TcxSSErrorCode>(error->Code);
  }
  return v;
}

std::u16string TcxSSFunctionHandler::NumberText(double value) const {
  // Uses the owner's current decimal separator, which TextToNumber also uses, so a number turned
  // to text here reads back under the same settings.
  return FloatToGeneralText(value, FCache.Owner().FormatSettings().DecimalSeparator);
}

bool TcxSSFunctionHandler::TextToNumber(std::u16string_view text, double& value) const {
  // Text ending in E or e, such as "1E", is refused before the parser sees it, so a dangling
  // exponent never reads as a number.
  if (!text.empty() && (text.back() == u'E' || text.back() == u'e')) return false;
  return TryGeneralTextToFloat(text, FCache.Owner().FormatSettings().DecimalSeparator, value);
}

void TcxSSFunctionHandler::SetError(TcxSSErrorCode code) {
  // Besides becoming the current error, the code is attached through MarkValueError to the slot
  // the next pushed value fills, so that value carries it.
  FErrorCode = code;
  FResultType = rtValue;
  MarkValueError(code);
}

// Replaces the errors of the current call with one code. Every slot from the first argument up is
// cleared, FErrorCode falls back to the first error still recorded below the call, and a nonzero
// code then goes on the call's first slot and becomes current. For example, with FCallBase 2,
// errors on slots 1 and 3, and ecNone passed, slot 3 is cleared and FErrorCode becomes slot 1's
// code.
void TcxSSFunctionHandler::SetErrorCode(TcxSSErrorCode code) {
  // The arguments' errors, and the result's once it is pushed, lie at the
  // call's first argument and above.
  const std::size_t base = std::min(FCallBase, FValueErrorsEnd);
  for (std::size_t i = base; i < FValueErrorsEnd; ++i) FValueErrors[i] = ecNone;
  FValueErrorsEnd = base;
  FErrorCode = ecNone;
  // Scans from the bottom, so the lowest recorded slot wins when several hold errors.
  for (std::size_t i = 0; i < FValueErrorsEnd && FErrorCode == ecNone; ++i) FErrorCode = FValueErrors[i];
  // Passing ecNone only clears the call's errors.
  if (code == ecNone) return;
  FErrorCode = code;
  // Grows the record so the first-argument slot exists even when no error was ever marked that
  // high.
  if (FValueErrors.size() <= FCallBase) FValueErrors.resize(FCallBase + 1, ecNone);
  FValueErrors[FCallBase] = code;
  FValueErrorsEnd = FCallBase + 1;
}

// Index 0 is the first argument. A negative index reads as 0, and slots past the recorded end
// report ecNone.
TcxSSErrorCode TcxSSFunctionHandler::ArgumentError(int index) const {
  const std::size_t at = FCallBase + static_cast<std::size_t>(std::max(index, 0));
  return at < FValueErrorsEnd ? FValueErrors[at] : ecNone;
}

// The error belongs to slot FValueCount, the slot the next PushValue fills. The first code marked
// on a slot is kept, so a later error on the same slot does not replace it.
void TcxSSFunctionHandler::MarkValueError(TcxSSErrorCode code) {
  if (code == ecNone) return;
  if (FValueErrors.size() <= FValueCount) FValueErrors.resize(FValueCount + 1, ecNone);
  if (FValueErrors[FValueCount] == ecNone) FValueErrors[FValueCount] = code;
  FValueErrorsEnd = std::max(FValueErrorsEnd, FValueCount + 1);
}

// Folds the errors of slots at and above the stack top into the top slot, keeping the lowest-slot
// one. PushValue calls it so a result pushed over its popped operands inherits their first error.
// Popping operands from slots 3 and 4 with an error on 4 leaves FValueCount 3, and the error moves
// to slot 3, where the result goes.
void TcxSSFunctionHandler::MergeValueErrors() {
  TcxSSErrorCode first = ecNone;
  for (std::size_t i = FValueCount; i < FValueErrorsEnd; ++i) {
    if (first == ecNone) first = FValueErrors[i];
    FValueErrors[i] = ecNone;
  }
  FValueErrorsEnd = FValueCount;
  if (first != ecNone) {
    // first is only set when the loop ran, that is when the record reached past FValueCount, so
    // this slot exists.
    FValueErrors[FValueCount] = first;
    FValueErrorsEnd = FValueCount + 1;
  }
}

void TcxSSFunctionHandler::ClearValueErrors() {
  // Resets only the slots up to the recorded end. This keeps the rule, held by the other helpers
  // too, that slots at or above the end hold ecNone.
  std::fill(FValueErrors.begin(), FValueErrors.begin() + static_cast<std::ptrdiff_t>(FValueErrorsEnd),
            ecNone);
  FValueErrorsEnd = 0;
}

bool TcxSSFunctionHandler::CheckCondition(bool condition, TcxSSErrorCode code) {
  // The condition is returned unchanged so a function can test and fail in one step. Only a false
  // condition records the error.
  if (!condition) SetError(code);
  return condition;
}

void TcxSSFunctionHandler::SetFloatResult(double value) {
  AppendNumberToken(PushValue(), value);
  // Tells CallFunction the function pushed its value. A function that returns without any
  // Set*Result call throws there.
  FFuncHasResult = true;
  FResultType = rtValue;
}

void TcxSSFunctionHandler::SetStringResult(std::u16string_view value) {
  AppendStringToken(PushValue(), value);
  FFuncHasResult = true;
  // The text type makes StoreResult keep the result as a string even when it reads as a number or
  // a truth value.
  FResultType = rtString;
}

void TcxSSFunctionHandler::SetBooleanResult(bool value) {
  AppendBooleanToken(PushValue(), value);
  FFuncHasResult = true;
  FResultType = rtValue;
}

std::vector<std::uint8_t>& TcxSSFunctionHandler::PushValue() {
  // Merging first hands the errors of values just popped to the slot about to be filled.
  if (FValueErrorsEnd > FValueCount) MergeValueErrors();
  // Slots above the count are reused, and clear keeps their capacity. emplace_back may move every
  // slot, so references or pointers into FValues taken before a push must not be used after it.
  if (FValueCount == FValues.size()) FValues.emplace_back();
  std::vector<std::uint8_t>& tokens = FValues[FValueCount++].Tokens;
  tokens.clear();
  return tokens;
}

// Pops even an empty item, leaving the count lowered, and reports #VALUE! for it as for an empty
// stack. The returned pointer refers to the slot just given up, which keeps its bytes only until
// the next PushValue reuses or moves it.
const TcxStackItem* TcxSSFunctionHandler::PopItem() {
  if (FValueCount == 0) {
    SetError(ecValue);
    return nullptr;
  }
  const TcxStackItem& item = FValues[--FValueCount];
  if (item.Empty()) {
    SetError(ecValue);
    return nullptr;
  }
  return &item;
}

bool TcxSSFunctionHandler::ResolveCell(const TcxStackItem& item, TCellTarget& target) {
  if (!IsSingleToken(item)) {
    SetError(ecValue);  // a union is no single cell
    return false;
  }
  const std::uint8_t* p = item.Tokens.data();
  std::int64_t col = 0, row = 0;
  // For tcCellRef, the code is followed by the row and column absolute flags, then the row and
  // column offsets. A zero flag makes the offset relative to the cell being evaluated: a relative
  // row of -1 evaluated in row 0 gives -1 and ends in #REF! below. The sums are taken in 64 bits
  // so the range check sees the true value.
  switch (p[0]) {
    case tcCellRef:
      target.Page = FPage;
      row = ReadTokenI32(p + 3) + (p[1] ? 0 : static_cast<std::int64_t>(FRow));
      col = ReadTokenI32(p + 7) + (p[2] ? 0 : static_cast<std::int64_t>(FCol));
      break;
    case tcCellRef3D:
      // The 3D form carries its page after the code and is read as absolute; its flag bytes are
      // not consulted.
      target.Page = ReadTokenU16(p + 1);
      row = ReadTokenI32(p + 5);
      col = ReadTokenI32(p + 9);
      break;
    case tcName:
    // Names and sheet spans resolve as areas. They give a cell only when the area is one cell on
    // one sheet; otherwise the result is #VALUE!, or #REF! from ResolveRange when several sheets
    // are spanned.
    case tcCellRefSheets: {
      TRangeTarget range;
      if (!ResolveRange(item, range)) return false;
      if (range.Area.Left != range.Area.Right || range.Area.Top != range.Area.Bottom) {
        SetError(ecValue);
        return false;
      }
      target.Page = range.Page;
      col = range.Area.Left;
      row = range.Area.Top;
      break;
    }
    default:
      SetError(ecValue);
      return false;
  }
  // Anything negative or past the 32-bit range is #REF!.
  if (row < 0 || col < 0 || row > INT32_MAX || col > INT32_MAX) {
    SetError(ecRefErr);
    return false;
  }
  target.Col = static_cast<std::int32_t>(col);
  target.Row = static_cast<std::int32_t>(row);
  return true;
}

bool TcxSSFunctionHandler::ResolveRange(const TcxStackItem& item, TRangeTarget& target) {
  if (!ResolveSheetsRange(item, target)) return false;
  // One area is asked for: a span of sheets holds several.
  if (target.LastPage != target.Page) {
    SetError(ecRefErr);
    return false;
  }
  return true;
}

// Turns one reference token into a page span and an area. Every failure sets an error and returns
// false: a union or an unknown code gives #VALUE!, while a missing name, page or sheet, or a
// coordinate out of range, gives #REF!.
bool TcxSSFunctionHandler::ResolveSheetsRange(const TcxStackItem& item, TRangeTarget& target) {
  if (!IsSingleToken(item)) {
    SetError(ecValue);  // a union is no single area
    return false;
  }
  const std::uint8_t* p = item.Tokens.data();
  std::int64_t top = 0, bottom = 0, left = 0, right = 0;
  switch (p[0]) {
    case tcName: {
      // A name's index follows the code. Its stored definition is used as it stands, with no shift
      // for the evaluating cell.
      std::uint16_t index = ReadTokenU16(p + 1);
      const TcxSSNamesDef& names = FCache.DefinedNames();
      if (index >= names.size() || names[index].IsDeleted) {
        SetError(ecRefErr);
        return false;
      }
      const Tcx3DArea& def = names[index].Definition;
      target.Page = def.Page;
      top = def.Area.Top, bottom = def.Area.Bottom, left = def.Area.Left, right = def.Area.Right;
      if (def.Page >= FCache.Owner().PageCount()) {
        SetError(ecRefErr);
        return false;
      }
      break;
    }
    case tcCellRef:
    case tcCellRef3D: {
      TCellTarget cell;
      if (!ResolveCell(item, cell)) return false;
      target.Page = cell.Page;
      top = bottom = cell.Row;
      left = right = cell.Col;
      break;
    }
    // Flags for top, bottom, left and right follow the code, then the four 32-bit values in that
    // order. Each value is shifted by the evaluating cell when its flag is zero.
    case tcAreaRef:
      target.Page = FPage;
      top = ReadTokenI32(p + 5) + (p[1] ? 0 : static_cast<std::int64_t>(FRow));
      bottom = ReadTokenI32(p + 9) + (p[2] ? 0 : static_cast<std::int64_t>(FRow));
      left = ReadTokenI32(p + 13) + (p[3] ? 0 : static_cast<std::int64_t>(FCol));
      right = ReadTokenI32(p + 17) + (p[4] ? 0 : static_cast<std::int64_t>(FCol));
      break;
    case tcAreaRef3D:
      // The page follows the code and the four flag bytes are skipped; the values are absolute.
      target.Page = ReadTokenU16(p + 1);
      top = ReadTokenI32(p + 7);
      bottom = ReadTokenI32(p + 11);
      left = ReadTokenI32(p + 15);
      right = ReadTokenI32(p + 19);
      break;
    case tcCellRefSheets:
    case tcAreaRefSheets: {
      // The sheets of another book are read as pages beyond this book's.
      TcxSheetSpan span;
      ReadSheetSpan(p, span);
      // Book kThisBook counts pages from 0. Any other book number is one above its index, so the
      // external book numbered Book is looked up with index Book - 1.
      const std::int32_t base =
          span.Book == kThisBook ? 0 : TcxSSFormulasCache::ExternalPage(span.Book - 1, 0);
      // Only the last sheet of the span is checked for readability here. A span whose first sheet
      // comes after its last is #REF!.
      if (span.First > span.Last || !FCache.PageReadable(base + span.Last)) {
        SetError(ecRefErr);
        return false;
      }
      target.Page = base + span.First;
      target.LastPage = base + span.Last;
      const bool cell = p[0] == tcCellRefSheets;
      // Both forms hold the book, first and last sheet after the code, then two or four flag
      // bytes. The cell form gives the row at 9 and the column at 13 for both corners; the area
      // form gives top, bottom, left and right at 11, 15, 19 and 23. The flags are not used.
      top = ReadTokenI32(p + (cell ? 9 : 11));
      bottom = ReadTokenI32(p + (cell ? 9 : 15));
      left = ReadTokenI32(p + (cell ? 13 : 19));
      right = ReadTokenI32(p + (cell ? 13 : 23));
      break;
    }
    default:
      SetError(ecValue);
      return false;
  }
  // Only the span forms set LastPage above; every other form covers one page.
  if (p[0] != tcCellRefSheets && p[0] != tcAreaRefSheets) target.LastPage = target.Page;
  if (top < 0 || left < 0 || bottom < 0 || right < 0 || top > INT32_MAX || bottom > INT32_MAX ||
      left > INT32_MAX || right > INT32_MAX) {
    SetError(ecRefErr);
    return false;
  }
  // A reversed area such as B5:A1 comes back as A1:B5.
  target.Area = TRange{static_cast<std::int32_t>(std::min(left, right)),
                       static_cast<std::int32_t>(std::min(top, bottom)),
                       static_cast<std::int32_t>(std::max(left, right)),
                       static_cast<std::int32_t>(std::max(top, bottom))};
  return true;
}

// Pops one value and coerces it to a number. Truth values give 1 or 0. Text is tried as a number,
// then as a date or time in the locale's formats, then as an ISO date. An error token makes its
// code the current error. An array stands for its first value, whose text must read as a number. A
// reference reads its one cell. Any failure returns 0 with an error set.
double TcxSSFunctionHandler::GetFloatParameter() {
  const TcxStackItem* item = PopItem();
  // PopItem has already set #VALUE! here.
  if (!item) return 0;
  const std::uint8_t* p = item->Tokens.data();
  double value = 0;
  switch (p[0]) {
    case tcNumber: return ReadTokenDouble(p + 1);
    case tcBoolean: return p[1] ? 1 : 0;
    case tcString:
    case tcLongString: {
      // A number, or a date and/or time in the locale's formats or as ISO.
      const std::u16string text = ReadStringToken(p);
      if (TextToNumber(text, value)) return value;
      TDateTime date = 0;
      if (TryTextToDateTime(text, date, FCache.Owner().FormatSettings())) return date;
      if (funclib::TryIsoDate(TrimText(text), value)) return value;
      SetError(ecValue);
      return 0;
    }
    case tcError:
      SetError(BiffToErrorCode(p[1]));
      return 0;
    case tcArray: {
      TcxArrayConstant array;
      const TcxArrayValue* first = FirstArrayValue(*item, array);
      if (!first) break;
      switch (first->Kind) {
        case TcxArrayValueKind::Number: return first->Number;
        case TcxArrayValueKind::Boolean: return first->Boolean ? 1 : 0;
        case TcxArrayValueKind::Empty: return 0;
        case TcxArrayValueKind::Error: SetError(first->Error); return 0;
        case TcxArrayValueKind::String:
          if (TextToNumber(first->Text, value)) return value;
          break;
      }
      break;
    }
    case tcCellRef:
    case tcCellRef3D:
    case tcCellRefSheets:
    case tcName: {
      TCellTarget cell;
      if (!ResolveCell(*item, cell)) return 0;
      // Literal numbers are read here, unlike the Skip mode used when walking ranges. A cell that
      // gives no number, without the cache setting an error, becomes #NAME!.
      if (!FCache.ReadCellNumber(*this, cell.Page, cell.Row, cell.Col, value,
                                 TcxSSFormulasCache::TLiteralNumbers::Read)) {
        if (FErrorCode == ecNone) SetError(ecName);
        return 0;
      }
      return value;
    }
    default:
      break;
  }
  SetError(ecValue);
  return 0;
}

std::u16string TcxSSFunctionHandler::GetStringParameter() {
  std::uint8_t type = 0;
  return GetStringParameter(type);
}

// type receives the code of the popped token, or 0 when nothing was popped, so callers can tell
// real text from a converted number or truth value.
std::u16string TcxSSFunctionHandler::GetStringParameter(std::uint8_t& type) {
  type = 0;
  const TcxStackItem* item = PopItem();
  if (!item) return {};
  const std::uint8_t* p = item->Tokens.data();
  type = p[0];
  switch (p[0]) {
    case tcString:
    case tcLongString: return ReadStringToken(p);
    case tcBoolean: return ResString(p[1] ? TResString::sTrue : TResString::sFalse);
    case tcNumber: return NumberText(ReadTokenDouble(p + 1));
    case tcError: {
      const TcxSSErrorCode code = BiffToErrorCode(p[1]);
      // An error token whose code maps to no error still counts as #VALUE!. The error's own text
      // is returned, so a caller that ignores the error code still sees it.
      SetError(code == ecNone ? ecValue : code);
      return ErrorCodeToStr(FErrorCode);
    }
    case tcArray: {
      TcxArrayConstant array;
      const TcxArrayValue* first = FirstArrayValue(*item, array);
      if (!first) break;
      switch (first->Kind) {
        case TcxArrayValueKind::Number: return NumberText(first->Number);
        case TcxArrayValueKind::Boolean:
          return ResString(first->Boolean ? TResString::sTrue : TResString::sFalse);
        case TcxArrayValueKind::Empty: return {};
        case TcxArrayValueKind::String: return first->Text;
        case TcxArrayValueKind::Error: SetError(first->Error); return ErrorCodeToStr(first->Error);
      }
      break;
    }
    case tcCellRef:
    case tcCellRef3D:
    case tcCellRefSheets:
    case tcName: {
      TCellTarget cell;
      if (!ResolveCell(*item, cell)) return {};
      std::u16string text;
      FCache.ReadCellText(*this, cell.Page, cell.Row, cell.Col, text);
      return text;
    }
    default:
      break;
  }
  SetError(ecValue);
  return {};
}

// Text is true only when it equals the resource text for true, ignoring case; any other text is
// false without an error. Numbers are true when nonzero.
bool TcxSSFunctionHandler::GetBooleanParameter() {
  const TcxStackItem* item = PopItem();
  if (!item) return false;
  const std::uint8_t* p = item->Tokens.data();
  switch (p[0]) {
    case tcString:
    case tcLongString:
      return SameTextIgnoreCase(ReadStringToken(p), ResString(TResString::sTrue));
    case tcBoolean: return p[1] != 0;
    case tcNumber: return ReadTokenDouble(p + 1) != 0;
    case tcError: {
      const TcxSSErrorCode code = BiffToErrorCode(p[1]);
      SetError(code == ecNone ? ecValue : code);
      return false;
    }
    case tcArray: {
      TcxArrayConstant array;
      const TcxArrayValue* first = FirstArrayValue(*item, array);
      if (!first) break;
      if (first->Kind == TcxArrayValueKind::Error) {
        SetError(first->Error);
        return false;
      }
      if (first->Kind == TcxArrayValueKind::String)
        return SameTextIgnoreCase(first->Text, ResString(TResString::sTrue));
      // Number and empty values are both read through the number field.
      return first->Kind == TcxArrayValueKind::Boolean ? first->Boolean : first->Number != 0;
    }
    case tcCellRef:
    case tcCellRef3D:
    case tcCellRefSheets:
    case tcName: {
      TCellTarget cell;
      if (!ResolveCell(*item, cell)) return false;
      return FCache.ReadCellBoolean(*this, cell.Page, cell.Row, cell.Col);
    }
    default:
      break;
  }
  SetError(ecValue);
  return false;
}

// Pushes copies of the call's arguments above them in the same order, so a function can pop them
// twice: a stack of a, b, c with FParamsCount 2 becomes a, b, c, b, c. The count is clamped to the
// values present.
void TcxSSFunctionHandler::DuplicateParams() {
  std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(FParamsCount, 0)),
                                            FValueCount);
  std::size_t first = FValueCount - count;
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<std::uint8_t>& copy = PushValue();  // may move the entries: index after
    copy = FValues[first + i].Tokens;
  }
}

void TcxSSFunctionHandler::DropValue() {
  // On an empty stack nothing happens and no error is set.
  if (FValueCount > 0) --FValueCount;
}

// Peeks at the top token code without popping. It gives 0 for an empty stack or an empty top item.
std::uint8_t TcxSSFunctionHandler::TopItemType() const {
  if (FValueCount == 0) return 0;
  const TcxStackItem& top = FValues[FValueCount - 1];
  return top.Empty() ? 0 : top.Tokens[0];
}

// Pops one reference and yields a single area on one page. A non-reference value gives #VALUE!,
// unions and spans fail as in ResolveRange, and a page the cache cannot read gives #REF!.
bool TcxSSFunctionHandler::PopRange(std::int32_t& page, TRange& area) {
  const TcxStackItem* item = PopItem();
  if (!item) return false;
  // PopItem rejects empty items, so the first byte exists.
  if (!IsReferenceCode(item->Tokens[0])) {
    SetError(ecValue);
    return false;
  }
  TRangeTarget target;
  if (!ResolveRange(*item, target)) return false;
  if (!FCache.PageReadable(target.Page)) {
    SetError(ecRefErr);
    return false;
  }
  page = target.Page;
  area = target.Area;
  return true;
}

// Works as PopRange does, but a span of sheets is allowed, and both its first and last pages must
// be readable.
bool TcxSSFunctionHandler::PopSheetsRange(std::int32_t& page, std::int32_t& lastPage,
                                          TRange& area) {
  const TcxStackItem* item = PopItem();
  if (!item) return false;
  if (!IsReferenceCode(item->Tokens[0])) {
    SetError(ecValue);
    return false;
  }
  TRangeTarget target;
  if (!ResolveSheetsRange(*item, target)) return false;
  if (!FCache.PageReadable(target.Page) || !FCache.PageReadable(target.LastPage)) {
    SetError(ecRefErr);
    return false;
  }
  page = target.Page;
  lastPage = target.LastPage;
  area = target.Area;
  return true;
}

// Counts the references held by one item: a plain reference gives 1, and a union such as
// (A1,B2:C3) gives 2. A non-reference item gives 0 with #VALUE!.
int TcxSSFunctionHandler::PopAreaCount() {
  const TcxStackItem* item = PopItem();
  if (!item) return 0;
  if (!IsReferenceItem(*item)) {
    SetError(ecValue);
    return 0;
  }
  int count = 0;
  const std::vector<std::uint8_t>& t = item->Tokens;
  // IsReferenceItem has checked that no token measures zero, so each step advances.
  for (std::size_t pos = 0; pos < t.size(); pos += TokenSize(t.data() + pos, t.size() - pos)) ++count;
  return count;
}

bool TcxSSFunctionHandler::PopArray(TcxArrayConstant& array) {
  // Peeks first: when the top is not an array, nothing is popped and no error is set, so the
  // caller can read the argument another way.
  if (TopItemType() != tcArray) return false;
  const TcxStackItem* item = PopItem();
  if (!item) return false;
  if (!ReadArrayToken(item->Tokens.data(), item->Tokens.size(), array)) {
    SetError(ecValue);
    return false;
  }
  return true;
}

// Pushes a reference as a result, written with absolute flags so it is not shifted by the cell
// that later reads it. A one-cell area is written as a cell reference.
void TcxSSFunctionHandler::SetReferenceResult(std::int32_t page, const TRange& area) {
  TcxStackItem item;
  const bool cell = area.Left == area.Right && area.Top == area.Bottom;
  if (TcxSSFormulasCache::IsExternalPage(page)) {
    // A sheet of another book.
    const std::int32_t offset = page - TcxSSFormulasCache::kExternalPages;
    item.Tokens.push_back(cell ? tcCellRefSheets : tcAreaRefSheets);
    AppendTokenU16(item.Tokens, static_cast<std::uint16_t>((offset >> 16) + 1));
    AppendTokenU16(item.Tokens, static_cast<std::uint16_t>(offset & 0xFFFF));
    AppendTokenU16(item.Tokens, static_cast<std::uint16_t>(offset & 0xFFFF));
  } else {
    item.Tokens.push_back(cell ? tcCellRef3D : tcAreaRef3D);
    AppendTokenU16(item.Tokens, static_cast<std::uint16_t>(page));
  }
  if (cell) {
    item.Tokens.insert(item.Tokens.end(), {1, 1});
    AppendTokenI32(item.Tokens, area.Top);
    AppendTokenI32(item.Tokens, area.Left);
  } else {
    item.Tokens.insert(item.Tokens.end(), {1, 1, 1, 1});
    AppendTokenI32(item.Tokens, area.Top);
    AppendTokenI32(item.Tokens, area.Bottom);
    AppendTokenI32(item.Tokens, area.Left);
    AppendTokenI32(item.Tokens, area.Right);
  }
  // swap moves the built bytes into the stack slot and hands the slot's old buffer to the local
  // item.
  PushValue().swap(item.Tokens);
  FFuncHasResult = true;
  FResultType = rtValue;
}

void TcxSSFunctionHandler::SetArrayResult(const TcxArrayConstant& array) {
  TcxStackItem item;
  // An array that cannot be encoded is pushed as a #VALUE! error token instead; the handler's
  // error code is not set by this.
  if (!AppendArrayToken(item.Tokens, array)) AppendErrorToken(item.Tokens, ecValue);
  PushValue().swap(item.Tokens);
  FFuncHasResult = true;
  FResultType = rtValue;
}

// An error value on the stack: whatever takes it up meets the error again.
void TcxSSFunctionHandler::PushError(TcxSSErrorCode code) {
  // SetError marks the slot PushValue fills next, so the error stays attached to this value as
  // well as being current.
  SetError(code);
  TcxStackItem item;
  AppendErrorToken(item.Tokens, code);
  PushValue().swap(item.Tokens);
}

// Pops FParamsCount arguments, the last argument first. Each value goes to proc with a repeat
// count of 1, and FCallBackIndex counts the calls. References and unions go through
// EnumRangeValues. In string mode every value is given as text; otherwise text must read as a
// number or it sets #VALUE!. Error tokens set the error and deliver nothing, and the loop goes on
// with the remaining arguments.
void TcxSSFunctionHandler::EnumParamValues(const TcxEnumParamProc& proc, TcxValueType valueType) {
  // The shared value fields and the callback index start fresh for each enumeration.
  FFloatValue = 0;
  FStringValue.clear();
  FIsValueAssigned = false;
  FCallBackIndex = 0;
  auto deliver = [&](double value, const std::u16string& text) {
    proc(*this, value, text, 1);
    ++FCallBackIndex;
  };
  for (int i = 0; i < FParamsCount; ++i) {
    const TcxStackItem* item = PopItem();
    // A failed pop ends the walk, leaving any remaining arguments on the stack.
    if (!item) return;
    const std::uint8_t* p = item->Tokens.data();
    if (IsReferenceCode(p[0])) {
      EnumRangeValues(*item, proc, valueType);
      continue;
    }
    switch (p[0]) {
      case tcString:
      case tcLongString: {
        std::u16string text = ReadStringToken(p);
        double value = 0;
        if (valueType == vtString) {
          deliver(0, text);
        } else if (TextToNumber(text, value)) {
          deliver(value, text);
        } else {
          SetError(ecValue);
        }
        break;
      }
      case tcBoolean:
        deliver(p[1] ? 1 : 0, ResString(p[1] ? TResString::sTrue : TResString::sFalse));
        break;
      case tcNumber: {
        double value = ReadTokenDouble(p + 1);
        deliver(value, valueType == vtString ? NumberText(value) : std::u16string());
        break;
      }
      case tcError: {
        const TcxSSErrorCode code = BiffToErrorCode(p[1]);
        SetError(code == ecNone ? ecValue : code);
        break;
      }
      case tcArray: {
        // The values of an array constant count like the cells of a
        // reference: as numbers only its numbers; as texts every value.
        TcxArrayConstant array;
        if (!ReadArrayToken(p, item->Tokens.size(), array)) {
          SetError(ecValue);
          break;
        }
        for (const TcxArrayValue& value : array.Values) {
          switch (value.Kind) {
            case TcxArrayValueKind::Number:
              deliver(value.Number, valueType == vtString ? NumberText(value.Number) : std::u16string());
              break;
            case TcxArrayValueKind::Error:
              if (valueType == vtString) deliver(0, ErrorCodeToStr(value.Error));
              else SetError(value.Error);
              break;
            case TcxArrayValueKind::String:
              if (valueType == vtString) deliver(0, value.Text);
              break;
            case TcxArrayValueKind::Boolean:
              if (valueType == vtString)
                deliver(0, ResString(value.Boolean ? TResString::sTrue : TResString::sFalse));
              break;
            case TcxArrayValueKind::Empty:
              if (valueType == vtString) deliver(0, std::u16string());
              break;
          }
        }
        break;
      }
      default:
        // An unknown token is reported, but its argument is still consumed.
        Report(ResString(TResString::sUnknownToken));
        break;
    }
  }
}

// Walks the cells of a reference, union or sheet span and delivers them to proc. Stored cells are
// delivered one by one; in number mode, cells that give no number are passed over. A #REF! met
// while reading ends the walk.
void TcxSSFunctionHandler::EnumRangeValues(const TcxStackItem& item, const TcxEnumParamProc& proc,
                                           TcxValueType valueType) {
  if (!IsSingleToken(item)) {
    // A union: the values of each of its references in turn.
    const std::vector<std::uint8_t>& t = item.Tokens;
    for (std::size_t pos = 0; pos < t.size();) {
      const std::size_t size = TokenSize(t.data() + pos, t.size() - pos);
      // A token that cannot be measured stops the whole union with #VALUE!.
      if (size == 0) return SetError(ecValue);
      EnumRangeValues(TcxStackItem{std::vector<std::uint8_t>(t.begin() + static_cast<std::ptrdiff_t>(pos),
                                                             t.begin() + static_cast<std::ptrdiff_t>(pos + size))},
                      proc, valueType);
      // Each part is handed over as its own one-token item. After a #REF!, the later parts are not
      // read.
      if (FErrorCode == ecRefErr) return;
      pos += size;
    }
    return;
  }
  // A span of sheets gives the cells of the area on each of its sheets.
  TRangeTarget range;
  if (!ResolveSheetsRange(item, range)) return;
  // The positions beyond what a page holds are vacant: they are not read
  // but come as one value with their count, so that an area over a whole
  // sheet costs what the sheet holds. (A page outside the book is read, so
  // that its first cell gives #REF!, or the values kept of another book.)
  const std::int64_t positions = (std::int64_t{range.Area.Right} - range.Area.Left + 1) *
                                 (std::int64_t{range.Area.Bottom} - range.Area.Top + 1);
  for (std::int32_t page = range.Page; page <= range.LastPage; ++page) {
    TRange stored = range.Area;
    const bool pageExists = page >= 0 && page < FCache.Owner().PageCount();
    // StoredPart narrows stored to the part of the area the page holds and tells whether there is
    // any.
    const bool anyStored = !pageExists || FCache.StoredPart(page, stored);
    if (anyStored) {
      for (std::int32_t row = stored.Top; row <= stored.Bottom; ++row) {
        for (std::int32_t col = stored.Left; col <= stored.Right; ++col) {
          if (valueType == vtString) {
            std::u16string text;
            FCache.ReadCellText(*this, page, row, col, text);
            proc(*this, 0, text, 1);
            ++FCallBackIndex;
          } else {
            double value = 0;
            // In Skip mode, a cell that gives no number makes no callback and does not advance
            // FCallBackIndex.
            if (!FCache.ReadCellNumber(*this, page, row, col, value,
                                       TcxSSFormulasCache::TLiteralNumbers::Skip))
              continue;
            proc(*this, value, std::u16string(), 1);
            ++FCallBackIndex;
          }
          if (FErrorCode == ecRefErr) return;  // the page does not exist
        }
      }
    }
    // Whatever the walk did not cover comes as one callback with value 0, empty text and that
    // count. With A1:C2 (6 positions) and a stored part of A1:B1 (2), proc is called once more
    // with count 4.
    const std::int64_t vacant =
        positions - (anyStored ? (std::int64_t{stored.Right} - stored.Left + 1) *
                                     (std::int64_t{stored.Bottom} - stored.Top + 1)
                               : 0);
    if (vacant > 0) {
      proc(*this, 0, std::u16string(), vacant);
      // The callback index grows by the whole count, held at INT32_MAX.
      FCallBackIndex = static_cast<int>(std::min<std::int64_t>(FCallBackIndex + vacant, INT32_MAX));
    }
  }
}

// Applies one operator to the top values and pushes one result. Operands are popped right first,
// since the right one was pushed last.
void TcxSSFunctionHandler::ApplyOperator(std::uint8_t code) {
  switch (code) {
    case tcAdd: case tcSub: case tcMul: case tcDiv: case tcPower: {
      double right = GetFloatParameter();
      double left = GetFloatParameter();
      // On an error, the left operand as read (0 after most failures) is pushed, so one value
      // still replaces the two taken, and the error stays recorded with it.
      if (Error()) {
        SetFloatResult(left);
        return;
      }
      double result = 0;
      switch (code) {
        case tcAdd: result = left + right; break;
        case tcSub: result = left - right; break;
        case tcMul: result = left * right; break;
        case tcDiv:
          if (right == 0) {
            SetError(ecDivZero);
            // Division by zero pushes the text of the error rather than a number, alongside the
            // recorded #DIV/0! error.
            SetStringResult(ErrorCodeToStr(ecDivZero));
            return;
          }
          result = left / right;
          break;
        default: result = std::pow(left, right); break;
      }
      // Overflow or an undefined power ends in #NUM! rather than a value that
      // has no text form.
      if (!std::isfinite(result)) SetError(ecNUM);
      // The non-finite value is still pushed; the recorded #NUM! decides what StoreResult keeps.
      SetFloatResult(result);
      return;
    }
    case tcUnaryPlus: SetFloatResult(GetFloatParameter()); return;
    case tcUnaryMinus: SetFloatResult(-GetFloatParameter()); return;
    // A value of 50 gives 0.5.
    case tcPercent: SetFloatResult(GetFloatParameter() / 100); return;
    case tcConcat: {
      // Both sides are coerced to text as GetStringParameter does, so a number joins as its
      // general text and a truth value as its resource text.
      std::u16string right = GetStringParameter();
      std::u16string left = GetStringParameter();
      SetStringResult(left + right);
      return;
    }
    case tcLess: case tcLessEqual: case tcEqual: case tcGreaterEqual: case tcGreater:
    case tcNotEqual: {
      // Both operands are read as text and compared in the first way that fits. They compare as
      // numbers when right reads as a number and left is empty or a number, an empty left counting
      // as 0, so "" < 5 holds. They compare as truth values, true above false, when both are the
      // resource true or false texts. Otherwise they compare as text ignoring case. So "10" > "9"
      // holds numerically.
      std::u16string right = GetStringParameter();
      std::u16string left = GetStringParameter();
      double leftValue = 0, rightValue = 0;
      int order = 0;
      const std::u16string& yes = ResString(TResString::sTrue);
      const std::u16string& no = ResString(TResString::sFalse);
      auto isBoolean = [&](const std::u16string& t) { return t == yes || t == no; };
      if (TextToNumber(right, rightValue) && (left.empty() || TextToNumber(left, leftValue))) {
        order = leftValue < rightValue ? -1 : (leftValue > rightValue ? 1 : 0);
      } else if (isBoolean(left) && isBoolean(right)) {
        order = (left == yes ? 1 : 0) - (right == yes ? 1 : 0);
      } else {
        order = CompareTextIgnoreCase(left, right);
      }
      bool result = false;
      switch (code) {
        case tcLess: result = order < 0; break;
        case tcLessEqual: result = order <= 0; break;
        case tcEqual: result = order == 0; break;
        case tcGreaterEqual: result = order >= 0; break;
        case tcGreater: result = order > 0; break;
        default: result = order != 0; break;
      }
      SetBooleanResult(result);
      return;
    }
    // Intersection, union and range work on the references themselves, not on their values.
    case tcIntersect: case tcListSeparator: case tcRange:
      ApplyReferenceOperator(code);
      return;
    default:
      Report(ResString(TResString::sUnknownToken));
      return;
  }
}

// The operators on references: the union keeps both references in one
// item; the range spans both areas, the intersection is their common part
// (#NULL! when there is none); both need areas on one sheet.
void TcxSSFunctionHandler::ApplyReferenceOperator(std::uint8_t code) {
  // Both stay readable until the next push: copied before anything is pushed.
  const TcxStackItem* rightItem = PopItem();
  // The left operand is popped only when the right one was, so one failure does not consume a
  // second value.
  const TcxStackItem* leftItem = rightItem ? PopItem() : nullptr;
  const bool popped = rightItem && leftItem;
  TcxStackItem right = popped ? *rightItem : TcxStackItem{};
  TcxStackItem left = popped ? *leftItem : TcxStackItem{};
  if (!popped || !IsReferenceItem(left) || !IsReferenceItem(right)) {
    // A failed pop pushes the error PopItem set (#VALUE!); operands that are not references also
    // give #VALUE!. Either way one value replaces what was taken.
    PushError(popped ? ecValue : FErrorCode);
    return;
  }
  if (code == tcListSeparator) {
    // The union appends the right item's bytes to the left's: A1 and B2:C3 become one item of two
    // tokens, which IsSingleToken then reports as a union.
    left.Tokens.insert(left.Tokens.end(), right.Tokens.begin(), right.Tokens.end());
    PushValue().swap(left.Tokens);
    return;
  }
  TRangeTarget a, b;
  // ResolveRange rejects unions and multi-sheet spans. Areas on different pages get #VALUE! unless
  // an error is already recorded.
  if (!ResolveRange(left, a) || !ResolveRange(right, b) || a.Page != b.Page) {
    PushError(FErrorCode == ecNone ? ecValue : FErrorCode);
    return;
  }
  TRange area;
  if (code == tcRange) {
    // The range spans both operands: A1:B2 with C3 gives A1:C3.
    area = TRange{std::min(a.Area.Left, b.Area.Left), std::min(a.Area.Top, b.Area.Top),
                  std::max(a.Area.Right, b.Area.Right), std::max(a.Area.Bottom, b.Area.Bottom)};
  } else {
    // The intersection of A1:C3 and B2:D4 is B2:C3. A1 with C3 leaves Left above Right and gives
    // #NULL!.
    area = TRange{std::max(a.Area.Left, b.Area.Left), std::max(a.Area.Top, b.Area.Top),
                  std::min(a.Area.Right, b.Area.Right), std::min(a.Area.Bottom, b.Area.Bottom)};
    if (area.Left > area.Right || area.Top > area.Bottom) {
      PushError(ecNull);
      return;
    }
  }
  SetReferenceResult(a.Page, area);
}

void TcxSSFunctionHandler::CallFunction(const std::uint8_t* token) {
  // Byte 1 of the token is the argument count, and bytes 2-3 hold the function's id. FCallBase is
  // the slot of the first argument, or 0 when fewer values are stacked than the count claims;
  // ArgumentError and SetErrorCode count from it.
  FParamsCount = token[1];
  FCallBase = FValueCount - std::min<std::size_t>(FParamsCount, FValueCount);
  FIsValueAssigned = false;
  TcxFuncDefinition def;
  if (!FuncDefByToken(ReadTokenU16(token + 2), def) || !def.Definition) {
    // Unknown, or known but not evaluated by this engine: the arguments are
    // dropped and the call is a #NAME! error of this formula alone.
    SetError(ecName);
    // Drops at most the values present.
    for (int i = 0; i < FParamsCount && FValueCount > 0; ++i) --FValueCount;
    SetStringResult(ErrorCodeToStr(ecName));
    // SetStringResult set the text type; it is put back to value.
    FResultType = rtValue;
    return;
  }
  FFuncHasResult = false;
  def.Definition(*this);
  // A function must push its result through one of the Set*Result calls; returning without one
  // throws.
  if (!FFuncHasResult) throw ECalculationError(ResString(TResString::sFunctionNeedResult));
}

void TcxSSFunctionHandler::StoreResult(TcxSSFuncRec& formula) {
  // The result keeps its buffer: a recalculation stores the next one there.
  formula.CalcResult.Tokens.clear();
  // Fast path: with no error and a number token on top, the number is rounded to general digits
  // and stored directly. The size test keeps the read of the double within the token.
  if (FErrorCode == ecNone && FResultType == rtValue && FValueCount > 0) {
    // A number result is the value of its general decimal text; rounding it
    // directly gives that value without writing and reading the text.
    const std::vector<std::uint8_t>& top = FValues[FValueCount - 1].Tokens;
    double rounded = 0;
    if (top.size() >= kNumberSize && top[0] == tcNumber &&
        TryRoundToGeneralDigits(ReadTokenDouble(top.data() + 1), rounded)) {
      AppendNumberToken(formula.CalcResult.Tokens, rounded);
      FValueCount = 0;
      return;
    }
  }
  std::u16string text;
  // Otherwise the top value is read as text. An error token or a failed reference met in that read
  // sets the error used below.
  if (FErrorCode == ecNone) text = GetStringParameter();
  if (FErrorCode != ecNone) {
    formula.States = fsError;
    // An error is stored as the single byte of its code, with the state fsError.
    formula.CalcResult.Tokens.push_back(FErrorCode);
  } else {
    double value = 0;
    // A text-typed result stays text. Other results are re-typed from their text: empty or numeric
    // text becomes a number (empty gives 0), the resource true or false text becomes a truth
    // value, and anything else stays a string. A true token on top thus comes back as a truth
    // value through its text.
    if (FResultType == rtString) {
      AppendStringToken(formula.CalcResult.Tokens, text);
    } else if (text.empty() || TextToNumber(text, value)) {
      AppendNumberToken(formula.CalcResult.Tokens, value);
    } else if (text == ResString(TResString::sTrue) || text == ResString(TResString::sFalse)) {
      AppendBooleanToken(formula.CalcResult.Tokens, text == ResString(TResString::sTrue));
    } else {
      AppendStringToken(formula.CalcResult.Tokens, text);
    }
  }
  // Values left below the top are discarded with the rest of the stack.
  FValueCount = 0;
}

// Runs a postfix token stream on the value stack. Operators and functions take their operands from
// the stack and push their result, named formulas are evaluated in place, and other operand tokens
// are pushed as copied bytes. nameDepth counts the named formulas currently being expanded.
void TcxSSFunctionHandler::EvaluateTokens(const std::vector<std::uint8_t>& tokens, int nameDepth) {
  std::size_t pos = 0;
  while (pos < tokens.size()) {
    const std::uint8_t* p = tokens.data() + pos;
    std::size_t size = TokenSize(p, tokens.size() - pos);
    // Bytes that do not form a token stop the walk with #VALUE!; values pushed so far stay on the
    // stack.
    if (size == 0) {
      SetError(ecValue);
      return;
    }
    std::uint8_t code = p[0];
    if (code >= tcAdd && code <= tcPercent) {
      ApplyOperator(code);
    } else if (code == tcFunction) {
      CallFunction(p);
    } else if (code == tcName && NameHasFormula(ReadTokenU16(p + 1))) {
      PushNameValue(ReadTokenU16(p + 1), nameDepth);
    } else if (code == tcNameX) {
      PushExternalName(ReadTokenU16(p + 1), ReadTokenU16(p + 3));
    } else if (code == tcTable) {
      // Data table tokens outside their table have no value.
      const std::size_t inputs = (p[1] & kTableTwoInputs) ? 2 : 1;
      FValueCount -= std::min(FValueCount, inputs);
      PushError(ecNA);
    } else if (code != tcParentheses) {
      PushValue().assign(p, p + size);
    }
    pos += size;
  }
}

bool TcxSSFunctionHandler::NameHasFormula(std::uint16_t index) const {
  const TcxSSNamesDef& names = FCache.DefinedNames();
  return index < names.size() && !names[index].IsDeleted && !names[index].Formula.Empty();
}

// A name defined by an expression stands for the value (or the reference)
// its formula gives, computed where the name is used: relative references
// of the formula count from the using cell.
void TcxSSFunctionHandler::PushNameValue(std::uint16_t index, int nameDepth) {
  // Names that use each other in a circle give #NAME!.
  if (nameDepth >= TcxSSFormulasCache::kMaxNameNesting) {
    // The depth limit also bounds the recursion through EvaluateTokens.
    PushError(ecName);
    return;
  }
  const std::size_t before = FValueCount;
  // The name's formula runs on this same stack at depth + 1 and must leave exactly one value. When
  // it leaves none or several, the stack is cut back to its old height, never raised, and #NAME!
  // is pushed instead.
  EvaluateTokens(FCache.DefinedNames()[index].Formula.Tokens, nameDepth + 1);
  if (FValueCount != before + 1) {
    FValueCount = std::min(FValueCount, before);
    PushError(ecName);
  }
}

// A name of another book: a workbook's name stands for its area there, a
// link's item for the values it last gave; with neither, #REF!.
void TcxSSFunctionHandler::PushExternalName(std::uint16_t book, std::uint16_t index) {
  const std::vector<TcxSSExternalBook>& books = FCache.ExternalBooks();
  // Book numbers are one above their index into ExternalBooks. kThisBook, a number past the list,
  // or an unknown name index gives #REF!.
  if (book == kThisBook || book > books.size() || index >= books[book - 1u].Names.size()) {
    PushError(ecRefErr);
    return;
  }
  const TcxSSExternalName& name = books[book - 1u].Names[index];
  // A name with a sheet and an area becomes a reference to that book's page.
  if (name.Sheet >= 0 && name.Area.Left >= 0) {
    SetReferenceResult(TcxSSFormulasCache::ExternalPage(book - 1, name.Sheet), name.Area);
    return;
  }
  if (name.Values.empty()) {
    PushError(ecRefErr);
    return;
  }
  TcxArrayConstant values;
  // The cached values become an array constant of the stored shape.
  values.Cols = static_cast<std::uint16_t>(name.Cols);
  values.Rows = static_cast<std::uint16_t>(name.Rows);
  for (const TcxSSCellValue& value : name.Values) values.Values.push_back(ArrayValueOf(value));
  if (values.Values.size() == 1) {
    // One value stands as itself.
    std::vector<std::uint8_t>& item = PushValue();
    const TcxArrayValue& v = values.Values.front();
    switch (v.Kind) {
      case TcxArrayValueKind::Number: AppendNumberToken(item, v.Number); break;
      case TcxArrayValueKind::String: AppendStringToken(item, v.Text); break;
      case TcxArrayValueKind::Boolean: AppendBooleanToken(item, v.Boolean); break;
      case TcxArrayValueKind::Error: AppendErrorToken(item, v.Error); break;
      case TcxArrayValueKind::Empty: AppendStringToken(item, {}); break;
    }
    return;
  }
  SetArrayResult(values);
}

void TcxSSFunctionHandler::EvaluateExpression(TcxSSFuncRec& formula) {
  FResultType = rtValue;
  PrepareContext(formula);
  // CalcResult is cleared before any branch fills it.
  formula.CalcResult.Tokens.clear();
  if (formula.InArray() && IsDataTableTokens(formula.FuncTree.Tokens)) {
    // A cell of a data table shows the value its file kept.
    if (formula.FileResult.Empty()) {
      formula.States = fsError;
      formula.CalcResult.Tokens.assign(1, ecNA);
    } else {
      formula.States = fsSource;
      formula.CalcResult = formula.FileResult;
    }
    return;
  }
  try {
    if (formula.InArray())
      EvaluateArrayCell(formula);
    else
      EvaluateTokens(formula.FuncTree.Tokens, 0);
  } catch (...) {
    // StoreResult runs before the exception goes on, so the formula holds whatever the stack top
    // gave and the stack is emptied for the next formula.
    StoreResult(formula);
    throw;
  }
  StoreResult(formula);
  // A formula that only reads a link of which the file kept no values shows
  // the result the file cached for it.
  if (!formula.FileResult.Empty() && formula.States == fsError && !formula.CalcResult.Empty() &&
      formula.CalcResult.Tokens[0] == ecRefErr) {
    formula.States = fsSource;
    formula.CalcResult = formula.FileResult;
  }
}

} // namespace tabulora
