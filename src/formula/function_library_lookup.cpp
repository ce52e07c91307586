// Reference and lookup functions: ROW, COLUMN, ROWS, COLUMNS, INDEX, MATCH,
// VLOOKUP, HLOOKUP, LOOKUP, CHOOSE, SUMIF, SUMPRODUCT, ADDRESS, INDIRECT,
// with the semantics of the common spreadsheet programs.

#include <cmath>
#include <optional>

#include "formula/formula_book.h"
#include "formula/formulas_cache.h"
#include "formula/function_library.h"
#include "formula/function_library_support.h"
#include "platform/unicode_text.h"
#include "styles/ss_utils.h"

namespace tabulora {

using namespace funclib;

namespace {

std::int64_t Width(const TArgument& a) { return static_cast<std::int64_t>(a.Area.Right) - a.Area.Left + 1; }
std::int64_t Height(const TArgument& a) { return static_cast<std::int64_t>(a.Area.Bottom) - a.Area.Top + 1; }

// Ends the call with an error when the arguments already raised one.
bool Failed(TcxSSFunctionHandler& h) {
  if (!h.Error()) return false;
  Fail(h, h.ErrorCode());
  return true;
}

template <bool RowNumber>
void Position(TcxSSFunctionHandler& h) {
  if (h.ParamsCount() == 0) {
    h.SetFloatResult((RowNumber ? h.Row() : h.Col()) + 1.0);
    return;
  }
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (!args[0].IsReference) {
    Fail(h, ecValue);
    return;
  }
  h.SetFloatResult((RowNumber ? args[0].Area.Top : args[0].Area.Left) + 1.0);
}

template <bool RowCount>
void Extent(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.size() != 1 || !args[0].IsReference) {
    Fail(h, ecValue);
    return;
  }
  h.SetFloatResult(static_cast<double>(RowCount ? Height(args[0]) : Width(args[0])));
}

// A 1-based index argument (an empty cell counts as 0); nullopt when it is
// no number.
std::optional<double> IndexOf(TcxSSFunctionHandler& h, const TArgument& a) {
  if (!IsSingleValue(a)) return std::nullopt;
  const TArgValue value = SingleValue(h, a);
  if (a.IsReference && value.Text.empty()) return 0.0;
  if (!value.IsNumber) return std::nullopt;
  return std::trunc(value.Number);
}

void Index(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.size() < 2 || args.size() > 3 || !args[0].IsReference) {
    Fail(h, ecValue);
    return;
  }
  const TArgument& area = args[0];
  std::optional<double> row = IndexOf(h, args[1]);
  std::optional<double> col = args.size() == 3 ? IndexOf(h, args[2]) : std::optional<double>(0);
  if (!row || !col) {
    Fail(h, ecValue);
    return;
  }
  // A single row or column takes one index for either direction.
  if (args.size() == 2 && Height(area) == 1) std::swap(row, col);
  if (*row == 0 && Height(area) == 1) row = 1;
  if (*col == 0 && Width(area) == 1) col = 1;
  if (*row < 1 || *col < 1 || *row > Height(area) || *col > Width(area)) {
    Fail(h, ecRefErr);
    return;
  }
  SetValueResult(h, GridValue(h, area, area.Area.Left + static_cast<std::int32_t>(*col) - 1,
                              area.Area.Top + static_cast<std::int32_t>(*row) - 1));
}

// The values of a one-dimensional run of cells.
std::vector<TArgValue> LineValues(TcxSSFunctionHandler& h, const TArgument& arg) {
  std::vector<TArgValue> values;
  ForEachValue(h, arg, [&values](const TArgValue& v) { values.push_back(v); });
  return values;
}

