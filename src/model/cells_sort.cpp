// Sorting the rows of a rectangle: the sort order of two cells, the quicksort
// of the sort command, and the sheet's "Sort cells" step.
//
// The quicksort runs on a permutation of the rows, with every key computed
// once beforehand, and the records are put into their final rows afterwards.
// It makes the same comparisons and the same swaps as sorting the rows in
// place, so the order it gives is the same (equal keys included), but each
// record moves once and undo keeps one snapshot of the changed cells instead
// of a step per swap.

#include "formula/general_number.h"
#include "model/array_ranges.h"
#include "model/book.h"
#include "model/book_sheet.h"
#include "model/data_storage.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "styles/text_conversion.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace tabulora {

namespace {

// A taller rectangle is cut to this many rows where the rows below hold no
// record (they would all compare as empty), so that a request for whole
// columns costs no more than the sheet's used rows.
constexpr std::int32_t kMaxSortRows = 1 << 20;

// What a cell is compared by.
struct TSortKey {
  std::u16string Text;
  bool IsNumber = false;
  bool IsBoolean = false;
  double Number = 0;
  bool Boolean = false;
};

TSortKey MakeSortKey(const TcxCustomSpreadSheetBook& book, const TcxSSCellRec& rec) {
  TSortKey key;
  switch (rec.DataType) {
  case dtFunction:
    if (rec.FuncRecPtr) {
      TcxSSColor color = 0;
      key.Text = book.FormulasCache().FuncRecToDisplayText(rec.FuncRecPtr, color, true);
    } else {
      key.Text = rec.Text;
    }
    break;
  case dtDateTime:
    key.Text = FloatToGeneralText(rec.DateTime, book.FormatSettings().DecimalSeparator);
    break;
  default: key.Text = rec.Text; break;
  }
  // A string cell of a file is a string whatever it looks like.
  if (rec.DataType == dtText && rec.LiteralText) return key;
  key.IsNumber = TryTextToFloat(key.Text, key.Number, book.FormatSettings());
  if (!key.IsNumber) key.IsBoolean = TryTextToBool(key.Text, key.Boolean);
  return key;
}

int CompareSortKeys(const TSortKey& A, const TSortKey& B) {
  if (A.Text == B.Text) return 0;
  if (A.Text.empty()) return -1;
  if (B.Text.empty()) return 1;
  if (A.IsNumber && B.IsNumber) return A.Number < B.Number ? -1 : A.Number > B.Number ? 1 : 0;
  if (A.IsBoolean && B.IsBoolean) return A.Boolean == B.Boolean ? 0 : A.Boolean ? 1 : -1;
  const int result = CompareTextIgnoreCase(A.Text, B.Text);
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// Sorts positions ALo..AHi of AOrder (row offsets into AKeys). The pivot is
// the row in the middle; its position follows it when it is swapped, and the
// scans stop on it, so they never leave the range even where the order of
// mixed numbers and texts is not transitive. Of the two parts left, the
// smaller is sorted recursively and the larger by the loop: the parts are
// independent, so this gives the same order with a shallow stack.
void QuickSortRows(std::vector<std::int32_t>& AOrder, std::int32_t ALo, std::int32_t AHi,
                   const std::vector<TSortKey>& AKeys, bool ADescending) {
  const auto compare = [&](std::int32_t position, std::int32_t pivot) {
    const int result = CompareSortKeys(AKeys[static_cast<std::size_t>(AOrder[position])],
                                       AKeys[static_cast<std::size_t>(AOrder[pivot])]);
    return ADescending ? -result : result;
  };
  while (ALo < AHi) {
    std::int32_t i = ALo;
    std::int32_t j = AHi;
    std::int32_t p = (ALo + AHi) / 2;
    do {
      while (compare(i, p) < 0) ++i;
      while (compare(j, p) > 0) --j;
      if (j < i) break;
      std::swap(AOrder[i], AOrder[j]);
      if (p == i)
        p = j;
      else if (p == j)
        p = i;
      ++i;
      --j;
    } while (j >= i);
    if (j - ALo < AHi - i) {
      if (ALo < j) QuickSortRows(AOrder, ALo, j, AKeys, ADescending);
      ALo = i;
    } else {
      if (i < AHi) QuickSortRows(AOrder, i, AHi, AKeys, ADescending);
      AHi = j;
    }
  }
}

} // namespace

int TcxSSDataStorage::CompareCells(const TcxSSCellRec& A, const TcxSSCellRec& B) const {
  const TcxCustomSpreadSheetBook& book = ParentBook();
  return CompareSortKeys(MakeSortKey(book, A), MakeSortKey(book, B));
}

void TcxSSDataStorage::Sort(const TRect& ARect, const std::vector<TcxSortType>& ASortTypes) {
  TRect rect = ARect;
  rect.Left = std::max(rect.Left, 0);
  rect.Top = std::max(rect.Top, 0);
  if (ASortTypes.empty() || rect.Right < rect.Left || rect.Bottom <= rect.Top) return;
  if (std::int64_t{rect.Bottom} - rect.Top + 1 > kMaxSortRows)
    rect.Bottom = std::min(rect.Bottom, std::max(FMaxRow - 1, rect.Top + kMaxSortRows - 1));
  const std::int32_t rows = rect.Bottom - rect.Top + 1;
  const std::int32_t levels = static_cast<std::int32_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(ASortTypes.size()),
                             std::int64_t{rect.Right} - rect.Left + 1));
  TcxCustomSpreadSheetBook& book = ParentBook();

  // The keys of every key column, by the row's offset from the top. A
  // position reads its own record here: what moves is the records.
  std::vector<std::vector<TSortKey>> keys(static_cast<std::size_t>(levels));
  TcxSSCellRec rec;
  for (std::int32_t k = 0; k < levels; ++k) {
    std::vector<TSortKey>& column = keys[static_cast<std::size_t>(k)];
    column.resize(static_cast<std::size_t>(rows));
    for (std::int32_t i = 0; i < rows; ++i)
      if (const TcxSSStoredCell* cell = StoredAt(rect.Left + k, rect.Top + i)) {
        cell->Read(rec);
        column[static_cast<std::size_t>(i)] = MakeSortKey(book, rec);
      }
  }

  // Key k sorts the runs of rows whose keys before it compare equal; the
  // order of column Left + k is the one its own key left, while the columns
  // after the last key follow every key.
  std::vector<std::int32_t> order(static_cast<std::size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  std::vector<std::vector<std::int32_t>> keyColumnOrders;
  std::vector<std::pair<std::int32_t, std::int32_t>> runs{{0, rows - 1}};
  for (std::int32_t k = 0; k < levels && !runs.empty(); ++k) {
    const std::vector<TSortKey>& key = keys[static_cast<std::size_t>(k)];
    for (const auto& [lo, hi] : runs)
      QuickSortRows(order, lo, hi, key, ASortTypes[static_cast<std::size_t>(k)] == stDescending);
    if (k + 1 == levels) break;
    keyColumnOrders.push_back(order);
    std::vector<std::pair<std::int32_t, std::int32_t>> next;
    for (const auto& [lo, hi] : runs)
      for (std::int32_t first = lo; first <= hi;) {
        std::int32_t last = first;
        while (last < hi && CompareSortKeys(key[static_cast<std::size_t>(order[last + 1])],
                                            key[static_cast<std::size_t>(order[first])]) == 0)
          ++last;
        if (last > first) next.emplace_back(first, last);
        first = last + 1;
      }
    runs = std::move(next);
  }
  const auto orderOf = [&](std::int32_t col) -> const std::vector<std::int32_t>& {
    const std::size_t k = static_cast<std::size_t>(col - rect.Left);
    return k < keyColumnOrders.size() ? keyColumnOrders[k] : order;
  };

  // The cells that change: the undo snapshot covers them.
  const std::int32_t lastCol = std::min(rect.Right, FColsCount - 1);
  TRect changed{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), -1, -1};
  for (std::int32_t c = rect.Left; c <= lastCol; ++c) {
    const std::vector<std::int32_t>& columnOrder = orderOf(c);
    for (std::int32_t i = 0; i < rows; ++i) {
      const std::int32_t from = columnOrder[static_cast<std::size_t>(i)];
      if (from == i || (!StoredAt(c, rect.Top + i) && !StoredAt(c, rect.Top + from))) continue;
      changed.Left = std::min(changed.Left, c);
      changed.Right = c;
      changed.Top = std::min(changed.Top, rect.Top + i);
      changed.Bottom = std::max(changed.Bottom, rect.Top + i);
    }
  }
  if (changed.Right < 0) return;

  book.MarkModified();
  if (!FIsDeleted && book.History().AcceptsActions())
    book.History().RecordCellsChange(FOwnerSheet, changed);
  FContentValid = false;
  for (std::int32_t c = changed.Left; c <= changed.Right; ++c) PlaceSortedColumn(c, rect.Top, orderOf(c));
}

