#include "formula/function_handler.h"

#include <algorithm>
#include <limits>

#include "formula/expression_parser.h"
#include "formula/formulas_cache.h"
#include "formula/function_table.h"
#include "formula/general_number.h"
#include "platform/format_settings.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

namespace tabulora {

namespace {

constexpr std::u16string_view kOperatorTexts[] = {
    u"+", u"-", u"*", u"/", u"^", u"&", u"<", u"<=", u"=", u">=", u">", u"<>", u" ", u",", u":", u"",
    u"-", u"%"};

constexpr std::int64_t kMaxIndex = std::numeric_limits<std::int32_t>::max();

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads decimal digits at text[pos..]; false when there are none or the value
// exceeds the 32-bit range.
bool ReadNumber(std::u16string_view text, std::size_t& pos, std::int64_t& value) {
  std::size_t start = pos;
  value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    value = value * 10 + (text[pos] - u'0');
    if (value > kMaxIndex) return false;
    ++pos;
  }
  return pos > start;
}

// Position of the ")" matching the "(" at text[open], counting nested
// parentheses and skipping string literals; npos when it is missing.
std::size_t MatchingParenthesis(std::u16string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'"') {
      std::size_t close = text.find(u'"', i + 1);
      if (close == std::u16string_view::npos) return close;
      i = close;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')' && --depth == 0) {
      return i;
    }
  }
  return std::u16string_view::npos;
}

std::u16string ColumnLetters(std::int64_t col) {
  std::u16string letters;
  for (std::int64_t index = col;; index = index / 26 - 1) {
    letters.insert(letters.begin(), static_cast<char16_t>(u'A' + index % 26));
    if (index < 26) break;
  }
  return letters;
}

// A function name the table does not hold is accepted when it looks like
// one: a letter or "_" first, then letters, digits, "." and "_" (as in
// _xlfn.IFERROR), at most the length BIFF8 can store.
bool IsFunctionName(std::u16string_view name) {
  auto isLetter = [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c > 0x7F;
  };
  if (name.empty() || name.size() > kMaxFunctionNameLength || !isLetter(name[0])) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char16_t c) { return isLetter(c) || IsDigit(c) || c == u'.'; });
}

std::u16string ToText(std::int64_t value) {
  std::string ascii = std::to_string(value);
  return std::u16string(ascii.begin(), ascii.end());
}

std::u16string QuotedText(std::u16string_view value) {
  std::u16string text = u"\"";
  for (char16_t c : value) {
    text += c;
    if (c == u'"') text += u'"';
  }
  return text + u'"';
}

// Excel's own spellings of the error values that the engine writes with a
// final "!" ("#N/A", "#NAME?"); both are read.
constexpr std::u16string_view kExcelErrorTexts[] = {u"#NULL!", u"#DIV/0!", u"#VALUE!", u"#REF!",
                                                   u"#NAME?", u"#NUM!",   u"#N/A"};

// The error value spelt at the front of text (the longest spelling that
// matches, ignoring case); its length in length.
TcxSSErrorCode ErrorAtFront(std::u16string_view text, std::size_t& length) {
  TcxSSErrorCode found = ecNone;
  length = 0;
  for (int code = ecNull; code <= ecNA; ++code) {
    const std::u16string own = ErrorCodeToStr(static_cast<TcxSSErrorCode>(code));
    for (std::u16string_view spelling : {std::u16string_view(own), kExcelErrorTexts[code - 1]}) {
      if (spelling.size() > length && spelling.size() <= text.size() &&
          SameTextIgnoreCase(text.substr(0, spelling.size()), spelling)) {
        found = static_cast<TcxSSErrorCode>(code);
        length = spelling.size();
      }
    }
  }
  return found;
}

} // namespace

std::u16string ArrayConstantText(const TcxArrayConstant& array, char16_t listSeparator,
                                 char16_t decimalSeparator) {
  std::u16string text = u"{";
  for (std::size_t r = 0; r < array.Rows; ++r) {
    if (r > 0) text += kArrayRowSeparator;
    for (std::size_t c = 0; c < array.Cols; ++c) {
      if (c > 0) text += ArrayColumnSeparator(listSeparator);
      const TcxArrayValue& value = array.At(r, c);
      switch (value.Kind) {
        case TcxArrayValueKind::Empty: break;
        case TcxArrayValueKind::Number:
          text += FloatToGeneralText(value.Number, decimalSeparator);
          break;
        case TcxArrayValueKind::String: text += QuotedText(value.Text); break;
        case TcxArrayValueKind::Boolean:
          text += ResString(value.Boolean ? TResString::sTrue : TResString::sFalse);
          break;
        case TcxArrayValueKind::Error: text += ErrorCodeToStr(value.Error); break;
      }
    }
  }
  return text + u'}';
}

namespace {

// Text in apostrophes, an apostrophe inside doubled.
std::u16string Quoted(std::u16string_view text) {
  std::u16string quoted = u"'";
  for (char16_t c : text) {
    quoted += c;
    if (c == u'\'') quoted += c;
  }
  return quoted + u'\'';
}

// Letters, digits, "_" and "." read as one item without apostrophes.
bool IsPlainText(std::u16string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
    return c == u'_' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
           (c >= u'a' && c <= u'z') || c > 0x7F;
  });
}

} // namespace

std::u16string ExternalSheetPrefixText(std::u16string_view path, std::u16string_view first,
                                       std::u16string_view last) {
  const std::size_t slash = path.find_last_of(u"\\/");
  const std::size_t file = slash == std::u16string_view::npos ? 0 : slash + 1;
  std::u16string text = std::u16string(path.substr(0, file)) + u'[' +
                        std::u16string(path.substr(file)) + u']' + std::u16string(first);
  if (last != first) text += u':' + std::u16string(last);
  return Quoted(text);
}