// 0-based position of the lookup value: exact (texts with wildcards), or
// for sorted data the last value not above it (ascending) or not below it
// (descending), found by binary search among the values of the lookup
// value's kind the way Excel searches, so that unsorted data gives Excel's
// answers too; an equal value found is followed to the last of its run.
// -1 when there is none.
std::int64_t Locate(const TArgValue& lookup, const std::vector<TArgValue>& values, int type) {
  if (type == 0) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const TArgValue& v = values[i];
      bool equal = lookup.IsNumber || lookup.IsBoolean
                       ? CompareValues(lookup, v) == 0
                       : !v.IsNumber && !v.IsBoolean && WildcardMatch(lookup.Text, v.Text);
      if (equal) return static_cast<std::int64_t>(i);
    }
    return -1;
  }
  std::vector<std::size_t> kind;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const TArgValue& v = values[i];
    if (!v.Text.empty() && v.IsNumber == lookup.IsNumber && v.IsBoolean == lookup.IsBoolean)
      kind.push_back(i);
  }
  std::int64_t found = -1;
  std::int64_t lo = 0, hi = static_cast<std::int64_t>(kind.size()) - 1;
  while (lo <= hi) {
    std::int64_t mid = lo + (hi - lo) / 2;
    const int order = CompareValues(values[kind[static_cast<std::size_t>(mid)]], lookup);
    if (order == 0) {
      while (mid + 1 < static_cast<std::int64_t>(kind.size()) &&
             CompareValues(values[kind[static_cast<std::size_t>(mid + 1)]], lookup) == 0)
        ++mid;
      return static_cast<std::int64_t>(kind[static_cast<std::size_t>(mid)]);
    }
    if (type > 0 ? order < 0 : order > 0) {
      found = static_cast<std::int64_t>(kind[static_cast<std::size_t>(mid)]);
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

void Match(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.size() < 2 || args.size() > 3 || !args[1].IsReference ||
      (Width(args[1]) != 1 && Height(args[1]) != 1)) {
    Fail(h, args.size() >= 2 && args.size() <= 3 && !args[1].IsReference ? ecNA : ecValue);
    return;
  }
  int type = 1;
  if (args.size() == 3) {
    std::optional<double> t = IndexOf(h, args[2]);
    if (!t) {
      Fail(h, ecValue);
      return;
    }
    type = *t > 0 ? 1 : (*t < 0 ? -1 : 0);
  }
  std::int64_t at = Locate(SingleValue(h, args[0]), LineValues(h, args[1]), type);
  if (at < 0) {
    Fail(h, ecNA);
    return;
  }
  h.SetFloatResult(static_cast<double>(at + 1));
}

// VLOOKUP searches the first column and returns from column n; HLOOKUP the
// first row and row n.
template <bool Vertical>
void TableLookup(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.size() < 3 || args.size() > 4 || !args[1].IsReference) {
    Fail(h, ecValue);
    return;
  }
  bool sorted = true;
  if (args.size() == 4) {
    const TArgValue v = SingleValue(h, args[3]);
    sorted = !IsSingleValue(args[3]) || (v.IsNumber ? v.Number != 0 : v.BooleanValue);
  }
  std::optional<double> n = IndexOf(h, args[2]);
  const TArgument& table = args[1];
  std::int64_t depth = Vertical ? Width(table) : Height(table);
  if (!n || *n < 1) {
    Fail(h, ecValue);
    return;
  }
  if (*n > depth) {
    Fail(h, ecRefErr);
    return;
  }
  TArgument key = table;
  if (Vertical)
    key.Area.Right = key.Area.Left;
  else
    key.Area.Bottom = key.Area.Top;
  std::int64_t at = Locate(SingleValue(h, args[0]), LineValues(h, key), sorted ? 1 : 0);
  if (at < 0) {
    Fail(h, ecNA);
    return;
  }
  auto offset = static_cast<std::int32_t>(*n) - 1;
  auto index = static_cast<std::int32_t>(at);
  SetValueResult(h, Vertical ? GridValue(h, table, table.Area.Left + offset, table.Area.Top + index)
                             : GridValue(h, table, table.Area.Left + index, table.Area.Top + offset));
}

