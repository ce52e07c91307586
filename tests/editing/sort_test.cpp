// Sorting rows through the sheet: the order of mixed values, the columns that
// move, several keys, formulas carried with their rows, one undo step, and the
// order itself against an in-place run of the same quicksort.

#include "history_test_support.h"

#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

#include <random>

namespace tabulora::testing {
namespace {

// Helpers fill a column from row 0 down and read back its edit texts, so results compare as plain
// vectors.
class SheetSort : public THistoryTest {
protected:
  TcxSSBookSheet& Sheet() { return Book.Pages(0); }
  void PutColumn(std::int32_t col, const std::vector<std::u16string>& texts) {
    for (std::size_t r = 0; r < texts.size(); ++r) Put(col, static_cast<std::int32_t>(r), texts[r]);
  }
  std::vector<std::u16string> Column(std::int32_t col, std::int32_t rows) {
    std::vector<std::u16string> texts;
    for (std::int32_t r = 0; r < rows; ++r) texts.push_back(Edit(col, r));
    return texts;
  }
};

TEST_F(SheetSort, MixedValuesSortNumbersByValueAndTheRestAsTextEmptyFirst) {
  struct TCase {
    TcxSortType Direction;
    std::vector<std::u16string> Expected;
  };
  // Empty sorts first, numbers by value (9 before 10), then texts without regard to case; TRUE is
  // ordered as a text. Descending is the exact reverse.
  const TCase cases[] = {
      {stAscending, {u"", u"9", u"10", u"apple", u"Banana", u"TRUE"}},
      {stDescending, {u"TRUE", u"Banana", u"apple", u"10", u"9", u""}},
  };
  for (const TCase& c : cases) {
    Storage().Clear();
    PutColumn(0, {u"10", u"9", u"", u"apple", u"Banana", u"TRUE"});
    Sheet().Sort({0, 0, 0, 5}, {c.Direction});
    EXPECT_EQ(Column(0, 6), c.Expected) << int(c.Direction);
  }
}

TEST_F(SheetSort, CompareCellsOrdersByKind) {
  struct TCase {
    const char16_t* A;
    const char16_t* B;
    int Expected;
  };
  // The last pair compares as text because "1a" is not a number: "9" sorts after "1a". By
  // contrast, "10" against "apple" gives -1, and "1.0" equals "1" by value.
  const TCase cases[] = {
      {u"9", u"10", -1},        {u"10", u"9", 1},           {u"1.0", u"1", 0},
      {u"", u"0", -1},          {u"x", u"", 1},             {u"FALSE", u"true", -1},
      {u"apple", u"APPLE", 0},  {u"apple", u"Banana", -1},  {u"10", u"apple", -1},
      {u"10", u"1a", -1},       {u"9", u"1a", 1},  // a number against a text compares as text
  };
  for (const TCase& c : cases) {
    TcxSSCellRec a, b;
    a.Text = c.A;
    b.Text = c.B;
    EXPECT_EQ(Storage().CompareCells(a, b), c.Expected) << Utf16ToUtf8(c.A) << " / " << Utf16ToUtf8(c.B);
  }
}

TEST_F(SheetSort, OnlyTheRectanglesColumnsMoveAndOneUndoStepRestoresThem) {
  PutColumn(0, {u"c", u"a", u"d", u"b"});
  PutColumn(1, {u"3", u"1", u"4", u"2"});
  PutColumn(2, {u"x0", u"x1", u"x2", u"x3"});
  Put(0, 4, u"below");
  History().Clear();

  // Only columns A and B of rows 1 to 4 move; A5 and column C stay as they were.
  Sheet().Sort({0, 0, 1, 3}, {stAscending});

  EXPECT_EQ(Column(0, 5), (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"below"}));
  EXPECT_EQ(Column(1, 4), (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));
  EXPECT_EQ(Column(2, 4), (std::vector<std::u16string>{u"x0", u"x1", u"x2", u"x3"}));
  ASSERT_EQ(UndoCount(), 1);
  EXPECT_EQ(History().UndoActions().Child()->Description(), ResString(TResString::sHistSortCells));