std::u16string ExternalNameText(TcxSSExternalKind kind, std::u16string_view path,
                                std::u16string_view name) {
  const std::u16string item = IsPlainText(name) ? std::u16string(name) : Quoted(name);
  if (kind == TcxSSExternalKind::ekLink) {
    const std::size_t bar = path.find(u'|');
    const std::u16string_view topic = bar == std::u16string_view::npos ? u"" : path.substr(bar + 1);
    return std::u16string(path.substr(0, std::min(bar, path.size()))) + u'|' +
           (IsPlainText(topic) ? std::u16string(topic) : Quoted(topic)) + u'!' + item;
  }
  return (IsPlainText(path) ? std::u16string(path) : Quoted(path)) + u'!' + item;
}

std::u16string SheetPrefixText(std::u16string_view first, std::u16string_view last) {
  if (first == last) {
    if (first.find(u' ') == std::u16string_view::npos) return std::u16string(first);
    return u'\'' + std::u16string(first) + u'\'';
  }
  // The lexer reads a quoted prefix whole: a span is quoted unless plain.
  const std::u16string text = std::u16string(first) + u':' + std::u16string(last);
  return IsPlainText(first) && IsPlainText(last) ? text : Quoted(text);
}

char16_t FormulaListSeparator(const TFormatSettings& settings) {
  if (settings.ListSeparator == u',' && settings.DecimalSeparator == u',') return u';';
  return settings.ListSeparator;
}

TcxSSFunctionHandler::TcxSSFunctionHandler(TcxSSFormulasCache& cache) : FCache(cache) {}

void TcxSSFunctionHandler::Reset() {
  FExtraChars.clear();
  FAsciiDelimiters.reset();
  FListSeparator = u',';
  FDecimalSeparator = u'.';
  FErrorCode = ecNone;
  FPage = 0;
  FCol = 0;
  FRow = 0;
  FSheets.clear();
  FItem.clear();
  FValueCount = 0;
  ClearValueErrors();
  FCallBase = 0;
  FResultType = rtValue;
  FFuncHasResult = false;
  FParamsCount = 0;
  FCallBackIndex = 0;
  FFloatValue = 0;
  FStringValue.clear();
  FIsValueAssigned = false;
}

void TcxSSFunctionHandler::BuildDelimiters() {
  const TFormatSettings& settings = FCache.Owner().FormatSettings();
  FListSeparator = FormulaListSeparator(settings);
  FDecimalSeparator = settings.DecimalSeparator;
  FExtraChars = u"+-*/^<=>&%\"() ";
  FExtraChars += FListSeparator;
  std::sort(FExtraChars.begin(), FExtraChars.end());
  FAsciiDelimiters.reset();
  for (char16_t c : FExtraChars)
    if (c < FAsciiDelimiters.size()) FAsciiDelimiters.set(c);
}

void TcxSSFunctionHandler::PrepareContext(const TcxSSFuncRec& formula) {
  FErrorCode = ecNone;
  FValueCount = 0;
  ClearValueErrors();
  FCallBase = 0;
  FPage = formula.Page;
  FCol = formula.Col;
  FRow = formula.Row;
}

void TcxSSFunctionHandler::PrepareFormula(const TcxSSFuncRec& formula) {
  PrepareContext(formula);
  BuildDelimiters();
  FSheets = FCache.Sheets();
}

std::u16string_view TcxSSFunctionHandler::OperatorText(std::uint8_t code) const {
  if (code == tcListSeparator) return std::u16string_view(&FListSeparator, 1);
  if (code < tcAdd || code > tcPercent) return {};
  return kOperatorTexts[code - tcAdd];
}

void TcxSSFunctionHandler::Report(const std::u16string& message) {
  if (FCache.IsLoading()) {
    FCache.SetHandlerError(true);
    return;
  }
  ReportMessage(TMessageKind::mkError, message);
}

bool TcxSSFunctionHandler::IsDelimiter(char16_t c) const {
  if (c < FAsciiDelimiters.size()) return FAsciiDelimiters.test(c);
  return std::binary_search(FExtraChars.begin(), FExtraChars.end(), c);
}

bool TcxSSFunctionHandler::CheckExpression(std::u16string& expression) {
  std::size_t start = 0;
  while (start < expression.size() && (expression[start] == u' ' || expression[start] == u'='))
    ++start;
  std::size_t end = expression.size();
  while (end > start && expression[end - 1] == u' ') --end;

  std::u16string checked;
  checked.reserve(end - start);
  int depth = 0;
  bool inString = false;
  for (std::size_t i = start; i < end; ++i) {
    char16_t c = expression[i];
    checked += c;
    if (inString) {
      if (c == u'"') inString = false;
      continue;
    }
    if (c == u'"') {
      inString = true;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      --depth;
    } else if (c == u'!') {
      while (i + 1 < end && expression[i + 1] == u' ') ++i;
    }
  }
  if (depth != 0) {
    Report(ResString(TResString::sSymbolExpected));
    return false;
  }
  if (inString) {
    Report(ResString(TResString::sUnterminatedString));
    return false;
  }
  expression = std::move(checked);
  return true;
}