// LOOKUP(value, vector[, result]): the sorted search in the vector (for a
// two-dimensional area its first column, or first row when it is wider than
// tall), the answer from the result vector or the area's last column/row.
void Lookup(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.size() < 2 || args.size() > 3 || !args[1].IsReference ||
      (args.size() == 3 && !args[2].IsReference)) {
    Fail(h, ecValue);
    return;
  }
  const TArgument& area = args[1];
  bool byRow = Width(area) > Height(area);
  TArgument key = area;
  TArgument answer = args.size() == 3 ? args[2] : area;
  if (byRow) {
    key.Area.Bottom = key.Area.Top;
    if (args.size() == 2) answer.Area.Top = answer.Area.Bottom;
  } else {
    key.Area.Right = key.Area.Left;
    if (args.size() == 2) answer.Area.Left = answer.Area.Right;
  }
  std::int64_t at = Locate(SingleValue(h, args[0]), LineValues(h, key), 1);
  std::vector<TArgValue> results = LineValues(h, answer);
  if (at < 0 || at >= static_cast<std::int64_t>(results.size())) {
    Fail(h, ecNA);
    return;
  }
  SetValueResult(h, results[static_cast<std::size_t>(at)]);
}

void Choose(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (args.size() < 2) {
    Fail(h, ecValue);
    return;
  }
  std::optional<double> index = IndexOf(h, args[0]);
  if (!index || *index < 1 || *index >= static_cast<double>(args.size())) {
    Fail(h, ecValue);
    return;
  }
  const TArgument& chosen = args[static_cast<std::size_t>(*index)];
  // The chosen reference or array itself, so that SUM(CHOOSE(...)) adds it.
  if (chosen.Array) {
    h.SetArrayResult(*chosen.Array);
  } else if (chosen.IsReference) {
    h.SetReferenceResult(chosen.Page, chosen.Area);
  } else {
    SetValueResult(h, chosen.Value);
  }
  // Only the chosen value's error counts.
  TcxSSErrorCode error = chosen.IsReference ? ecNone : ErrorCodeOfText(chosen.Value.Text);
  h.SetErrorCode(error);
}

void SumIf(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.size() < 2 || args.size() > 3 || !args[0].IsReference ||
      (args.size() == 3 && !args[2].IsReference)) {
    Fail(h, ecValue);
    return;
  }
  const TArgument& range = args[0];
  TArgument sumRange = args.size() == 3 ? args[2] : range;
  // The sum range takes the criteria range's shape from its top-left cell.
  sumRange.Area.Right = static_cast<std::int32_t>(sumRange.Area.Left + Width(range) - 1);
  sumRange.Area.Bottom = static_cast<std::int32_t>(sumRange.Area.Top + Height(range) - 1);
  const std::u16string criteria = CriteriaText(h, args[1]);
  double sum = 0;
  for (std::int64_t dy = 0; dy < Height(range); ++dy)
    for (std::int64_t dx = 0; dx < Width(range); ++dx) {
      auto col = static_cast<std::int32_t>(range.Area.Left + dx);
      auto row = static_cast<std::int32_t>(range.Area.Top + dy);
      if (!MatchesCondition(h, GridValue(h, range, col, row), criteria)) continue;
      TArgValue v = GridValue(h, sumRange, static_cast<std::int32_t>(sumRange.Area.Left + dx),
                              static_cast<std::int32_t>(sumRange.Area.Top + dy));
      if (v.IsNumber) sum += v.Number;
    }
  SetNumber(h, sum);
}

// Areas of one shape, multiplied cell by cell and added; texts count as 0.
void SumProduct(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.empty()) {
    Fail(h, ecValue);
    return;
  }
  std::vector<std::vector<TArgValue>> columns;
  for (const TArgument& a : args) {
    if (a.IsReference && (Width(a) != Width(args[0]) || Height(a) != Height(args[0]))) {
      Fail(h, ecValue);
      return;
    }
    if (!a.IsReference && args[0].IsReference && (Width(args[0]) != 1 || Height(args[0]) != 1)) {
      Fail(h, ecValue);
      return;
    }
    columns.push_back(LineValues(h, a));
  }
  double sum = 0;
  for (std::size_t i = 0; i < columns[0].size(); ++i) {
    double product = 1;
    for (const auto& values : columns)
      product *= i < values.size() && values[i].IsNumber ? values[i].Number : 0;
    sum += product;
  }
  SetNumber(h, sum);
}

