/*
 * Tests of cell style objects from TStyleFixture, whose Cache holds shared, reference-counted
 * style records, Storage holds the cell records that point to them and Book holds the book flags.
 * A style object for a cell edits a working copy (StyleInfo) of the cell's record; each change is
 * looked up in the cache, so equal records are shared, and the result is written back to Storage.
 * Changed edges are copied onto the facing edge of the neighbouring cell. Read-only flags, update
 * locks, merged areas and a closed set of format positions gate or reshape what is stored, and the
 * default style edits its cache record in place.
 */
#include "style_fakes.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tabulora {
namespace {

using testing::TRowHeightChange;
using testing::TStyleFixture;

TEST(CellStyleTest, EqualStylesShareOneCountedRecord) {
  TStyleFixture f;
  TcxSSCellStyleRec* defaultRec = f.Cache.DefaultStyleRec();
  // Both cells get equal bold records, so the cache hands them one shared entry.
  for (std::int32_t row : {0, 1}) f.Style(0, row)->Font().SetStyle(FontStyleBit(fsBold));

  TcxSSCellStyleRec* bold = f.Storage.StyleOf(0, 0);
  ASSERT_NE(bold, defaultRec);
  EXPECT_EQ(f.Storage.StyleOf(0, 1), bold);
  // Two cells point to the bold record, so its count is 2. The cache holds the default and bold
  // entries.
  EXPECT_EQ(bold->RefCount, 2);
  EXPECT_EQ(f.Cache.StyleCount(), 2);
  EXPECT_GT(f.Book.ModifiedCount, 0);

  // Clearing the style makes the cell equal to the default again, so it goes back to the default
  // record and the bold count drops to 1.
  f.Style(0, 1)->Font().SetStyle(0);
  EXPECT_EQ(f.Storage.StyleOf(0, 1), defaultRec);
  EXPECT_EQ(f.Storage.StyleOf(0, 0), bold);
  EXPECT_EQ(bold->RefCount, 1);
  EXPECT_EQ(f.Cache.StyleCount(), 2);

  f.Style(0, 0)->Font().SetStyle(0);
  EXPECT_EQ(f.Storage.StyleOf(0, 0), defaultRec);
  // When the last cell leaves the bold record, the record is removed from the cache.
  EXPECT_EQ(f.Cache.StyleCount(), 1);
  EXPECT_EQ(f.Cache.IndexOf(bold), -1);
}

TEST(CellStyleTest, WorkingCopyFollowsTheRecordTheCellEndsWith) {
  TStyleFixture f;
  auto style = f.Style(1, 1);
  style->SetHorzTextAlign(haCENTER);
  style->SetWordBreak(true);
  TcxSSCellStyleRec* rec = style->StylePtr();
  // After two changes the record stored for the cell is the style's own pointer, and the working
  // copy equals it.
  EXPECT_EQ(f.Storage.StyleOf(1, 1), rec);
  EXPECT_EQ(rec->HorzAlign, haCENTER);
  EXPECT_TRUE(rec->WordBreak);
  EXPECT_TRUE(style->StyleInfo.SameStyle(*rec));
  // A second object for the same cell starts from that record.
  EXPECT_EQ(f.Style(1, 1)->StylePtr(), rec);
}

TEST(CellStyleTest, UnchangedValuesChangeNothing) {
  TStyleFixture f;
  auto style = f.Style(0, 0);
  // Each setter below is given the value it already holds. A left edge of lsDefault with
  // kAutomaticColor is a plain cell's edge, so none of them is a change.
  const int writes = f.Storage.SetCellRecCount;
  const int modified = f.Book.ModifiedCount;
  style->SetHorzTextAlign(style->HorzTextAlign());
  style->SetVertTextAlign(style->VertTextAlign());
  style->SetWordBreak(style->WordBreak());
  style->SetFormat(style->Format());
  style->Borders().Left().AssignInfo(lsDefault, kAutomaticColor);
  style->SetMerge(false);
  // No change means no modified mark and no write to the storage.
  EXPECT_EQ(f.Book.ModifiedCount, modified);
  EXPECT_EQ(f.Storage.SetCellRecCount, writes);
}

TEST(CellStyleTest, ChangedBorderReachesTheNeighbourAcrossTheEdge) {
  struct Case {
    std::int32_t col, row;
    TcxSSEdgeBorder edge;
    std::int32_t neighbourCol, neighbourRow;  // -1: no neighbour
    TcxSSEdgeBorder facing;
  };
  const Case cases[] = {
      {1, 1, eRight, 2, 1, eLeft},  {1, 1, eLeft, 0, 1, eRight},
      {1, 1, eBottom, 1, 2, eTop},  {1, 1, eTop, 1, 0, eBottom},
      {0, 0, eLeft, -1, -1, eLeft}, {0, 0, eTop, -1, -1, eTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cell " + std::to_string(c.col) + "," + std::to_string(c.row) + " edge " +
                 std::to_string(c.edge));
    TStyleFixture f;
    // A thin edge with colour 10 is set on one edge only.
    f.Style(c.col, c.row)->Borders().Edges(c.edge).AssignInfo(lsThin, 10);

    const TcxSSEdgeStyleRec thin{lsThin, 10};
    EXPECT_EQ(f.Storage.StyleOf(c.col, c.row)->Borders[c.edge], thin);
    if (c.neighbourCol < 0) {
      EXPECT_EQ(f.Storage.Cells.size(), 1u);  // only the cell itself was written
      continue;
    }
    const TcxSSCellStyleRec* neighbour = f.Storage.StyleOf(c.neighbourCol, c.neighbourRow);
    EXPECT_EQ(neighbour->Borders[c.facing], thin);
    // Only the facing edge of the neighbour changes; its other edges stay lsDefault.
    for (TcxSSEdgeBorder other : {eLeft, eTop, eRight, eBottom}) {
      if (other != c.facing) {
        EXPECT_EQ(neighbour->Borders[other].Style, lsDefault);
      }
    }
    // The neighbour's change does not come back: the cell keeps only its own edge.
    const TcxSSCellStyleRec* own = f.Storage.StyleOf(c.col, c.row);
    for (TcxSSEdgeBorder other : {eLeft, eTop, eRight, eBottom}) {
      if (other != c.edge) {
        EXPECT_EQ(own->Borders[other].Style, lsDefault);
      }
    }
    // Exactly two cells are written: the cell and its neighbour.
    EXPECT_EQ(f.Storage.Cells.size(), 2u);
  }
}

TEST(CellStyleTest, BorderReachesNoNeighbourOfAStyleWithoutStorage) {
  TStyleFixture f;
  // A style made without storage still updates its record, but there is no cell to write and no
  // neighbour to reach.
  auto loose = f.Cache.GetCellStyle(nullptr, 3, 3);
  loose->Borders().Right().SetStyle(lsThick);
  EXPECT_EQ(loose->StylePtr()->Borders[eRight].Style, lsThick);
  EXPECT_TRUE(f.Storage.Cells.empty());
}

TEST(CellStyleTest, EffectiveEdgesOfFilledAndPlainCells) {
  struct Case {
    const char* name;
    TcxSSFillStyle brush;
    TcxSSColor background;
    TcxSSEdgeLineStyle ownEdge;  // given to the left edge only
    TcxSSEdgeLineStyle left, others;
  };
  const Case cases[] = {
      {"yellow fill", fsSolid, 5, lsDefault, lsNone, lsNone},
      {"no fill", fsSolid, kAutomaticColor, lsDefault, lsDefault, lsDefault},
      {"pattern without colour", fsGray50, kAutomaticColor, lsDefault, lsNone, lsNone},
      {"fill and own edge", fsSolid, 5, lsDouble, lsDouble, lsNone},
      {"own edge, no fill", fsSolid, kAutomaticColor, lsThin, lsThin, lsDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStyleFixture f;
    auto style = f.Style(5, 5);
    style->Brush().AssignInfo(c.brush, c.background, kAutomaticColor);
    // Only the left edge gets an own line, with colour 3; the other edges stay lsDefault.
    if (c.ownEdge != lsDefault) style->Borders().Left().AssignInfo(c.ownEdge, 3);
    EXPECT_EQ(style->Borders().Left().Style(), c.left);
    for (TcxSSEdgeBorder edge : {eTop, eRight, eBottom}) {
      EXPECT_EQ(style->Borders().Edges(edge).Style(), c.others);
      // The colour shows only where a line (or its absence) is the cell's own.
      EXPECT_EQ(style->Borders().Edges(edge).Color(), kAutomaticColor);
    }
    // The left edge shows colour 3 only when it is the cell's own; otherwise it shows
    // kAutomaticColor.
    EXPECT_EQ(style->Borders().Left().Color(), c.ownEdge != lsDefault ? 3 : kAutomaticColor);
  }
}

TEST(CellStyleTest, DefaultStyleKeepsGridLinesUnderAFill) {
  TStyleFixture f;
  TcxSSDefaultStyle& def = f.Cache.DefaultStyle();
  // Unlike a cell, the default style keeps lsDefault edges under a background fill.
  def.Brush().SetBackgroundColor(5);
  for (TcxSSEdgeBorder edge : {eLeft, eTop, eRight, eBottom}) {
    EXPECT_EQ(def.Borders().Edges(edge).Style(), lsDefault);
  }
}

TEST(CellStyleTest, InteriorEdgesOfAMergedAreaAreNotDrawn) {
  TStyleFixture f;
  // The area spans columns 1 to 3 and rows 1 to 3. Only edges on its outline are drawn, and 1,1 is
  // its main cell.
  f.Storage.MergedAreas.push_back({1, 1, 3, 3});
  struct Case {
    std::int32_t col, row;
    bool isMain;
    TcxSSEdgeLineStyle left, top, right, bottom;
  };
  const Case cases[] = {
      {1, 1, true, lsThin, lsThin, lsNone, lsNone},
      {2, 2, false, lsNone, lsNone, lsNone, lsNone},
      {3, 3, false, lsNone, lsNone, lsThin, lsThin},
      {3, 1, false, lsNone, lsThin, lsThin, lsNone},
  };
  // Every cell of the area gets its own record with thin edges and the merge flag.
  for (const Case& c : cases) {
    TcxSSCellRec rec;
    // The records are built directly and placed in storage, so every cell starts with all four
    // edges thin.
    TcxSSCellStyleRec probe = *f.Cache.DefaultStyleRec();
    probe.CellState |= CellStateBit(cMerge);
    for (auto& edge : probe.Borders) edge = {lsThin, 8};
    rec.StylePtr = f.Cache.Clone(probe);
    f.Storage.Cells[{c.col, c.row}] = rec;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    auto style = f.Style(c.col, c.row);
    EXPECT_TRUE(style->IsMerge());
    EXPECT_EQ(style->IsMain(), c.isMain);
    EXPECT_EQ(style->Borders().Left().Style(), c.left);
    EXPECT_EQ(style->Borders().Top().Style(), c.top);
    EXPECT_EQ(style->Borders().Right().Style(), c.right);
    EXPECT_EQ(style->Borders().Bottom().Style(), c.bottom);
  }
  // A cell with the merge flag outside any area draws all of its edges.
  auto outside = f.Style(7, 7);
  outside->SetMerge(true);
  outside->Borders().Right().SetStyle(lsThin);
  // With no area around it, a merged cell counts as main and draws its own edges.
  EXPECT_TRUE(outside->IsMain());
  EXPECT_EQ(outside->Borders().Right().Style(), lsThin);
}

TEST(CellStyleTest, EdgeSettersKeepTheOtherEffectiveValue) {
  TStyleFixture f;
  auto style = f.Style(0, 0);
  // A plain cell's effective style is lsDefault, so the colour is stored beside lsDefault.
  style->Borders().Top().SetColor(4);  // on a plain cell the effective style is lsDefault
  EXPECT_EQ(style->StyleInfo.Borders[eTop], (TcxSSEdgeStyleRec{lsDefault, 4}));
  // Colour 4 did not show, because the line was not the cell's own, so the effective colour kept
  // here is kAutomaticColor.
  style->Borders().Top().SetStyle(lsDashed);
  EXPECT_EQ(style->StyleInfo.Borders[eTop], (TcxSSEdgeStyleRec{lsDashed, kAutomaticColor}));
  style->Borders().Top().SetColor(6);
  // Now the line is the cell's own, so colour 6 is effective and survives the style change.
  style->Borders().Top().SetStyle(lsMedium);
  EXPECT_EQ(style->StyleInfo.Borders[eTop], (TcxSSEdgeStyleRec{lsMedium, 6}));
}

TEST(CellStyleTest, ColoursOfStyleObjectsAreClamped) {
  struct Case {
    TcxSSColor given;
    TcxSSColor stored;
  };
  // Colours 0 to 55 are kept; 56 and every larger value, such as 0x7FFF, are stored as 57.
  for (const Case& c : {Case{0, 0}, Case{55, 55}, Case{56, 57}, Case{60, 57}, Case{0x7FFF, 57}}) {
    SCOPED_TRACE(c.given);
    TStyleFixture f;
    auto style = f.Style(0, 0);
    // The same colour goes to the font, both brush colours and an edge, so every colour setter is
    // checked.
    style->Font().SetFontColor(c.given);
    style->Brush().AssignInfo(fsGray25, c.given, c.given);
    style->Borders().Bottom().AssignInfo(lsThin, c.given);
    const TcxSSCellStyleRec& rec = *f.Storage.StyleOf(0, 0);
    EXPECT_EQ(rec.FontPtr->FontColor, c.stored);
    EXPECT_EQ(rec.BrushBkColor, c.stored);
    EXPECT_EQ(rec.BrushFgColor, c.stored);
    EXPECT_EQ(rec.Borders[eBottom].Color, c.stored);
  }
}

TEST(CellStyleTest, FormatPositionsMapToFormatIndexes) {
  struct Case {
    std::int32_t position;
    TxlsDataFormat stored;
    std::int32_t readBack;
  };
  const Case cases[] = {
      {0, 0, 0},    {9, 9, 9},     {22, 22, 22}, {23, 37, 23}, {35, 49, 35},
      {36, 164, 36}, {37, 165, 37}, {38, 52, 38}, {51, 65, 51}, {52, 0, 0},
      {200, 0, 0},  {-1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    TStyleFixture f;
    auto style = f.Style(0, 0);
    style->SetFormat(9);  // so that setting 0 is a change too
    style->SetFormat(c.position);
    EXPECT_EQ(f.Storage.StyleOf(0, 0)->FormatIndex, c.stored);
    EXPECT_EQ(style->Format(), c.readBack);
  }
  // Indexes that have no position read as General.
  TStyleFixture f;
  auto style = f.Style(0, 0);
  // Indexes between or beyond the mapped ranges have no position, so Format reports 0.
  for (TxlsDataFormat index : {23, 30, 36, 66, 163, 166}) {
    style->StyleInfo.FormatIndex = index;
    EXPECT_EQ(style->Format(), 0) << index;
  }
}

TEST(CellStyleTest, DefaultStyleRightAndBottomFollowLeftAndTop) {
  TStyleFixture f;
  TcxSSDefaultStyle& def = f.Cache.DefaultStyle();
  TcxSSCellStyleRec* defaultRec = f.Cache.DefaultStyleRec();
  // A count of 5 shows that editing the default record in place leaves its reference count alone.
  defaultRec->RefCount = 5;
  const int modified = f.Book.ModifiedCount;

  // The default style's right and bottom edges are the same objects as its left and top, and so
  // are the vertical and horizontal accessors.
  EXPECT_EQ(&def.Borders().Right(), &def.Borders().Left());
  EXPECT_EQ(&def.Borders().Bottom(), &def.Borders().Top());
  EXPECT_EQ(&def.Borders().VerticalBorders(), &def.Borders().Left());
  EXPECT_EQ(&def.Borders().HorizontalBorders(), &def.Borders().Top());

  // Setting the left edge writes both left and right of the default record, in place and under the
  // same pointer.
  def.Borders().Left().AssignInfo(lsThin, 12);
  EXPECT_EQ(f.Cache.DefaultStyleRec(), defaultRec);
  EXPECT_EQ(defaultRec->Borders[eLeft], (TcxSSEdgeStyleRec{lsThin, 12}));
  EXPECT_EQ(defaultRec->Borders[eRight], (TcxSSEdgeStyleRec{lsThin, 12}));
  EXPECT_EQ(defaultRec->Borders[eTop].Style, lsDefault);
  EXPECT_EQ(defaultRec->RefCount, 5);
  // One change is reported to the book as an old and new record pair. The book is not marked
  // modified, and no cache entry is added.
  ASSERT_EQ(f.Book.DefaultStyleChanges.size(), 1u);
  EXPECT_EQ(f.Book.DefaultStyleChanges[0].first.Borders[eLeft].Style, lsDefault);
  EXPECT_EQ(f.Book.DefaultStyleChanges[0].second.Borders[eRight].Style, lsThin);
  EXPECT_EQ(f.Book.ModifiedCount, modified);
  EXPECT_EQ(f.Cache.StyleCount(), 1);

  def.Borders().HorizontalBorders().AssignInfo(lsDouble, 3);
  EXPECT_EQ(defaultRec->Borders[eBottom], (TcxSSEdgeStyleRec{lsDouble, 3}));
  EXPECT_TRUE(f.Storage.Cells.empty());  // the default style has no neighbours

  // Assigning default borders copies vertical to vertical, horizontal to horizontal.
  TStyleFixture other;
  // Assigning default borders carries each pair across, so one record holds all four edges of the
  // source.
  other.Cache.DefaultStyle().Borders().Assign(def.Borders());
  const TcxSSCellStyleRec& copied = *other.Cache.DefaultStyleRec();
  EXPECT_EQ(copied.Borders[eLeft], (TcxSSEdgeStyleRec{lsThin, 12}));
  EXPECT_EQ(copied.Borders[eRight], (TcxSSEdgeStyleRec{lsThin, 12}));
  EXPECT_EQ(copied.Borders[eTop], (TcxSSEdgeStyleRec{lsDouble, 3}));
  EXPECT_EQ(copied.Borders[eBottom], (TcxSSEdgeStyleRec{lsDouble, 3}));
}

TEST(CellStyleTest, CellsChangedToTheDefaultContentsUseEntryZero) {
  TStyleFixture f;
  f.Style(0, 0)->SetHorzTextAlign(haRIGHT);
  TcxSSCellStyleRec* right = f.Storage.StyleOf(0, 0);
  // The default record becomes equal to that record; the first of equal records wins.
  f.Cache.DefaultStyle().SetHorzTextAlign(haRIGHT);
  auto style = f.Style(1, 0);
  // Cell 1,0 starts on the default record, which now has haRIGHT, so it is first moved away to
  // make haRIGHT a change again.
  style->SetHorzTextAlign(haLEFT);
  style->SetHorzTextAlign(haRIGHT);
  // The lookup returns the default entry, not the earlier cell's equal record.
  EXPECT_EQ(f.Storage.StyleOf(1, 0), f.Cache.DefaultStyleRec());
  EXPECT_NE(f.Storage.StyleOf(1, 0), right);
}

TEST(CellStyleTest, ReadOnlyStylesIgnoreChanges) {
  enum Source { kCellFlag, kSheet, kBook };
  // Read-only may come from the cell's flag, the sheet or the book; each case gets a fresh
  // fixture.
  for (Source source : {kCellFlag, kSheet, kBook}) {
    SCOPED_TRACE(source);
    TStyleFixture f;
    auto source2 = f.Style(4, 4);
    // A writable cell with different content serves as the source for Assign.
    source2->SetHorzTextAlign(haRIGHT);
    auto style = f.Style(1, 1);
    if (source == kCellFlag) style->SetReadOnly(true);
    if (source == kSheet) f.Storage.SheetReadOnly = true;
    if (source == kBook) f.Book.ReadOnlyValue = true;
    ASSERT_TRUE(style->ReadOnly());
    TcxSSCellStyleRec* before = f.Storage.StyleOf(1, 1);
    const int writes = f.Storage.SetCellRecCount;

    // Every kind of setter, including AssignRec and Assign, is tried on the read-only style.
    style->Font().AssignInfo(u"Courier New", 20, FontStyleBit(fsBold), 1, 2);
    style->Brush().AssignInfo(fsGray50, 5, 6);
    style->Borders().Right().AssignInfo(lsThick, 2);
    style->Borders().Left().AssignRec({lsThin, 3});
    style->SetHorzTextAlign(haCENTER);
    style->SetVertTextAlign(vaTOP);
    style->SetWordBreak(true);
    style->SetFormat(10);
    style->Assign(*source2);

    EXPECT_EQ(f.Storage.StyleOf(1, 1), before);
    EXPECT_TRUE(style->StyleInfo.SameStyle(*before));
    EXPECT_EQ(f.Storage.SetCellRecCount, writes);
    // The right edge was not stored, so the right neighbour 2,1 also keeps the default record.
    EXPECT_EQ(f.Storage.StyleOf(2, 1), f.Cache.DefaultStyleRec());  // no propagation either

    // The protection flags still change.
    style->SetLocked(false);
    EXPECT_FALSE(HasCellState(f.Storage.StyleOf(1, 1)->CellState, cLocked));
    style->SetMerge(true);
    EXPECT_TRUE(HasCellState(f.Storage.StyleOf(1, 1)->CellState, cMerge));
  }
}

TEST(CellStyleTest, ReadOnlyBookLeavesTheDefaultStyleChangeable) {
  TStyleFixture f;
  f.Book.ReadOnlyValue = true;
  TcxSSDefaultStyle& def = f.Cache.DefaultStyle();
  // The book's read-only flag does not reach the default style; only its own flag blocks changes.
  EXPECT_FALSE(def.ReadOnly());
  def.SetHorzTextAlign(haCENTER);
  EXPECT_EQ(f.Cache.DefaultStyleRec()->HorzAlign, haCENTER);
  def.SetReadOnly(true);
  EXPECT_TRUE(def.ReadOnly());
  def.SetHorzTextAlign(haLEFT);
  EXPECT_EQ(f.Cache.DefaultStyleRec()->HorzAlign, haCENTER);
}

TEST(CellStyleTest, SetStateStoresWithoutTheEvent) {
  TStyleFixture f;
  auto style = f.Style(0, 0);
  std::vector<TcxSSStyleInfoType> events;
  style->SetOnChangeStyle([&](TcxSSCellStyle&, TcxSSStyleInfoType type) { events.push_back(type); });
  // SetState stores the bits directly and raises no change event.
  style->SetState(CellStateBit(cReadOnly));
  EXPECT_EQ(f.Storage.StyleOf(0, 0)->CellState, CellStateBit(cReadOnly));
  EXPECT_TRUE(events.empty());
  style->SetLocked(true);
  // SetLocked raises one siReadOnly event and adds cLocked to the existing bits.
  EXPECT_EQ(events, std::vector<TcxSSStyleInfoType>{siReadOnly});
  EXPECT_EQ(f.Storage.StyleOf(0, 0)->CellState, CellStateBit(cReadOnly) | CellStateBit(cLocked));
}

TEST(CellStyleTest, ChangesWaitWhileTheStyleIsLocked) {
  TStyleFixture f;
  auto style = f.Style(0, 0);
  std::vector<TcxSSStyleInfoType> events;
  style->SetOnChangeStyle([&](TcxSSCellStyle&, TcxSSStyleInfoType type) { events.push_back(type); });
  style->BeginUpdate();
  style->SetHorzTextAlign(haCENTER);
  style->Brush().SetBackgroundColor(3);
  // Inside BeginUpdate and EndUpdate the changes are kept in the working copy, and the cell still
  // points to the default record.
  EXPECT_EQ(f.Storage.StyleOf(0, 0), f.Cache.DefaultStyleRec());
  style->EndUpdate();
  style->NotifyChanged(nullptr, siAll);
  // Neither the setters nor EndUpdate raised an event; only the explicit NotifyChanged did.
  EXPECT_EQ(events, std::vector<TcxSSStyleInfoType>{siAll});
  EXPECT_EQ(f.Storage.StyleOf(0, 0)->HorzAlign, haCENTER);
  EXPECT_EQ(f.Storage.StyleOf(0, 0)->BrushBkColor, 3);
}

TEST(CellStyleTest, FontHeightChangesReachTheRowHeader) {
  TStyleFixture f;
  const int defaultHeight = f.Cache.DefaultStyleRec()->FontPtr->Extents.Height;
  auto style = f.Style(2, 6);
  // Size 20 gives a taller font than the default, so row 6 gets one change from the old height to
  // the new one.
  style->Font().SetSize(20);
  const int bigHeight = style->Font().Extents().Height;
  ASSERT_GT(bigHeight, defaultHeight);
  style->Font().SetStyle(FontStyleBit(fsItalic));  // same height: nothing to tell
  EXPECT_EQ(f.Storage.RowHeightChanges,
            (std::vector<TRowHeightChange>{{6, defaultHeight, bigHeight}}));

  // While the book is loading, height changes are not reported.
  f.Book.Loading = true;
  style->Font().SetSize(30);
  EXPECT_EQ(f.Storage.RowHeightChanges.size(), 1u);
  f.Book.Loading = false;

  f.Cache.DefaultStyle().Font().SetSize(40);  // no cell position
  EXPECT_EQ(f.Storage.RowHeightChanges.size(), 1u);
}

TEST(CellStyleTest, AssignStyleRecCopiesAFileFormatAsOneChange) {
  TStyleFixture f;
  TcxSSCellStyleRec fileRec;
  fileRec.FontPtr = f.Cache.AddFont(u"Georgia", FontStyleBit(fsUnderline), 1, 12, 2);
  fileRec.BrushStyle = fsGray25;
  fileRec.BrushBkColor = 5;
  fileRec.BrushFgColor = 6;
  fileRec.Borders[eLeft] = {lsThin, 8};
  fileRec.Borders[eTop] = {lsDefault, 9};
  fileRec.FormatIndex = 14;
  fileRec.HorzAlign = haRIGHT;
  fileRec.VertAlign = vaBOTTOM;
  fileRec.WordBreak = true;
  // The file record carries a merge flag, and the target cell below has one of its own too.
  fileRec.CellState = CellStateBit(cMerge);  // merge flags come from the sheet, not the format

  for (bool allBorders : {false, true}) {
    SCOPED_TRACE(allBorders);
    TStyleFixture g;
    auto style = g.Style(3, 3);
    style->Borders().Top().AssignInfo(lsMedium, 4);
    style->SetMerge(true);
    const int writes = g.Storage.SetCellRecCount;
    std::vector<TcxSSStyleInfoType> events;
    style->SetOnChangeStyle([&](TcxSSCellStyle&, TcxSSStyleInfoType type) { events.push_back(type); });
    // The whole record is copied as one write and one siAll event, whichever allBorders is.
    style->AssignStyleRec(fileRec, allBorders);

    EXPECT_EQ(events, std::vector<TcxSSStyleInfoType>{siAll});
    EXPECT_EQ(g.Storage.SetCellRecCount, writes + 1);
    const TcxSSCellStyleRec& rec = *g.Storage.StyleOf(3, 3);
    EXPECT_EQ(rec.FontPtr->Name, u"Georgia");
    EXPECT_EQ(rec.FontPtr->Size, 12);
    EXPECT_EQ(rec.FontPtr->FontColor, 2);
    EXPECT_EQ(rec.BrushStyle, fsGray25);
    EXPECT_EQ(rec.BrushBkColor, 5);
    EXPECT_EQ(rec.BrushFgColor, 6);
    EXPECT_EQ(rec.Borders[eLeft], (TcxSSEdgeStyleRec{lsThin, 8}));
    // With allBorders false, the file's lsDefault top edge does not replace the cell's own
    // lsMedium edge; with true it does.
    EXPECT_EQ(rec.Borders[eTop], allBorders ? (TcxSSEdgeStyleRec{lsDefault, 9})
                                            : (TcxSSEdgeStyleRec{lsMedium, 4}));
    EXPECT_EQ(rec.FormatIndex, 14);
    EXPECT_EQ(rec.HorzAlign, haRIGHT);
    EXPECT_EQ(rec.VertAlign, vaBOTTOM);
    EXPECT_TRUE(rec.WordBreak);
    EXPECT_EQ(rec.CellState, CellStateBit(cMerge));  // the cell's own merge flag stays
    // The copied left edge reaches no neighbour, so 2,3 stays on the default record.
    EXPECT_EQ(g.Storage.StyleOf(2, 3), g.Cache.DefaultStyleRec());  // no propagation
  }
}

TEST(CellStyleTest, AssignCopiesAnotherCellAndRereadsTheSource) {
  TStyleFixture f;
  auto source = f.Style(1, 0);
  source->SetHorzTextAlign(haCENTER);
  source->SetVertTextAlign(vaTOP);
  source->SetFormat(10);
  source->SetWordBreak(true);
  source->Font().AssignInfo(u"Courier New", 9, FontStyleBit(fsBold), 1, 3);
  source->Brush().AssignInfo(fsSolid, 5, kAutomaticColor);
  source->Borders().Right().AssignInfo(lsThin, 2);
  source->SetReadOnly(true);

  auto target = f.Style(0, 0);
  // Assign copies every part, including the read-only flag; the font record itself is shared, not
  // duplicated.
  target->Assign(*source);
  const TcxSSCellStyleRec& copied = *f.Storage.StyleOf(0, 0);
  EXPECT_EQ(copied.HorzAlign, haCENTER);
  EXPECT_EQ(copied.VertAlign, vaTOP);
  EXPECT_EQ(copied.FormatIndex, 10);
  EXPECT_TRUE(copied.WordBreak);
  EXPECT_EQ(copied.FontPtr, source->StyleInfo.FontPtr);
  EXPECT_EQ(copied.BrushBkColor, 5);
  EXPECT_EQ(copied.Borders[eRight], (TcxSSEdgeStyleRec{lsThin, 2}));
  EXPECT_TRUE(HasCellState(copied.CellState, cReadOnly));

  // The target's new right edge does not reach the read-only source's left edge.
  EXPECT_EQ(f.Storage.StyleOf(1, 0)->Borders[eLeft].Style, lsDefault);
  // The source's working copy is read again, so it still matches its stored record.
  EXPECT_EQ(source->StylePtr(), f.Storage.StyleOf(1, 0));
  EXPECT_TRUE(source->StyleInfo.SameStyle(*f.Storage.StyleOf(1, 0)));

  // A writable source changed by the copy: the target's new right edge reaches
  // the source's left edge, and the source must not undo that when it dies.
  auto src = f.Style(1, 5);
  src->Borders().Right().AssignInfo(lsDotted, 1);
  auto dst = f.Style(0, 5);
  dst->Assign(*src);
  EXPECT_EQ(f.Storage.StyleOf(0, 5)->Borders[eRight], (TcxSSEdgeStyleRec{lsDotted, 1}));
  EXPECT_EQ(f.Storage.StyleOf(1, 5)->Borders[eLeft], (TcxSSEdgeStyleRec{lsDotted, 1}));
  // The copy's right edge changed the source's left edge, and the source's working copy now holds
  // that edge too.
  EXPECT_EQ(src->StyleInfo.Borders[eLeft], (TcxSSEdgeStyleRec{lsDotted, 1}));
  EXPECT_EQ(src->StylePtr(), f.Storage.StyleOf(1, 5));
  // Destroying the source writes its reread copy, so the new left edge survives.
  src.reset();
  EXPECT_EQ(f.Storage.StyleOf(1, 5)->Borders[eLeft], (TcxSSEdgeStyleRec{lsDotted, 1}));
}

TEST(CellStyleTest, DestroyedStyleRepointsACellRewrittenMeanwhile) {
  TStyleFixture f;
  auto style = f.Style(0, 0);
  style->Brush().SetBackgroundColor(5);
  TcxSSCellStyleRec* filled = style->StylePtr();
  // Someone stores the cell with the record it read before the change.
  TcxSSCellRec stale;
  stale.Text = std::u16string(1, u'x');
  stale.StylePtr = f.Cache.DefaultStyleRec();
  // The cell is stored again with the old default record, while the style object still holds the
  // filled one.
  f.Storage.SetCellRec(0, 0, stale);
  // On destruction the style points the cell back to its own record and keeps the text stored
  // meanwhile.
  style.reset();
  TcxSSCellRec now;
  f.Storage.GetCellRec(0, 0, now);
  EXPECT_EQ(now.StylePtr, filled);
  EXPECT_EQ(now.Text, u"x");
}

TEST(CellStyleTest, StyleOfACellWithoutRecordReferencesEntryZero) {
  TStyleFixture f;
  TcxSSCellStyleRec* defaultRec = f.Cache.DefaultStyleRec();
  const std::int32_t before = defaultRec->RefCount;
  {
    auto style = f.Style(9, 9);
    // A cell without a record is served the default record, and the style takes a reference to it.
    EXPECT_EQ(style->StylePtr(), defaultRec);
  }
  // That reference is not given back when the style is destroyed, so the count stays one higher.
  EXPECT_EQ(defaultRec->RefCount, before + 1);
  EXPECT_TRUE(f.Storage.Cells.empty());  // an unchanged style writes nothing back
  // A style without storage takes no reference, so the count does not change.
  auto loose = f.Cache.GetCellStyle(nullptr, 9, 9);
  EXPECT_EQ(defaultRec->RefCount, before + 1);

  // The count never given back stops at its largest value instead of overflowing.
  defaultRec->RefCount = std::numeric_limits<std::int32_t>::max();
  auto more = f.Style(8, 8);
  EXPECT_EQ(defaultRec->RefCount, std::numeric_limits<std::int32_t>::max());
}

} // namespace
} // namespace tabulora