std::uint8_t TcxSSFunctionHandler::GetNextItem(std::u16string_view& text,
                                               std::u16string_view& subExpression) {
  FItem.clear();
  subExpression = {};
  if (text.empty()) return 0;
  // An error constant; any other text with "#" first (a sheet named #1)
  // takes the usual way.
  if (text[0] == u'#' && LexErrorConstant(text)) return tcError;
  // The range operator between two operands that are no cell texts
  // (name:name); "A1:B2" is read as one reference item.
  if (text[0] == u':') {
    text.remove_prefix(1);
    return tcRange;
  }
  if (text[0] == u'{') return LexArrayConstant(text);

  // A defined name (the longest one this formula's sheet sees) or a sheet
  // prefix at the front.
  std::size_t nameLength = 0;
  for (const TcxSSNameDefinition& name : FCache.DefinedNames()) {
    std::size_t n = name.Name.size();
    if (n == 0 || n <= nameLength || n > text.size() || !NameVisible(name)) continue;
    if (SameTextIgnoreCase(text.substr(0, n), name.Name)) nameLength = n;
  }
  std::size_t itemLength = 0;
  std::size_t scanStart = 0;
  // A name followed by "(" is a call of the function of that name (a
  // workbook's macro functions are stored as names); a word followed by "!"
  // is a sheet, whatever names share its spelling.
  bool isName = nameLength > 0 &&
                (nameLength == text.size() ||
                 ((text[nameLength] < u'1' || text[nameLength] > u'9') &&
                  text[nameLength] != u'(' && text[nameLength] != u'!'));
  if (isName) {
    itemLength = nameLength;
  } else {
    // A quoted sheet prefix is read whole, whatever it holds.
    const std::size_t quoted = text[0] == u'\'' ? SheetPrefixEnd(text) : std::u16string_view::npos;
    if (quoted != std::u16string_view::npos) scanStart = quoted + 1;
    for (const TcxSSSheetDef& sheet : FSheets) {
      std::size_t n = sheet.SheetName.size();
      if (n == 0 || n <= scanStart || n > text.size()) continue;
      if (SameTextIgnoreCase(text.substr(0, n), sheet.SheetName)) scanStart = n;
    }

    std::size_t d = scanStart;
    for (; d < text.size(); ++d) {
      char16_t c = text[d];
      // A quoted part (the topic or item of a link) is read whole.
      if (c == u'\'') {
        const std::size_t close = text.find(u'\'', d + 1);
        if (close != std::u16string_view::npos) d = close;
        continue;
      }
      if (IsDelimiter(c) && !(c == u'-' && d > 0 && text[d - 1] == u'[')) break;
    }
    if (d == text.size()) {
      itemLength = d;
    } else {
      char16_t delimiter = text[d];
      if (d == 0) {
        if (delimiter == u'(') {
          std::size_t close = MatchingParenthesis(text, 0);
          if (close == std::u16string_view::npos) close = text.size();
          subExpression = text.substr(1, close - 1);
          text.remove_prefix(std::min(close + 1, text.size()));
          return tcParentheses;
        }
        if (delimiter == u'"') {
          std::u16string value;
          std::size_t i = 1;
          for (; i < text.size(); ++i) {
            if (text[i] == u'"') {
              if (i + 1 < text.size() && text[i + 1] == u'"') {
                value += u'"';
                ++i;
                continue;
              }
              break;
            }
            value += text[i];
          }
          text.remove_prefix(std::min(i + 1, text.size()));
          AppendStringToken(FItem, value);
          return FItem[0];
        }
        itemLength = 1;
        if ((delimiter == u'<' || delimiter == u'>') && text.size() > 1 &&
            (text[1] == u'=' || text[1] == u'>'))
          itemLength = 2;
      } else {
        itemLength = d;
        if (delimiter == u'(') {
          TcxFuncDefinition def;
          std::u16string_view name = text.substr(0, d);
          if (FuncDefByName(name, def)) {
            FItem.push_back(tcFunction);
            FItem.push_back(0);
            AppendTokenU16(FItem, def.Token);
          } else if (IsFunctionName(name)) {
            // An add-in, user-defined or newer function: kept as a call by
            // name, which evaluates to #NAME!.
            AppendFunctionNameToken(FItem, name);
            FItem.push_back(tcFunction);
            FItem.push_back(0);
            AppendTokenU16(FItem, kNamedFunctionToken);
          } else {
            FErrorCode = ecName;
            return 0;
          }
          std::size_t close = MatchingParenthesis(text, d);
          if (close == std::u16string_view::npos) close = text.size();
          subExpression = text.substr(d + 1, close - d - 1);
          text.remove_prefix(std::min(close + 1, text.size()));
          return tcFunction;
        }
        // An exponent: 1E+5, 2.5e-3.
        char16_t last = text[d - 1];
        double ignored = 0;
        if ((delimiter == u'+' || delimiter == u'-') && (last == u'E' || last == u'e') && d > 1 &&
            TryGeneralTextToFloat(text.substr(0, d - 1), FDecimalSeparator, ignored)) {
          itemLength = d + 1;
          while (itemLength < text.size() && IsDigit(text[itemLength])) ++itemLength;
        }
      }
    }
  }

  std::u16string_view item = text.substr(0, itemLength);
  std::uint8_t code = ClassifyItem(item);
  text.remove_prefix(itemLength);
  return code;
}

bool TcxSSFunctionHandler::LexErrorConstant(std::u16string_view& text) {
  std::size_t length = 0;
  const TcxSSErrorCode code = ErrorAtFront(text, length);
  // The spelling must end the item: #N/A!x is no error constant.
  if (code == ecNone ||
      (length < text.size() && !IsDelimiter(text[length]) && text[length] != u'}'))
    return false;
  AppendErrorToken(FItem, code);
  text.remove_prefix(length);
  return true;
}