// ADDRESS(row, column[, kind[, a1[, sheet]]]): kind 1 $A$1, 2 A$1, 3 $A1,
// 4 A1; a1 FALSE gives R1C1 notation.
void Address(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.size() < 2) {
    Fail(h, ecValue);
    return;
  }
  auto number = [](const TArgument& a) { return a.Value.IsNumber ? std::trunc(a.Value.Number) : -1; };
  double row = number(args[0]), col = number(args[1]);
  double kind = args.size() >= 3 ? number(args[2]) : 1;
  bool a1 = args.size() < 4 || args[3].Value.BooleanValue ||
            (args[3].Value.IsNumber && args[3].Value.Number != 0);
  if (row < 1 || col < 1 || row > 65536 || col > 256 || kind < 1 || kind > 4) {
    Fail(h, ecValue);
    return;
  }
  bool rowAbs = kind == 1 || kind == 2, colAbs = kind == 1 || kind == 3;
  std::u16string rowText, colText;
  for (char c : std::to_string(static_cast<int>(row))) rowText.push_back(static_cast<char16_t>(c));
  std::u16string text;
  if (a1) {
    text = (colAbs ? u"$" : u"") + TcxSSUtils::ColumnNameByIndex(static_cast<int>(col) - 1, TcxReferenceStyle::rsA1) +
           (rowAbs ? u"$" : u"") + rowText;
  } else {
    std::u16string colNumber;
    for (char c : std::to_string(static_cast<int>(col))) colNumber.push_back(static_cast<char16_t>(c));
    text = u"R" + (rowAbs ? rowText : u"[" + rowText + u"]") + u"C" +
           (colAbs ? colNumber : u"[" + colNumber + u"]");
  }
  if (args.size() == 5) text = args[4].Value.Text + u"!" + text;
  h.SetStringResult(text);
}

// ---- INDIRECT ----

// The last row and column a whole-column or whole-row reference reaches:
// those of a BIFF8 sheet.
constexpr std::int32_t kIndirectLastRow = 65535;
constexpr std::int32_t kIndirectLastColumn = 255;

// One part of a reference text: a column, a row, or both; -1 for a part not
// written.
struct TCellPart {
  std::int32_t Col = -1;
  std::int32_t Row = -1;
};

// A1 form: "$A$1", "A1", "A" (a whole column) or "1" (a whole row).
bool ParseA1Part(std::u16string_view text, TCellPart& part) {
  std::size_t pos = 0;
  auto skipDollar = [&]() {
    if (pos < text.size() && text[pos] == u'$') ++pos;
  };
  skipDollar();
  std::int64_t col = 0;
  const std::size_t letters = pos;
  while (pos < text.size() && ((text[pos] >= u'A' && text[pos] <= u'Z') || (text[pos] >= u'a' && text[pos] <= u'z'))) {
    col = col * 26 + ((text[pos] & ~0x20) - u'A' + 1);
    if (col > kIndirectLastColumn + 1) return false;
    ++pos;
  }
  const bool hasColumn = pos > letters;
  skipDollar();
  std::int64_t row = 0;
  const std::size_t digits = pos;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
    row = row * 10 + (text[pos] - u'0');
    if (row > kIndirectLastRow + 1) return false;
    ++pos;
  }
  const bool hasRow = pos > digits;
  if (pos != text.size() || (!hasColumn && !hasRow) || (hasRow && row == 0)) return false;
  part.Col = hasColumn ? static_cast<std::int32_t>(col - 1) : -1;
  part.Row = hasRow ? static_cast<std::int32_t>(row - 1) : -1;
  return true;
}

