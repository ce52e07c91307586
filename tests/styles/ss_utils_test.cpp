/*
 * Tests the cell-reference helpers of TcxSSUtils: column indexes to A1 letter names and R1C1
 * numbers and back, one-based row names, clamping and inclusive range checks, and intersection and
 * containment of inclusive rectangles. Column names are round-tripped for the first 20000 columns
 * and at the int32 maximum.
 */
#include "platform/unicode_text.h"
#include "styles/ss_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace tabulora {
namespace {

// The one-based name of this index, 2147483648, does not fit in int32, so the name functions must
// widen before adding one.
constexpr std::int32_t kMaxIndex = std::numeric_limits<std::int32_t>::max();

TEST(TcxSSUtils, ColumnAndRowNames) {
  struct Case { std::int32_t col; const char16_t* name; };
  // Column letters count in base 26 with no zero digit: after Z (25) comes AA (26). There are 26 +
  // 676 = 702 one- and two-letter names, so ZZ is 701 and AAA is 702.
  const Case cases[] = {{0, u"A"},     {25, u"Z"},     {26, u"AA"},   {27, u"AB"},
                        {51, u"AZ"},   {52, u"BA"},    {255, u"IV"},  {701, u"ZZ"},
                        {702, u"AAA"}, {16383, u"XFD"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TcxSSUtils::ColumnNameByIndex(c.col, TcxReferenceStyle::rsA1), c.name) << c.col;
    EXPECT_EQ(TcxSSUtils::ColumnIndexByName(c.name), c.col) << Utf16ToUtf8(c.name);
  }
  EXPECT_EQ(TcxSSUtils::ColumnNameByIndex(27, TcxReferenceStyle::rsR1C1), u"28");
  EXPECT_EQ(TcxSSUtils::ColumnNameByIndex(kMaxIndex, TcxReferenceStyle::rsR1C1), u"2147483648");
  // A negative column has no name and gives an empty string.
  EXPECT_EQ(TcxSSUtils::ColumnNameByIndex(-1, TcxReferenceStyle::rsA1), u"");
  EXPECT_EQ(TcxSSUtils::RowNameByIndex(0, TcxReferenceStyle::rsR1C1), u"1");
  // Row names ignore the reference style; both give the one-based number.
  EXPECT_EQ(TcxSSUtils::RowNameByIndex(0, TcxReferenceStyle::rsA1), u"1");
  EXPECT_EQ(TcxSSUtils::RowNameByIndex(65535, TcxReferenceStyle::rsA1), u"65536");
  EXPECT_EQ(TcxSSUtils::RowNameByIndex(kMaxIndex, TcxReferenceStyle::rsA1), u"2147483648");

  // Lowercase letters, digits, spaces and the characters just outside 'A' to 'Z' are rejected.
  // ZZZZZZZZ is rejected because its value would exceed int32.
  for (const char16_t* bad : {u"", u"ab", u"A1", u"A B", u"@", u"[", u"ZZZZZZZZ"})
    EXPECT_EQ(TcxSSUtils::ColumnIndexByName(bad), -1) << Utf16ToUtf8(bad);

  for (std::int32_t col = 0; col < 20000; ++col)
    ASSERT_EQ(TcxSSUtils::ColumnIndexByName(TcxSSUtils::ColumnNameByIndex(col, TcxReferenceStyle::rsA1)), col);
  EXPECT_EQ(TcxSSUtils::ColumnIndexByName(TcxSSUtils::ColumnNameByIndex(kMaxIndex, TcxReferenceStyle::rsA1)),
            kMaxIndex);
}

TEST(TcxSSUtils, ClampAndRangeTests) {
  // CheckValue clamps into [min, max], while ValueInRange tests the same inclusive bounds.
  struct Case { std::int32_t value, min, max, checked; bool inRange; };
  const Case cases[] = {{5, 0, 10, 5, true},    {0, 0, 10, 0, true},   {-3, 0, 10, 0, false},
                        {10, 0, 10, 10, true},  {11, 0, 10, 10, false}, {9, 0, 10, 9, true},
                        {7, 7, 7, 7, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(TcxSSUtils::CheckValue(c.value, c.min, c.max), c.checked) << c.value;
    EXPECT_EQ(TcxSSUtils::ValueInRange(c.value, c.min, c.max), c.inRange) << c.value;
  }
}

TEST(TcxSSUtils, IntersectRangeOfInclusiveRanges) {
  // Rects are {Left, Top, Right, Bottom} with both edges inclusive. A failed intersection must
  // write {0, 0, -1, -1} rather than leave the output alone.
  struct Case { TRect a, b; bool ok; TRect result; };
  const Case cases[] = {
      {{0, 0, 5, 5}, {3, 3, 8, 8}, true, {3, 3, 5, 5}},
      {{0, 0, 5, 5}, {5, 5, 8, 8}, true, {5, 5, 5, 5}},      // one shared cell
      {{0, 0, 5, 5}, {6, 0, 8, 5}, false, {0, 0, -1, -1}},   // adjacent columns
      {{0, 0, 5, 5}, {0, 6, 5, 9}, false, {0, 0, -1, -1}},
      {{2, 2, 3, 3}, {0, 0, 9, 9}, true, {2, 2, 3, 3}},
      {{4, 4, 4, 4}, {4, 4, 4, 4}, true, {4, 4, 4, 4}},
      {{0, 0, kMaxIndex, kMaxIndex}, {7, 9, kMaxIndex, kMaxIndex}, true, {7, 9, kMaxIndex, kMaxIndex}},
      {{3, 3, 2, 2}, {0, 0, 9, 9}, false, {0, 0, -1, -1}},   // an empty range
  };
  for (const Case& c : cases) {
    // The output is pre-filled with junk, so each failing case proves the function overwrites it.
    TRect out{11, 12, 13, 14};
    EXPECT_EQ(TcxSSUtils::IntersectRange(out, c.a, c.b), c.ok);
    EXPECT_EQ(out, c.result);
    // Swapping the arguments must not change the result.
    TRect swapped{};
    TcxSSUtils::IntersectRange(swapped, c.b, c.a);
    EXPECT_EQ(swapped, c.result);
  }
}

TEST(TcxSSUtils, PointInRectIncludesTheBorder) {
  // Border points count as inside, and one step outside any edge does not.
  const TRect rect{2, 3, 5, 7};
  struct Case { TPoint p; bool inside; };
  const Case cases[] = {{{2, 3}, true},  {{5, 7}, true},  {{3, 5}, true}, {{1, 5}, false},
                        {{6, 5}, false}, {{3, 2}, false}, {{3, 8}, false}};
  for (const Case& c : cases) EXPECT_EQ(TcxSSUtils::PointInRect(rect, c.p), c.inside) << c.p.X << "," << c.p.Y;
}

} // namespace
} // namespace tabulora