// An array constant: numbers (with an optional sign), strings, booleans,
// error values and empty places, columns and rows apart by their
// separators; every row as long as the first.
std::uint8_t TcxSSFunctionHandler::LexArrayConstant(std::u16string_view& text) {
  const char16_t columnSeparator = ArrayColumnSeparator(FListSeparator);
  TcxArrayConstant array;
  std::vector<TcxArrayValue> row;
  std::size_t firstRowLength = 0;
  std::size_t pos = 1;
  auto skipSpaces = [&]() {
    while (pos < text.size() && text[pos] == u' ') ++pos;
  };
  auto fail = [&]() -> std::uint8_t {
    FErrorCode = ecName;
    Report(FormatResString(TResString::sUnknownStringExpression, {std::u16string(text)}));
    return 0;
  };
  for (;;) {
    skipSpaces();
    if (pos >= text.size()) return fail();
    TcxArrayValue value;
    const char16_t c = text[pos];
    if (c == u'"') {
      value.Kind = TcxArrayValueKind::String;
      for (++pos;; ++pos) {
        if (pos >= text.size()) return fail();
        if (text[pos] == u'"') {
          if (pos + 1 < text.size() && text[pos + 1] == u'"') {
            value.Text += u'"';
            ++pos;
            continue;
          }
          ++pos;
          break;
        }
        value.Text += text[pos];
      }
    } else if (c == u'#') {
      std::size_t length = 0;
      value.Kind = TcxArrayValueKind::Error;
      value.Error = ErrorAtFront(text.substr(pos), length);
      if (value.Error == ecNone) return fail();
      pos += length;
    } else if (c != columnSeparator && c != kArrayRowSeparator && c != u'}') {
      std::size_t end = pos;
      while (end < text.size() && text[end] != columnSeparator && text[end] != kArrayRowSeparator &&
             text[end] != u'}')
        ++end;
      std::u16string_view item = text.substr(pos, end - pos);
      while (!item.empty() && item.back() == u' ') item.remove_suffix(1);
      std::u16string_view digits = item;
      const bool negative = !digits.empty() && digits[0] == u'-';
      if (negative || (!digits.empty() && digits[0] == u'+')) digits.remove_prefix(1);
      const std::u16string upper = UpperCase(item);
      if (!digits.empty() && digits.back() != u'E' && digits.back() != u'e' &&
          TryGeneralTextToFloat(digits, FDecimalSeparator, value.Number) &&
          std::abs(value.Number) <= 1.7e308) {
        value.Kind = TcxArrayValueKind::Number;
        if (negative) value.Number = -value.Number;
      } else if (upper == ResString(TResString::sTrue) || upper == ResString(TResString::sFalse)) {
        value.Kind = TcxArrayValueKind::Boolean;
        value.Boolean = upper == ResString(TResString::sTrue);
      } else {
        return fail();
      }
      pos = end;
    }
    row.push_back(std::move(value));
    skipSpaces();
    if (pos >= text.size()) return fail();
    const char16_t separator = text[pos++];
    if (separator == columnSeparator) continue;
    if (separator != kArrayRowSeparator && separator != u'}') return fail();
    if (array.Values.empty()) firstRowLength = row.size();
    if (row.size() != firstRowLength || firstRowLength > 0xFFFF || array.Rows == 0xFFFF)
      return fail();
    array.Values.insert(array.Values.end(), std::make_move_iterator(row.begin()),
                        std::make_move_iterator(row.end()));
    row.clear();
    ++array.Rows;
    if (separator == u'}') break;
  }
  array.Cols = static_cast<std::uint16_t>(firstRowLength);
  if (std::all_of(array.Values.begin(), array.Values.end(),
                  [](const TcxArrayValue& v) { return v.Kind == TcxArrayValueKind::Empty; }) ||
      !AppendArrayToken(FItem, array))
    return fail();
  text.remove_prefix(pos);
  return tcArray;
}

std::uint8_t TcxSSFunctionHandler::ClassifyItem(std::u16string_view text) {
  if (text.size() == 1) {
    for (std::uint8_t code = tcAdd; code <= tcPercent; ++code)
      if (OperatorText(code) == text) return code;
  } else if (text.size() == 2) {
    for (std::uint8_t code = tcLess; code <= tcNotEqual; ++code)
      if (OperatorText(code) == text) return code;
  }

  double number = 0;
  if (!text.empty() && text.back() != u'E' && text.back() != u'e' &&
      TryGeneralTextToFloat(text, FDecimalSeparator, number) && std::abs(number) <= 1.7e308) {
    AppendNumberToken(FItem, number);
    return tcNumber;
  }

  std::u16string upper = UpperCase(text);
  if (upper == ResString(TResString::sTrue) || upper == ResString(TResString::sFalse)) {
    AppendBooleanToken(FItem, upper == ResString(TResString::sTrue));
    return tcBoolean;
  }

  if (ParseReference(text)) return FItem[0];

  FErrorCode = ecName;
  Report(FormatResString(TResString::sUnknownStringExpression, {text}));
  return 0;
}

