// Script commands on single cells of the active sheet, all through the cell
// access object and the cell storage as the spreadsheet window uses them.

#include "cli/script_command.h"

#include "cli/cli_text.h"
#include "formula/formula_types.h"
#include "formula/general_number.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/resource_strings.h"
#include "styles/style_types.h"

#include <variant>

namespace tabulora::cli {

namespace {

// TypeText and EnterArrayFormula take the rest of the line as TEXT, so no End check follows.
void TypeText(TScriptContext& context, TScriptArguments& words) {
  const TPoint cell = words.Ref();
  // SetText parses the text as typed input, unlike SetCellText in SetPlainText.
  context.Book.GetCellObject(cell.X, cell.Y)->SetText(words.Text());
}

void EnterArrayFormula(TScriptContext& context, TScriptArguments& words) {
  const TRect range = words.Range();
  context.Book.ActiveSheet().SetArrayFormula(range, words.Text());
}

void SetPlainText(TScriptContext& context, TScriptArguments& words) {
  const TPoint cell = words.Ref();
  // With false, SetCellText stores the text without parsing it; UpdateControl is then called on
  // the book.
  context.Book.GetCellObject(cell.X, cell.Y)->SetCellText(words.Text(), false);
  context.Book.UpdateControl();
}

void ShowText(TScriptContext& context, TScriptArguments& words) {
  const TPoint cell = words.Ref();
  words.End();
  // GetCellDisplayText also reports the display colour through this out parameter, and the colour
  // is ignored here.
  std::uint16_t color = kAutomaticColor;
  WriteAnswer(AnswerText(
      context.Book.ActiveSheet().DataStorage().GetCellDisplayText(cell.X, cell.Y, color)));
}

void EditText(TScriptContext& context, TScriptArguments& words) {
  const TPoint cell = words.Ref();
  words.End();
  WriteAnswer(AnswerText(context.Book.GetCellObject(cell.X, cell.Y)->Text()));
}

void PrintValue(TScriptContext& context, TScriptArguments& words) {
  const TPoint cell = words.Ref();
  words.End();
  const TcxSSCellValue value = context.Book.GetCellObject(cell.X, cell.Y)->CellValue();
  // Non-integer numbers use the book's decimal separator, e.g. 1.5 prints "number 1,5" under a
  // locale whose separator is a comma.
  const char16_t decimal = context.Book.FormatSettings().DecimalSeparator;
  std::string answer;
  // The value variant is tested kind by kind: an int32 prints as a plain integer and a double goes
  // through FloatToGeneralText.
  if (const auto* integer = std::get_if<std::int32_t>(&value))
    answer = "number " + std::to_string(*integer);
  else if (const auto* number = std::get_if<double>(&value))
    answer = "number " + ToUtf8(FloatToGeneralText(*number, decimal));
  else if (const auto* boolean = std::get_if<bool>(&value))
    answer = "boolean " + ToUtf8(ResString(*boolean ? TResString::sTrue : TResString::sFalse));
  else if (const auto* error = std::get_if<TcxSSCellError>(&value))
    answer = "error " + ToUtf8(ErrorCodeToStr(static_cast<TcxSSErrorCode>(error->Code)));
  else if (const auto& text = std::get<std::u16string>(value); text.empty())
    answer = "empty";
  else
    answer = "string " + AnswerText(text);
  WriteAnswer(answer);
}

void PrintRaw(TScriptContext& context, TScriptArguments& words) {
  const TPoint cell = words.Ref();
  words.End();
  TcxSSCellRec rec;
  context.Book.ActiveSheet().DataStorage().GetCellRec(cell.X, cell.Y, rec);
  static constexpr const char* kKinds[] = {"dtText", "dtFunction", "dtDateTime", "dtControl"};
  // The answer has the shape kind|format index|text, e.g. "dtText|0|abc"; a cell without a style
  // reports format 0.
  WriteAnswer(std::string(kKinds[rec.DataType]) + "|" +
              std::to_string(rec.StylePtr ? rec.StylePtr->FormatIndex : 0) + "|" +
              AnswerText(rec.Text));
}

void PrintAlignment(TScriptContext& context, TScriptArguments& words) {
  const TPoint cell = words.Ref();
  words.End();
  static constexpr const char* kAlignments[] = {"dtaLEFT", "dtaCENTER", "dtaRIGHT", "dtaFILL",
                                                "dtaJUSTIFY"};
  // The alignment value indexes kAlignments directly, so these names follow the order of that
  // enum.
  WriteAnswer(kAlignments[context.Book.GetCellObject(cell.X, cell.Y)->DisplayTextAlignment()]);
}

} // namespace

void RegisterCellCommands(TScriptCommandTable& table) {
  table.Add({"type", "REF TEXT", "enter TEXT as if typed (numbers, dates, formulas recognised)",
             TypeText});
  table.Add({"array", "RANGE FORMULA",
             "enter FORMULA as one array formula over RANGE (as Ctrl+Shift+Enter)",
             EnterArrayFormula});
  table.Add({"settext", "REF TEXT", "store TEXT as plain text, without parsing", SetPlainText});
  table.Add({"show", "REF", "print the display text the grid shows", ShowText});
  table.Add({"edit", "REF", "print the edit text", EditText});
  table.Add({"value", "REF", "print kind and value: number, string, boolean, error or empty",
             PrintValue});
  table.Add({"raw", "REF", "print stored kind|format index|stored text", PrintRaw});
  table.Add({"align", "REF", "print the display alignment (dtaLEFT ...)", PrintAlignment});
}

} // namespace tabulora::cli