  History().Undo(1);
  EXPECT_EQ(Column(0, 4), (std::vector<std::u16string>{u"c", u"a", u"d", u"b"}));
  EXPECT_EQ(Column(1, 4), (std::vector<std::u16string>{u"3", u"1", u"4", u"2"}));
  History().Redo(1);
  EXPECT_EQ(Column(1, 4), (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));
}

TEST_F(SheetSort, TheSecondKeyOrdersOnlyRowsWithEqualFirstKeys) {
  PutColumn(0, {u"b", u"a", u"B", u"a", u"a", u"c"});
  PutColumn(1, {u"2", u"3", u"1", u"1", u"9", u"0"});
  PutColumn(2, {u"r0", u"r1", u"r2", u"r3", u"r4", u"r5"});

  Sheet().Sort({0, 0, 2, 5}, {stAscending, stDescending});

  // "b" and "B" are equal keys: the order between them is the second key's.
  EXPECT_EQ(Column(1, 6), (std::vector<std::u16string>{u"9", u"3", u"1", u"2", u"1", u"0"}));
  EXPECT_EQ(Column(2, 6), (std::vector<std::u16string>{u"r4", u"r1", u"r3", u"r0", u"r2", u"r5"}));
  // The first key's column is not moved by the second key.
  const std::vector<std::u16string> first = Column(0, 6);
  EXPECT_EQ(std::vector<std::u16string>(first.begin(), first.begin() + 3),
            (std::vector<std::u16string>(3, u"a")));
  EXPECT_TRUE(SameTextIgnoreCase(first[3], u"b") && SameTextIgnoreCase(first[4], u"b"));
  EXPECT_EQ(first[5], u"c");
}

TEST_F(SheetSort, NothingForOneRowOrNoDirection) {
  PutColumn(0, {u"2", u"1"});
  History().Clear();
  Book.SetDocumentModified(false);
  // A single row, an empty direction list and a rectangle with Right before Left must each leave
  // the cells, the history and the modified flag untouched.
  Sheet().Sort({0, 0, 0, 0}, {stDescending});
  Sheet().Sort({0, 0, 0, 1}, {});
  Sheet().Sort({1, 0, 0, 1}, {stAscending});  // Right < Left
  EXPECT_EQ(Column(0, 2), (std::vector<std::u16string>{u"2", u"1"}));
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_FALSE(Book.DocumentModified());
}

TEST_F(SheetSort, FormulasMoveWithTheirRowsAndComeBackOnUndo) {
  PutColumn(0, {u"3", u"1", u"2"});
  // The lower-case reference is kept in the normalized form =A1*10. After the sort, each row's
  // formula still points at its own row, so the values read 10, 20 and 30, and their SUM reads 60.
  PutColumn(1, {u"=a1*10", u"=A2*10", u"=A3*10"});
  Put(2, 0, u"=SUM(B1:B3)");
  History().Clear();

  Sheet().Sort({0, 0, 1, 2}, {stAscending});

  EXPECT_EQ(Column(1, 3), (std::vector<std::u16string>{u"=A1*10", u"=A2*10", u"=A3*10"}));
  EXPECT_EQ(Value(1, 0), u"10");
  EXPECT_EQ(Value(1, 2), u"30");
  EXPECT_EQ(Value(2, 0), u"60");

  History().Undo(1);
  EXPECT_EQ(Column(0, 3), (std::vector<std::u16string>{u"3", u"1", u"2"}));
  TcxSSCellRec rec;
  Storage().GetCellRec(1, 0, rec);
  EXPECT_EQ(rec.Text, u"=A1*10");
  EXPECT_EQ(rec.DataType, dtFunction);
  // After undo, row 1 holds 3 again, so its formula gives 30.
  EXPECT_EQ(Value(1, 0), u"30");
  EXPECT_EQ(Value(1, 1), u"10");
}

TEST_F(SheetSort, FormulaKeysSortByTheirResults) {
  // Formula keys are ordered by their results, 3, 1 and 2, not by their texts.
  PutColumn(0, {u"=1+2", u"=0.5*2", u"=4-2"});
  Sheet().Sort({0, 0, 0, 2}, {stAscending});
  EXPECT_EQ(Value(0, 0), u"1");
  EXPECT_EQ(Value(0, 1), u"2");
  EXPECT_EQ(Value(0, 2), u"3");
}

// The quicksort done in place on rows of texts, swapping whole rows over the
// rectangle's columns and sorting runs recursively with the next key.
class TInPlaceSort {
public:
  TInPlaceSort(const TcxSSDataStorage& storage, std::vector<std::vector<std::u16string>>& rows)
      : FStorage(storage), FRows(rows) {}