bool TcxSSFunctionHandler::ParseReference(std::u16string_view text) {
  const std::size_t bang = SheetPrefixEnd(text);
  std::size_t prefixEnd = bang != std::u16string_view::npos ? bang : text.find(u':');
  std::u16string_view prefix = text.substr(0, std::min(prefixEnd, text.size()));

  // Before a "!" stands a sheet, never a name. A name alone is the one of
  // this formula's sheet, else the workbook's.
  if (bang == std::u16string_view::npos) {
    const std::optional<std::size_t> name = FindName(prefix, FPage);
    if (name) {
      // A name followed by more reference text has no meaning: not a reference.
      if (prefix.size() != text.size() || *name > 0xFFFF) return false;
      FItem.push_back(tcName);
      AppendTokenU16(FItem, static_cast<std::uint16_t>(*name));
      return true;
    }
  }

  TcxSheetSpan span;
  const bool onSheets = bang != std::u16string_view::npos;
  if (onSheets && !ResolveSheetPrefix(prefix, span)) {
    // A name of another book, or a link's item.
    const std::optional<std::pair<std::uint16_t, std::uint16_t>> external =
        ResolveExternalName(prefix, text.substr(bang + 1));
    if (!external) return false;
    FItem.push_back(tcNameX);
    AppendTokenU16(FItem, external->first);
    AppendTokenU16(FItem, external->second);
    return true;
  }
  // A name of another sheet: Sheet2!MyData.
  if (onSheets && span.Book == kThisBook && span.First == span.Last) {
    const std::optional<std::size_t> name = FindSheetName(text.substr(bang + 1), span.First);
    if (name && *name <= 0xFFFF) {
      FItem.push_back(tcName);
      AppendTokenU16(FItem, static_cast<std::uint16_t>(*name));
      return true;
    }
  }
  const std::u16string rest = UpperCase(onSheets ? text.substr(bang + 1) : text);

  // Sheet-qualified parts hold indexes: the context is the first cell.
  std::int32_t contextCol = onSheets ? 0 : FCol;
  std::int32_t contextRow = onSheets ? 0 : FRow;
  std::int32_t col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  bool colAbs1 = false, rowAbs1 = false, colAbs2 = false, rowAbs2 = false;
  const std::size_t colon = rest.find(u':');
  const bool area = colon != std::u16string::npos;
  if (!area) {
    if (!ParseCell(rest, contextCol, contextRow, col1, row1, colAbs1, rowAbs1)) return false;
  } else {
    if (!ParseCell(std::u16string_view(rest).substr(0, colon), contextCol, contextRow, col1, row1,
                   colAbs1, rowAbs1))
      return false;
    std::u16string_view second = std::u16string_view(rest).substr(colon + 1);
    if (onSheets && second.find(u'!') != std::u16string_view::npos) {
      // A second sheet prefix (Sheet1!A1:Sheet2!B2): the area is the first cell.
      col2 = col1, row2 = row1, colAbs2 = colAbs1, rowAbs2 = rowAbs1;
    } else if (!ParseCell(second, contextCol, contextRow, col2, row2, colAbs2, rowAbs2)) {
      return false;
    }
  }

  // The sheet part: none, one sheet of this workbook, or a span of sheets.
  const bool single = span.Book == kThisBook && span.First == span.Last;
  if (!onSheets) {
    FItem.push_back(area ? tcAreaRef : tcCellRef);
  } else if (single) {
    FItem.push_back(area ? tcAreaRef3D : tcCellRef3D);
    AppendTokenU16(FItem, span.First);
  } else {
    FItem.push_back(area ? tcAreaRefSheets : tcCellRefSheets);
    AppendTokenU16(FItem, span.Book);
    AppendTokenU16(FItem, span.First);
    AppendTokenU16(FItem, span.Last);
  }
  if (!area) {
    FItem.push_back(rowAbs1);
    FItem.push_back(colAbs1);
    AppendTokenI32(FItem, row1);
    AppendTokenI32(FItem, col1);
    return true;
  }
  FItem.push_back(rowAbs1);
  FItem.push_back(rowAbs2);
  FItem.push_back(colAbs1);
  FItem.push_back(colAbs2);
  AppendTokenI32(FItem, row1);
  AppendTokenI32(FItem, row2);
  AppendTokenI32(FItem, col1);
  AppendTokenI32(FItem, col2);
  return true;
}

bool TcxSSFunctionHandler::NameVisible(const TcxSSNameDefinition& name) const {
  return name.Scope < 0 || name.Scope == FPage;
}

std::optional<std::size_t> TcxSSFunctionHandler::FindName(std::u16string_view text,
                                                          std::int32_t page) const {
  // The sheet's own name first, then the workbook's; deleted names too, so
  // that a formula keeps showing a name that was deleted.
  if (const std::optional<std::size_t> own = FindSheetName(text, page)) return own;
  return FindSheetName(text, -1);
}

std::optional<std::size_t> TcxSSFunctionHandler::FindSheetName(std::u16string_view text,
                                                               std::int32_t scope) const {
  const TcxSSNamesDef& names = FCache.DefinedNames();
  for (std::size_t i = names.size(); i-- > 0;)
    if (names[i].Scope == scope && SameTextIgnoreCase(text, names[i].Name)) return i;
  return std::nullopt;
}

std::size_t TcxSSFunctionHandler::SheetPrefixEnd(std::u16string_view text) {
  if (text.empty() || text[0] != u'\'') return text.find(u'!');
  // A quoted prefix may hold any character; a doubled quote stands for one.
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != u'\'') continue;
    if (i + 1 < text.size() && text[i + 1] == u'\'') {
      ++i;
      continue;
    }
    return i + 1 < text.size() && text[i + 1] == u'!' ? i + 1 : std::u16string_view::npos;
  }
  return std::u16string_view::npos;
}

std::u16string TcxSSFunctionHandler::UnquotedPrefix(std::u16string_view prefix) {
  if (prefix.size() < 2 || prefix.front() != u'\'' || prefix.back() != u'\'')
    return std::u16string(prefix);
  std::u16string text;
  for (std::size_t i = 1; i + 1 < prefix.size(); ++i) {
    text += prefix[i];
    if (prefix[i] == u'\'' && prefix[i + 1] == u'\'') ++i;
  }
  return text;
}

std::u16string TcxSSFunctionHandler::SheetCaption(std::size_t index) const {
  return UnquotedPrefix(FSheets[index].SheetName);
}

