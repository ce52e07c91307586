// Reference and lookup functions: ROW, COLUMN, ROWS, COLUMNS, INDEX, MATCH,
// VLOOKUP, HLOOKUP, LOOKUP, CHOOSE, SUMIF, SUMPRODUCT, ADDRESS, with the
// semantics of the common spreadsheet programs. Sorted lookups scan
// linearly (no binary search), which gives the same answers on sorted data.

#include <cmath>
#include <optional>

#include "formula/function_library.h"
#include "formula/function_library_support.h"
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

// A 1-based index argument; nullopt when it is no number.
std::optional<double> IndexOf(const TArgument& a) {
  if (a.IsReference || !a.Value.IsNumber) return std::nullopt;
  return std::trunc(a.Value.Number);
}

void Index(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (Failed(h)) return;
  if (args.size() < 2 || args.size() > 3 || !args[0].IsReference) {
    Fail(h, ecValue);
    return;
  }
  const TArgument& area = args[0];
  std::optional<double> row = IndexOf(args[1]);
  std::optional<double> col = args.size() == 3 ? IndexOf(args[2]) : std::optional<double>(0);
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
// (descending). -1 when there is none.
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
  std::int64_t found = -1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const TArgValue& v = values[i];
    if (v.Text.empty()) continue;
    // Only values of the lookup value's kind take part.
    if (v.IsNumber != lookup.IsNumber || v.IsBoolean != lookup.IsBoolean) continue;
    int order = CompareValues(v, lookup);
    if (type > 0 ? order <= 0 : order >= 0)
      found = static_cast<std::int64_t>(i);
    else
      break;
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
    std::optional<double> t = IndexOf(args[2]);
    if (!t) {
      Fail(h, ecValue);
      return;
    }
    type = *t > 0 ? 1 : (*t < 0 ? -1 : 0);
  }
  std::int64_t at = Locate(args[0].Value, LineValues(h, args[1]), type);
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
    const TArgValue& v = args[3].Value;
    sorted = args[3].IsReference || (v.IsNumber ? v.Number != 0 : v.BooleanValue);
  }
  std::optional<double> n = IndexOf(args[2]);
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
  std::int64_t at = Locate(args[0].Value, LineValues(h, key), sorted ? 1 : 0);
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
  std::int64_t at = Locate(args[0].Value, LineValues(h, key), 1);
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
  std::optional<double> index = IndexOf(args[0]);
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
  const std::u16string& criteria = args[1].IsReference
                                       ? GridValue(h, args[1], args[1].Area.Left, args[1].Area.Top).Text
                                       : args[1].Value.Text;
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
                              });
}

} // namespace tabulora