  // A key applies to column left+level of the original rectangle. Once a column is sorted, each
  // run of equal keys is sorted again on the next column with the next key; the call stops when
  // keys, columns or rows run out.
  void Sort(std::size_t left, int lo, int hi, const std::vector<TcxSortType>& types, std::size_t level) {
    if (level >= types.size() || left >= FRows[0].size() || hi <= lo) return;
    QuickSort(left, lo, hi, left, types[level] == stDescending);
    if (level + 1 >= types.size()) return;
    for (int first = lo; first <= hi;) {
      int last = first;
      while (last < hi && Compare(FRows[last + 1][left], FRows[first][left]) == 0) ++last;
      if (last > first) Sort(left + 1, first, last, types, level + 1);
      first = last + 1;
    }
  }

private:
  int Compare(const std::u16string& a, const std::u16string& b) const {
    TcxSSCellRec ra, rb;
    ra.Text = a;
    rb.Text = b;
    return FStorage.CompareCells(ra, rb);
  }
  // The outer loop handles the right part iteratively, while the left part recurses. Each swap
  // exchanges whole rows from column left to the end, so rows stay intact.
  void QuickSort(std::size_t left, int lo, int hi, std::size_t key, bool descending) {
    do {
      int i = lo, j = hi, p = (lo + hi) / 2;
      do {
        const int sign = descending ? -1 : 1;
        while (sign * Compare(FRows[i][key], FRows[p][key]) < 0) ++i;
        while (sign * Compare(FRows[j][key], FRows[p][key]) > 0) --j;
        if (j < i) break;
        for (std::size_t c = left; c < FRows[i].size(); ++c) std::swap(FRows[i][c], FRows[j][c]);
        // The pivot is tracked by index, so when a swap moves the pivot row, p follows it and
        // later comparisons still use the same row.
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
      } while (j >= i);
      if (lo < j) QuickSort(left, lo, j, key, descending);
      lo = i;
    } while (lo < hi);
  }

  const TcxSSDataStorage& FStorage;
  std::vector<std::vector<std::u16string>>& FRows;
};

TEST_F(SheetSort, GivesTheOrderOfTheInPlaceQuicksortEqualKeysIncluded) {
  // Few distinct keys, equal ones spelt differently ("a", "A", "1", "1.0"),
  // so that the unstable order of equal keys shows in the other columns.
  const std::u16string values[] = {u"", u"a", u"A", u"b", u"1", u"1.0", u"2", u"TRUE", u"false", u"10"};
  const std::vector<std::vector<TcxSortType>> typeSets = {
      {stAscending}, {stDescending}, {stAscending, stDescending}, {stDescending, stAscending, stAscending}};
  // The fixed seed makes all 24 rounds reproducible. The four sets of directions repeat in turn,
  // and the row counts range from 5 to 64.
  std::mt19937 random(7);
  for (int round = 0; round < 24; ++round) {
    const std::vector<TcxSortType>& types = typeSets[static_cast<std::size_t>(round) % typeSets.size()];
    const int rowCount = 5 + static_cast<int>(random() % 60);
    std::vector<std::vector<std::u16string>> rows(static_cast<std::size_t>(rowCount));
    Storage().Clear();
    for (int r = 0; r < rowCount; ++r) {
      for (int c = 0; c < 3; ++c) rows[r].push_back(values[random() % std::size(values)]);
      // A fourth column labels each row, so any difference in how equal keys end up is caught.
      rows[r].push_back(u"row" + Utf8ToUtf16(std::to_string(r)));
      for (int c = 0; c < 4; ++c) Write(c, r, rows[r][c]);
    }
    TInPlaceSort(Storage(), rows).Sort(0, 0, rowCount - 1, types, 0);
    Sheet().Sort({0, 0, 3, rowCount - 1}, types);
    for (int r = 0; r < rowCount; ++r)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(Read(c, r), rows[r][c]) << "round " << round << " cell " << c << ":" << r;
  }
}

} // namespace
} // namespace tabulora::testing