bool TcxSSFunctionHandler::ResolveSheetPrefix(std::u16string_view prefix, TcxSheetSpan& span) {
  const std::u16string name = UnquotedPrefix(prefix);
  // Sheets of another workbook: dir\[file]First:Last (a link's topic may
  // hold brackets too: app|topic).
  const std::size_t open = name.find(u'[');
  const std::size_t close = name.find(u']');
  if (open != std::u16string::npos && close != std::u16string::npos && open < close &&
      name.find(u'|') == std::u16string::npos) {
    const std::u16string path = name.substr(0, open) + name.substr(open + 1, close - open - 1);
    const std::u16string_view sheets = std::u16string_view(name).substr(close + 1);
    const std::size_t colon = sheets.find(u':');
    const std::uint16_t book = FCache.ExternalBook(TcxSSExternalKind::ekWorkbook, path);
    if (book == 0 || sheets.empty()) return false;
    const std::optional<std::uint16_t> first = FCache.ExternalSheet(book, sheets.substr(0, colon));
    const std::optional<std::uint16_t> last =
        colon == std::u16string_view::npos ? first : FCache.ExternalSheet(book, sheets.substr(colon + 1));
    if (!first || !last) return false;
    span = TcxSheetSpan{book, std::min(*first, *last), std::max(*first, *last)};
    return true;
  }
  auto sheetIndex = [this](std::u16string_view caption) -> int {
    for (std::size_t i = 0; i < FSheets.size(); ++i)
      if (SameTextIgnoreCase(caption, SheetCaption(i))) return static_cast<int>(i);
    return -1;
  };
  span = TcxSheetSpan{};
  const int sheet = sheetIndex(name);
  if (sheet >= 0) {
    span.First = span.Last = static_cast<std::uint16_t>(sheet);
    return true;
  }
  // A span of sheets; sheet names hold no ":".
  const std::size_t colon = name.find(u':');
  if (colon == std::u16string::npos) return false;
  const int first = sheetIndex(std::u16string_view(name).substr(0, colon));
  const int last = sheetIndex(std::u16string_view(name).substr(colon + 1));
  if (first < 0 || last < 0) return false;
  span.First = static_cast<std::uint16_t>(std::min(first, last));
  span.Last = static_cast<std::uint16_t>(std::max(first, last));
  return true;
}

std::optional<std::pair<std::uint16_t, std::uint16_t>> TcxSSFunctionHandler::ResolveExternalName(
    std::u16string_view prefix, std::u16string_view item) {
  const std::u16string place = UnquotedPrefix(prefix);
  const std::u16string name = UnquotedPrefix(item);
  if (name.empty()) return std::nullopt;
  std::uint16_t book = 0;
  if (place.find(u'|') != std::u16string::npos) {
    // A DDE or OLE link: app|topic!item; the topic may be quoted.
    const std::size_t bar = place.find(u'|');
    book = FCache.ExternalBook(TcxSSExternalKind::ekLink,
                               place.substr(0, bar) + u'|' + UnquotedPrefix(std::u16string_view(place).substr(bar + 1)));
  } else {
    // A name of a workbook this one knows already (any other prefix is no
    // sheet: a misspelt sheet does not become a workbook).
    const std::vector<TcxSSExternalBook>& books = FCache.ExternalBooks();
    for (std::size_t i = 0; i < books.size() && book == 0; ++i)
      if (books[i].Kind == TcxSSExternalKind::ekWorkbook && SameTextIgnoreCase(books[i].Path, place))
        book = static_cast<std::uint16_t>(i + 1);
  }
  if (book == 0) return std::nullopt;
  const std::optional<std::uint16_t> index = FCache.ExternalName(book, name);
  if (!index) return std::nullopt;
  return std::make_pair(book, *index);
}

std::optional<std::u16string> TcxSSFunctionHandler::SheetPrefixText(const TcxSheetSpan& span) const {
  if (span.Book != kThisBook) {
    const std::vector<TcxSSExternalBook>& books = FCache.ExternalBooks();
    if (span.Book > books.size()) return std::nullopt;
    const TcxSSExternalBook& book = books[span.Book - 1u];
    if (span.First > span.Last || span.Last >= book.Sheets.size()) return std::nullopt;
    return ExternalSheetPrefixText(book.Path, book.Sheets[span.First], book.Sheets[span.Last]);
  }
  if (span.First > span.Last || span.Last >= FSheets.size()) return std::nullopt;
  if (span.First == span.Last) return FSheets[span.First].SheetName;
  return tabulora::SheetPrefixText(SheetCaption(span.First), SheetCaption(span.Last));
}

bool TcxSSFunctionHandler::ParseCell(std::u16string_view text, std::int32_t contextCol,
                                     std::int32_t contextRow, std::int32_t& col,
                                     std::int32_t& row, bool& colAbs, bool& rowAbs) const {
  if (FCache.RCRefStyle())
    return ParseR1C1Cell(text, contextCol, contextRow, col, row, colAbs, rowAbs);
  return ParseA1Cell(text, contextCol, contextRow, col, row, colAbs, rowAbs);
}

bool TcxSSFunctionHandler::ParseA1Cell(std::u16string_view text, std::int32_t contextCol,
                                       std::int32_t contextRow, std::int32_t& col,
                                       std::int32_t& row, bool& colAbs, bool& rowAbs) const {
  std::size_t pos = 0;
  colAbs = pos < text.size() && text[pos] == u'$';
  if (colAbs) ++pos;
  std::int64_t column = 0;
  std::size_t lettersStart = pos;
  while (pos < text.size() && text[pos] >= u'A' && text[pos] <= u'Z') {
    column = column * 26 + (text[pos] - u'A' + 1);
    if (column - 1 > kMaxIndex) return false;
    ++pos;
  }
  if (pos == lettersStart) return false;
  rowAbs = pos < text.size() && text[pos] == u'$';
  if (rowAbs) ++pos;
  std::int64_t number = 0;
  if (!ReadNumber(text, pos, number) || pos != text.size()) return false;
  std::int64_t rowIndex = number > 0 ? number - 1 : 0;
  std::int64_t colIndex = column - 1;
  col = static_cast<std::int32_t>(colAbs ? colIndex : colIndex - contextCol);
  row = static_cast<std::int32_t>(rowAbs ? rowIndex : rowIndex - contextRow);
  return true;
}