// R1C1 form: "R2C3", "R[-1]C[2]", "RC", "R2" (a whole row), "C3" (a whole
// column); bracketed offsets count from the formula's own cell.
bool ParseR1C1Part(std::u16string_view text, std::int32_t baseCol, std::int32_t baseRow,
                   TCellPart& part) {
  std::size_t pos = 0;
  auto readPart = [&](char16_t letter, std::int32_t base, std::int32_t last, std::int32_t& value) {
    if (pos >= text.size() || (text[pos] & ~0x20) != letter) return true;  // not written
    ++pos;
    bool relative = pos < text.size() && text[pos] == u'[';
    bool negative = false;
    if (relative) {
      ++pos;
      negative = pos < text.size() && text[pos] == u'-';
      if (negative || (pos < text.size() && text[pos] == u'+')) ++pos;
    }
    std::int64_t number = 0;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
      number = number * 10 + (text[pos] - u'0');
      if (number > last + 1) return false;
      ++pos;
    }
    if (relative) {
      if (pos == start || pos >= text.size() || text[pos] != u']') return false;
      ++pos;
    }
    std::int64_t index = 0;
    if (relative || pos == start)
      index = static_cast<std::int64_t>(base) + (negative ? -number : number);
    else
      index = number - 1;
    if (index < 0 || index > last) return false;
    value = static_cast<std::int32_t>(index);
    return true;
  };
  if (!readPart(u'R', baseRow, kIndirectLastRow, part.Row)) return false;
  if (!readPart(u'C', baseCol, kIndirectLastColumn, part.Col)) return false;
  return pos == text.size() && pos > 0;
}

// The sheet a prefix names ('My Sheet' with its apostrophes, or a bare
// caption); -1 when there is none.
std::int32_t SheetByName(const IcxFormulaBook& book, std::u16string_view prefix) {
  std::u16string name;
  if (prefix.size() >= 2 && prefix.front() == u'\'' && prefix.back() == u'\'') {
    for (std::size_t i = 1; i + 1 < prefix.size(); ++i) {
      name += prefix[i];
      if (prefix[i] == u'\'' && i + 2 < prefix.size() && prefix[i + 1] == u'\'') ++i;
    }
  } else {
    name = prefix;
  }
  for (int page = 0; page < book.PageCount(); ++page)
    if (SameTextIgnoreCase(book.PageCaption(page), name)) return page;
  return -1;
}

// The reference a text names: a defined name, or an optional sheet prefix
// and a cell or area in A1 or R1C1 form.
bool ParseReferenceText(TcxSSFunctionHandler& h, std::u16string_view text, bool a1,
                        std::int32_t& page, TRange& area) {
  text = TrimText(text);
  if (text.empty()) return false;
  const IcxFormulaBook& book = h.Cache().Owner();
  if (const std::optional<std::size_t> index = h.FindName(text, h.Page())) {
    const TcxSSNameDefinition& name = h.Cache().DefinedNames()[*index];
    const TRange& r = name.Definition.Area;
    if (name.IsDeleted || name.Definition.Page >= book.PageCount() || r.Left < 0 || r.Top < 0)
      return false;
    page = name.Definition.Page;
    area = r;
    return true;
  }
  page = h.Page();
  const std::size_t bang = text.rfind(u'!');
  if (bang != std::u16string_view::npos) {
    page = SheetByName(book, text.substr(0, bang));
    if (page < 0) return false;
    text = text.substr(bang + 1);
  }
  const std::size_t colon = text.find(u':');
  std::u16string_view first = text.substr(0, colon);
  std::u16string_view second = colon == std::u16string_view::npos ? first : text.substr(colon + 1);
  TCellPart p1, p2;
  auto parse = [&](std::u16string_view t, TCellPart& p) {
    return a1 ? ParseA1Part(t, p) : ParseR1C1Part(t, h.Col(), h.Row(), p);
  };
  if (!parse(first, p1) || !parse(second, p2)) return false;
  // Both parts name cells, or both whole columns, or both whole rows.
  const bool cells = p1.Col >= 0 && p1.Row >= 0 && p2.Col >= 0 && p2.Row >= 0;
  const bool columns = p1.Row < 0 && p2.Row < 0 && colon != std::u16string_view::npos;
  const bool rows = p1.Col < 0 && p2.Col < 0 && colon != std::u16string_view::npos;
  if (!cells && !columns && !rows) return false;
  if (columns) p1.Row = 0, p2.Row = kIndirectLastRow;
  if (rows) p1.Col = 0, p2.Col = kIndirectLastColumn;
  area = TRange{std::min(p1.Col, p2.Col), std::min(p1.Row, p2.Row), std::max(p1.Col, p2.Col),
                std::max(p1.Row, p2.Row)};
  return true;
}

