// IF, AND, OR, NOT, TRUE, FALSE and the information functions (ISERROR,
// ISNUMBER, ...), which look at the text of their argument.

#include "formula/formulas_cache.h"
#include "formula/function_library.h"
#include "formula/function_library_support.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "styles/text_conversion.h"

namespace tabulora {

using namespace funclib;

namespace {

bool IsTrueText(std::u16string_view text) { return SameTextIgnoreCase(text, ResString(TResString::sTrue)); }
bool IsFalseText(std::u16string_view text) { return SameTextIgnoreCase(text, ResString(TResString::sFalse)); }
bool IsBooleanText(std::u16string_view text) { return IsTrueText(text) || IsFalseText(text); }

struct TTypedText {
  std::u16string Text;
  std::uint8_t Type = 0;
};

// The chosen branch of an IF becomes a number when its text is one, a
// boolean when it was a boolean token, and a string otherwise.
void PushBranch(TcxSSFunctionHandler& h, const TTypedText& value) {
  double number = 0;
  if (TextToNumber(h, value.Text, number))
    h.SetFloatResult(number);
  else if (value.Type == tcBoolean)
    h.SetBooleanResult(value.Text == ResString(TResString::sTrue));
  else
    h.SetStringResult(value.Text);
}

// The error an IF argument holds: one raised while it was computed or
// fetched, or, for a reference, the error value of the cell it reads (a
// formula cell in error reads as #VALUE!).
TcxSSErrorCode ArgumentErrorOf(TcxSSFunctionHandler& h, int index, const TTypedText& value) {
  const TcxSSErrorCode raised = h.ArgumentError(index);
  if (raised != ecNone) return raised;
  const bool reference = value.Type == tcCellRef || value.Type == tcCellRef3D || value.Type == tcName;
  return reference ? ErrorCodeOfText(value.Text) : ecNone;
}

// The condition of an IF as a boolean, with the error its cell holds when
// it is a reference: the cell is read as a boolean as every reference is (a
// string of a file never is one), and a cell holding an error value (a
// formula in error reads as #VALUE!) gives that error.
bool ReadCondition(TcxSSFunctionHandler& h, TcxSSErrorCode& cellError) {
  const std::uint8_t type = h.TopItemType();
  if (type != tcCellRef && type != tcCellRef3D && type != tcName) return h.GetBooleanParameter();
  std::int32_t page = 0;
  TRange area;
  if (!h.PopRange(page, area)) return false;
  if (area.Left != area.Right || area.Top != area.Bottom) {
    h.SetError(ecValue);  // no single cell: no implicit intersection
    return false;
  }
  std::u16string text;
  h.Cache().ReadCellText(h, page, area.Top, area.Left, text);
  cellError = ErrorCodeOfText(text);
  return h.Cache().ReadCellBoolean(h, page, area.Top, area.Left);
}

// IF gives the error of its condition, or else the chosen branch (with its
// error); an error of the branch not chosen does not count. Files always
// carry all three arguments. A typed IF with two arguments gives FALSE when
// the condition fails; one with fewer is an error, and one with more ignores
// the extra arguments. Only the call's own arguments are popped, never
// values of the enclosing expression.
void If(TcxSSFunctionHandler& h) {
  const int count = h.ParamsCount();
  if (count < 2) {
    DropParams(h, count);
    Fail(h, ecValue);
    return;
  }
  if (count > 3) DropParams(h, count - 3);
  TTypedText elseValue{ResString(TResString::sFalse), tcBoolean};
  if (count != 2) elseValue.Text = h.GetStringParameter(elseValue.Type);
  TTypedText thenValue;
  thenValue.Text = h.GetStringParameter(thenValue.Type);
  TcxSSErrorCode cellError = ecNone;
  const bool condition = ReadCondition(h, cellError);
  TcxSSErrorCode error = h.ArgumentError(0) != ecNone ? h.ArgumentError(0) : cellError;
  const bool holds = error == ecNone && condition;
  if (error == ecNone && (holds || count != 2))
    error = ArgumentErrorOf(h, holds ? 1 : 2, holds ? thenValue : elseValue);
  h.SetErrorCode(ecNone);
  if (error != ecNone) {
    Fail(h, error);
    return;
  }
  PushBranch(h, holds ? thenValue : elseValue);
}

void And(TcxSSFunctionHandler& h) {
  bool result = true;
  bool any = false;
  h.EnumParamValues(
      [&](TcxSSFunctionHandler& handler, double, const std::u16string& text, std::int64_t) {
        any = true;
        double number = 0;
        if (TextToNumber(handler, text, number)) {
          if (number == 0) result = false;
        } else if (!IsTrueText(text)) {
          result = false;
        }
      },
      vtString);
  h.SetBooleanResult(any && result);
}

void Or(TcxSSFunctionHandler& h) {
  bool result = false;
  h.EnumParamValues(
      [&](TcxSSFunctionHandler& handler, double, const std::u16string& text, std::int64_t) {
        double number = 0;
        if (TextToNumber(handler, text, number) ? number != 0 : IsTrueText(text)) result = true;
      },
      vtString);
  h.SetBooleanResult(result);
}

void Not(TcxSSFunctionHandler& h) { h.SetBooleanResult(!h.GetBooleanParameter()); }
void True(TcxSSFunctionHandler& h) { h.SetBooleanResult(true); }
void False(TcxSSFunctionHandler& h) { h.SetBooleanResult(false); }

// The information functions read their argument as text and, except
// ISNONTEXT, swallow any error its evaluation raised.
template <bool (*Test)(TcxSSFunctionHandler&, const std::u16string&, bool hadError)>
void Inform(TcxSSFunctionHandler& h) {
  std::u16string text = h.GetStringParameter();
  bool hadError = h.Error();
  bool result = Test(h, text, hadError);
  h.SetErrorCode(ecNone);
  h.SetBooleanResult(result);
}

bool IsErrorTest(TcxSSFunctionHandler&, const std::u16string& text, bool hadError) {
  return hadError || text == ErrorCodeToStr(ecValue);
}
bool IsNaTest(TcxSSFunctionHandler&, const std::u16string& text, bool) {
  return TrimText(text) == ErrorCodeToStr(ecNA);
}
bool IsLogicalTest(TcxSSFunctionHandler&, const std::u16string& text, bool) {
  return IsBooleanText(text);
}
bool IsNumberTest(TcxSSFunctionHandler& h, const std::u16string& text, bool) {
  return IsNumberText(h, text);
}
bool IsNonTextValue(TcxSSFunctionHandler& h, const std::u16string& text) {
  std::u16string_view trimmed = TrimText(text);
  return trimmed.empty() || IsNumberText(h, trimmed) || IsBooleanText(trimmed);
}
bool IsTextTest(TcxSSFunctionHandler& h, const std::u16string& text, bool) {
  return !IsNonTextValue(h, text);
}

void IsNonText(TcxSSFunctionHandler& h) {
  std::u16string text = h.GetStringParameter();
  h.SetBooleanResult(IsNonTextValue(h, text));
}

void IsBlank(TcxSSFunctionHandler& h) {
  std::int64_t values = 0;
  bool empty = false;
  h.EnumParamValues(
      [&](TcxSSFunctionHandler&, double, const std::u16string& text, std::int64_t repeat) {
        values += repeat;
        empty = text.empty();
      },
      vtString);
  h.SetBooleanResult(values == 1 && empty);
}

} // namespace

void AddLogicalFunctions(std::vector<TFunctionBody>& bodies) {
  bodies.insert(bodies.end(), {
                                  {1, If},
                                  {36, And},
                                  {37, Or},
                                  {38, Not},
                                  {34, True},
                                  {35, False},
                                  {126, Inform<IsErrorTest>},
                                  {3, Inform<IsErrorTest>},
                                  {2, Inform<IsNaTest>},
                                  {198, Inform<IsLogicalTest>},
                                  {128, Inform<IsNumberTest>},
                                  {127, Inform<IsTextTest>},
                                  {190, IsNonText},
                                  {129, IsBlank},
                              });
}

} // namespace tabulora