bool TcxSSFunctionHandler::ParseR1C1Cell(std::u16string_view text, std::int32_t, std::int32_t,
                                         std::int32_t& col, std::int32_t& row, bool& colAbs,
                                         bool& rowAbs) const {
  // One part: the letter, then a 1-based index, a bracketed offset, or
  // nothing (offset 0). The offsets are stored as they stand.
  auto readPart = [&text](std::size_t& pos, char16_t letter, std::int32_t& value,
                          bool& absolute) -> bool {
    if (pos >= text.size() || text[pos] != letter) return false;
    ++pos;
    absolute = false;
    value = 0;
    if (pos < text.size() && text[pos] >= u'1' && text[pos] <= u'9') {
      std::int64_t number = 0;
      if (!ReadNumber(text, pos, number)) return false;
      absolute = true;
      value = static_cast<std::int32_t>(number - 1);
    } else if (pos < text.size() && text[pos] == u'[') {
      ++pos;
      bool negative = pos < text.size() && text[pos] == u'-';
      if (negative || (pos < text.size() && text[pos] == u'+')) ++pos;
      std::int64_t number = 0;
      if (!ReadNumber(text, pos, number) || pos >= text.size() || text[pos] != u']') return false;
      ++pos;
      value = static_cast<std::int32_t>(negative ? -number : number);
    }
    return true;
  };
  std::size_t pos = 0;
  row = 0;
  rowAbs = false;
  if (pos < text.size() && text[pos] == u'R') {
    if (!readPart(pos, u'R', row, rowAbs)) return false;
  }
  if (!readPart(pos, u'C', col, colAbs)) return false;
  return pos == text.size();
}

void TcxSSFunctionHandler::StringToTokens(std::u16string_view expression, TcxSSFuncRec& formula) {
  if (FCache.HandlerError()) return;
  PrepareFormula(formula);
  formula.CalcResult.Clear();
  formula.FuncTree.Clear();
  try {
    std::u16string text(expression);
    if (!CheckExpression(text)) return;
    TcxSpreadSheetExpressionParser parser(*this);
    std::u16string_view rest = text;
    std::uint8_t paramsCount = 0;
    TcxStackItem tokens = parser.DoParse(rest, paramsCount);
    // A failed parse leaves no tokens: a partial formula would replace the
    // text the user typed.
    if (FErrorCode != ecNone || FCache.HandlerError() || !IsCompleteExpression(tokens)) {
      Report(ResString(TResString::sErrorSyntax));
      return;
    }
    formula.FuncTree = std::move(tokens);
  } catch (const std::exception&) {
    formula.FuncTree.Clear();
    formula.CalcResult.Clear();
    Report(ResString(TResString::sErrorSyntax));
  }
}

std::u16string TcxSSFunctionHandler::CellText(std::int64_t col, std::int64_t row, bool colAbs,
                                              bool rowAbs, bool relativeToContext) const {
  if (FCache.RCRefStyle()) {
    auto part = [](char16_t letter, std::int64_t value, bool absolute) {
      std::u16string text(1, letter);
      if (absolute) {
        text += ToText(value + 1);
      } else if (value != 0) {
        text += u'[' + ToText(value) + u']';
      }
      return text;
    };
    return part(u'R', row, rowAbs) + part(u'C', col, colAbs);
  }
  if (relativeToContext) {
    if (!colAbs) col += FCol;
    if (!rowAbs) row += FRow;
  }
  if (col < 0 || row < 0 || col > kMaxIndex || row > kMaxIndex)
    return ErrorCodeToStr(ecRefErr);
  std::u16string text;
  if (colAbs) text += u'$';
  text += ColumnLetters(col);
  if (rowAbs) text += u'$';
  text += ToText(row + 1);
  return text;
}