void TcxSSDataStorage::PlaceSortedColumn(std::int32_t ACol, std::int32_t ATop,
                                         const std::vector<std::int32_t>& AOrder) {
  const std::int32_t rows = static_cast<std::int32_t>(AOrder.size());
  std::vector<TcxSSStoredCell*> before(AOrder.size());
  for (std::int32_t i = 0; i < rows; ++i) before[static_cast<std::size_t>(i)] = StoredAt(ACol, ATop + i);
  TcxCustomSpreadSheetBook& book = ParentBook();
  IcxSSFormulasCache& formulas = book.FormulasCache();
  for (std::int32_t i = 0; i < rows; ++i) {
    const std::int32_t from = AOrder[static_cast<std::size_t>(i)];
    TcxSSStoredCell* cell = before[static_cast<std::size_t>(from)];
    if (from == i || (!cell && !before[static_cast<std::size_t>(i)])) continue;
    const std::int32_t row = ATop + i;
    if (cell) {
      if (row >= FCapacity.cy) SetCapacity({FCapacity.cx, GrownIndex(row, FRowCapacityInc)});
      Slot(ACol, row) = cell;
      TcxSSColumn& column = FCols[static_cast<std::size_t>(ACol)];
      column.CellsCount = std::max(column.CellsCount, row + 1);
      FMaxRow = std::max(FMaxRow, row + 1);
      // The formula takes its new row, so that its relative references move
      // with it, and its text is written anew from its tokens.
      if (cell->DataType() == dtFunction && cell->Ptr) {
        formulas.SetFunctionRow(cell->FuncRecPtr(), row);
        const std::u16string text = formulas.FormulaText(*cell->FuncRecPtr());
        if (!text.empty()) cell->SetText(text);
      }
    } else {
      FCols[static_cast<std::size_t>(ACol)].Cells[static_cast<std::size_t>(row)] = nullptr;
    }
    if (!FIsDeleted) book.Listener().CellChanged(FOwnerSheet, ACol, row);
  }
}

void TcxSSBookSheet::Sort(const TRect& ARect, const std::vector<TcxSortType>& ASortTypes) {
  TcxCustomSpreadSheetBook& book = Book();
  CheckNoArrays(*this, ARect);
  struct TGroup {
    IcxSSHistory& History;
    bool Started;
    ~TGroup() {
      if (Started) History.StopComplexAction();
    }
  } group{book.History(), book.History().StartComplexAction(ResString(TResString::sHistSortCells))};
  book.BeginUpdate();
  struct TUpdate {
    TcxCustomSpreadSheetBook& Book;
    ~TUpdate() { Book.EndUpdate(); }
  } update{book};
  FDataStorage->Sort(ARect, ASortTypes);
}

} // namespace tabulora