// OFFSET(reference, rows, columns[, height[, width]]): the area moved by
// rows and columns, of the reference's size or the one given; #REF! when it
// leaves the sheet.
void Offset(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.size() < 3 || args.size() > 5 || !args[0].IsReference || args[0].Array) {
    Fail(h, ecValue);
    return;
  }
  const TArgument& base = args[0];
  std::optional<double> rows = IndexOf(h, args[1]), cols = IndexOf(h, args[2]);
  std::optional<double> height = args.size() >= 4 ? IndexOf(h, args[3]) : std::optional<double>(Height(base));
  std::optional<double> width = args.size() >= 5 ? IndexOf(h, args[4]) : std::optional<double>(Width(base));
  if (!rows || !cols || !height || !width) {
    Fail(h, ecValue);
    return;
  }
  const double top = base.Area.Top + *rows, left = base.Area.Left + *cols;
  const double bottom = top + *height - 1, right = left + *width - 1;
  if (*height < 1 || *width < 1 || top < 0 || left < 0 || bottom > kIndirectLastRow ||
      right > kIndirectLastColumn) {
    Fail(h, ecRefErr);
    return;
  }
  h.SetReferenceResult(base.Page, TRange{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                                         static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)});
}

// AREAS(reference): the number of areas, more than one for a union.
void Areas(TcxSSFunctionHandler& h) {
  if (h.ParamsCount() != 1) {
    DropParams(h, h.ParamsCount());
    return Fail(h, ecValue);
  }
  const int count = h.PopAreaCount();
  if (h.Error()) return Fail(h, h.ErrorCode());
  h.SetFloatResult(count);
}

// ISREF(value): whether the argument is a reference.
void IsRef(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  const bool reference = args.size() == 1 && args[0].IsReference && !args[0].Array && !h.Error();
  h.SetErrorCode(ecNone);
  h.SetBooleanResult(reference);
}

// INDIRECT(text[, a1]): the reference the text names; #REF! when it names none.
void Indirect(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.empty() || args.size() > 2) {
    Fail(h, ecValue);
    return;
  }
  const TArgValue text = args[0].IsReference ? GridValue(h, args[0], args[0].Area.Left, args[0].Area.Top)
                                             : args[0].Value;
  bool a1 = true;
  if (args.size() == 2) {
    const TArgValue flag = args[1].IsReference ? GridValue(h, args[1], args[1].Area.Left, args[1].Area.Top)
                                               : args[1].Value;
    a1 = flag.IsNumber ? flag.Number != 0 : (flag.IsBoolean ? flag.BooleanValue : flag.Text.empty());
  }
  std::int32_t page = 0;
  TRange area;
  if (ErrorCodeOfText(text.Text) != ecNone || !ParseReferenceText(h, text.Text, a1, page, area)) {
    Fail(h, ecRefErr);
    return;
  }
  h.SetReferenceResult(page, area);
}

} // namespace

void AddLookupFunctions(std::vector<TFunctionBody>& bodies) {
  bodies.insert(bodies.end(), {
                                  {8, Position<true>},
                                  {9, Position<false>},
                                  {76, Extent<true>},
                                  {77, Extent<false>},
                                  {29, Index},
                                  {64, Match},
                                  {102, TableLookup<true>},
                                  {101, TableLookup<false>},
                                  {28, Lookup},
                                  {100, Choose},
                                  {345, SumIf},
                                  {228, SumProduct},
                                  {219, Address},
                                  {148, Indirect},
                                  {78, Offset},
                                  {105, IsRef},
                                  {75, Areas},
                              });
}

} // namespace tabulora