std::u16string TcxSSFunctionHandler::TokensToString(const TcxSSFuncRec& formula) {
  PrepareFormula(formula);
  const std::vector<std::uint8_t>& tokens = formula.FuncTree.Tokens;
  std::vector<std::u16string> stack;
  std::vector<bool> isFunctionName;  // parallel to stack
  auto fail = [this]() {
    FErrorCode = ecValue;
    Report(ResString(TResString::sErrorConstructingFormula));
    return std::u16string();
  };
  // The sheet part of a reference, or nothing for sheets outside the list
  // (damaged data): such a reference shows as #REF!, which reads back as the
  // reference error.
  auto sheetPrefix = [this](const std::uint8_t* token) {
    TcxSheetSpan span;
    ReadSheetSpan(token, span);
    return SheetPrefixText(span);
  };

  std::size_t pos = 0;
  while (pos < tokens.size()) {
    const std::uint8_t* p = tokens.data() + pos;
    std::size_t size = TokenSize(p, tokens.size() - pos);
    if (size == 0) return fail();
    std::uint8_t code = p[0];
    switch (code) {
      case tcAdd: case tcSub: case tcMul: case tcDiv: case tcPower: case tcConcat:
      case tcLess: case tcLessEqual: case tcEqual: case tcGreaterEqual: case tcGreater:
      case tcNotEqual: case tcIntersect: case tcListSeparator: case tcRange:
        if (stack.size() < 2) {
          if (!stack.empty()) stack.back() = ResString(TResString::sMissingTokens);
        } else {
          std::u16string right = std::move(stack.back());
          stack.pop_back();
          stack.back() += OperatorText(code);
          stack.back() += right;
        }
        break;
      case tcUnaryPlus:
        break;
      case tcUnaryMinus:
      case tcPercent:
      case tcParentheses:
        if (stack.empty()) return fail();
        if (code == tcUnaryMinus) stack.back().insert(0, 1, u'-');
        if (code == tcPercent) stack.back() += u'%';
        if (code == tcParentheses) {
          stack.back().insert(0, 1, u'(');
          stack.back() += u')';
        }
        break;
      case tcString:
      case tcLongString:
        stack.push_back(QuotedText(ReadStringToken(p)));
        break;
      case tcBoolean:
        stack.push_back(ResString(p[1] ? TResString::sTrue : TResString::sFalse));
        break;
      case tcNumber:
        stack.push_back(FloatToGeneralText(ReadTokenDouble(p + 1), FDecimalSeparator));
        break;
      case tcError: {
        const TcxSSErrorCode error = BiffToErrorCode(p[1]);
        if (error == ecNone) return fail();
        stack.push_back(ErrorCodeToStr(error));
        break;
      }
      case tcArray: {
        TcxArrayConstant array;
        if (!ReadArrayToken(p, size, array)) return fail();
        stack.push_back(ArrayConstantText(array, FListSeparator, FDecimalSeparator));
        break;
      }
      case tcNameX: {
        const std::vector<TcxSSExternalBook>& books = FCache.ExternalBooks();
        const std::uint16_t book = ReadTokenU16(p + 1), index = ReadTokenU16(p + 3);
        if (book == kThisBook || book > books.size() || index >= books[book - 1u].Names.size()) {
          stack.push_back(ErrorCodeToStr(ecRefErr));
          break;
        }
        const TcxSSExternalBook& other = books[book - 1u];
        stack.push_back(ExternalNameText(other.Kind, other.Path, other.Names[index].Name));
        break;
      }
      case tcName: {
        std::uint16_t index = ReadTokenU16(p + 1);
        const TcxSSNamesDef& names = FCache.DefinedNames();
        if (index >= names.size()) {
          stack.push_back(ErrorCodeToStr(ecRefErr));
          break;
        }
        // A name of another sheet is written with its sheet.
        const TcxSSNameDefinition& name = names[index];
        std::u16string text = name.Name;
        if (name.Scope >= 0 && name.Scope != FPage) {
          const std::optional<std::u16string> sheet =
              SheetPrefixText(TcxSheetSpan{kThisBook, static_cast<std::uint16_t>(name.Scope),
                                           static_cast<std::uint16_t>(name.Scope)});
          text = sheet ? *sheet + u'!' + text : ErrorCodeToStr(ecRefErr);
        }
        stack.push_back(std::move(text));
        break;
      }
      case tcCellRef:
        stack.push_back(
            CellText(ReadTokenI32(p + 7), ReadTokenI32(p + 3), p[2] != 0, p[1] != 0, true));
        break;
      case tcAreaRef:
        stack.push_back(
            CellText(ReadTokenI32(p + 13), ReadTokenI32(p + 5), p[3] != 0, p[1] != 0, true) +
            u':' +
            CellText(ReadTokenI32(p + 17), ReadTokenI32(p + 9), p[4] != 0, p[2] != 0, true));
        break;
      case tcCellRef3D:
      case tcCellRefSheets: {
        // Flags and parts follow the sheets: 2 bytes of them, or 6 for a span.
        const std::uint8_t* q = p + (code == tcCellRef3D ? 2 : 6);
        const std::optional<std::u16string> sheet = sheetPrefix(p);
        stack.push_back(!sheet ? ErrorCodeToStr(ecRefErr)
                               : *sheet + u'!' +
                                     CellText(ReadTokenI32(q + 7), ReadTokenI32(q + 3), q[2] != 0,
                                              q[1] != 0, false));
        break;
      }
      case tcAreaRef3D:
      case tcAreaRefSheets: {
        const std::uint8_t* q = p + (code == tcAreaRef3D ? 2 : 6);
        const std::optional<std::u16string> sheet = sheetPrefix(p);
        stack.push_back(
            !sheet ? ErrorCodeToStr(ecRefErr)
                   : *sheet + u'!' +
                         CellText(ReadTokenI32(q + 13), ReadTokenI32(q + 5), q[3] != 0, q[1] != 0,
                                  false) +
                         u':' +
                         CellText(ReadTokenI32(q + 17), ReadTokenI32(q + 9), q[4] != 0, q[2] != 0,
                                  false));
        break;
      }
      case tcFunction: {
        TcxFuncDefinition def;
        if (!FuncDefByToken(ReadTokenU16(p + 2), def)) return fail();
        std::size_t count = std::min<std::size_t>(p[1], stack.size());
        std::size_t first = stack.size() - count;
        std::u16string text;
        if (def.Token == kNamedFunctionToken && count > 0 && isFunctionName[first]) {
          text = std::move(stack[first]);
          ++first;
        } else {
          text = def.Name;
        }
        text += u'(';
        for (std::size_t i = first; i < stack.size(); ++i) {
          if (i > first) text += FListSeparator;
          text += stack[i];
        }
        text += u')';
        stack.resize(stack.size() - count);
        stack.push_back(std::move(text));
        break;
      }
      case tcFunctionName:
        stack.push_back(ReadFunctionNameToken(p));
        break;
      case tcTable: {
        // TABLE(row input, column input), the input a table lacks left empty.
        const bool two = (p[1] & kTableTwoInputs) != 0;
        if (stack.size() < (two ? 2u : 1u)) return fail();
        std::u16string rowInput, colInput;
        if (two || (p[1] & kTableRowInput)) {
          rowInput = two ? std::move(stack[stack.size() - 2]) : std::move(stack.back());
          if (two) colInput = std::move(stack.back());
        } else {
          colInput = std::move(stack.back());
        }
        stack.resize(stack.size() - (two ? 2 : 1));
        stack.push_back(u"TABLE(" + rowInput + FListSeparator + colInput + u')');
        break;
      }
      default:
        return fail();
    }
    // Only an item that is a bare function name names the called function.
    isFunctionName.resize(stack.size());
    if (!stack.empty()) isFunctionName.back() = code == tcFunctionName;
    pos += size;
  }
  if (stack.size() != 1) return fail();
  return u'=' + stack.back();
}

} // namespace tabulora
