/*
 * Tests the workbook style cache. Entry 0 is a default record built from the book's control font,
 * fonts are shared by exact attribute match with one screen font made per new font, and font
 * records convert to screen-font attributes. Also tested: errors for bad indexes and positions,
 * reference counting, cloning records from another book, clearing, and replacing the default
 * style. The tests observe font creation and deletion through a recording text measurer installed
 * with TScopedTextMeasurer; its Created list and live count show when the cache makes or frees
 * screen fonts.
 */
#include "style_fakes.h"

#include "platform/exceptions.h"
#include "platform/resource_strings.h"

#include <gtest/gtest.h>

namespace tabulora {
namespace {

using testing::TFakeStyleBook;
using testing::TFakeStyleStorage;
using testing::TRecordingTextMeasurer;
using testing::TStyleFixture;

// The expected text is the default resource string, so any test that changes the string must reset
// it afterwards, as InvalidIndexesAndPositionsRaiseStyleErrors does.
void ExpectInvalidCellStyle(const std::function<void()>& action) {
  try {
    action();
    ADD_FAILURE() << "no EStyleError";
  } catch (const EStyleError& e) {
    EXPECT_EQ(e.Message(), u"Invalid cell style");
  }
}

TEST(StyleCacheTest, DefaultRecordTakesTheControlFont) {
  TRecordingTextMeasurer measurer;
  TScopedTextMeasurer scope(measurer);
  struct Case {
    TColorRef controlColor;
    TcxSSColor fontColor;
  };
  // RGB(255, 0, 0) comes back as colour 2, while the system window colour and an arbitrary grey
  // both become the automatic colour.
  for (const Case& c : {Case{RGBColor(255, 0, 0), 2}, Case{kSystemWindowColor, kAutomaticColor},
                        Case{RGBColor(7, 7, 7), kAutomaticColor}}) {
    TFakeStyleBook book;
    book.ControlFontValue = {u"Verdana", FontStyleBit(fsItalic), 0, 12, c.controlColor};
    TcxSSStyleCache cache(book);

    // A fresh cache holds exactly one style, the default record.
    ASSERT_EQ(cache.StyleCount(), 1);
    const TcxSSCellStyleRec& rec = *cache.GetStyleByIndex(0);
    EXPECT_EQ(rec.FormatIndex, 0);
    EXPECT_EQ(rec.HorzAlign, haGENERAL);
    EXPECT_EQ(rec.VertAlign, vaCENTER);
    EXPECT_FALSE(rec.WordBreak);
    EXPECT_EQ(rec.CellState, CellStateBit(cLocked));
    EXPECT_EQ(rec.BrushStyle, fsSolid);
    EXPECT_EQ(rec.BrushBkColor, kDefaultBrushColor);
    EXPECT_EQ(rec.BrushFgColor, kDefaultBrushColor);
    for (const TcxSSEdgeStyleRec& edge : rec.Borders) {
      EXPECT_EQ(edge, (TcxSSEdgeStyleRec{lsDefault, kAutomaticColor}));
    }
    EXPECT_EQ(rec.RefCount, 1);
    ASSERT_NE(rec.FontPtr, nullptr);
    EXPECT_EQ(rec.FontPtr, cache.Fonts().front());
    EXPECT_EQ(rec.FontPtr->Name, u"Verdana");
    EXPECT_EQ(rec.FontPtr->Size, 12);
    EXPECT_EQ(rec.FontPtr->Charset, 0);
    EXPECT_EQ(rec.FontPtr->Style, FontStyleBit(fsItalic));
    EXPECT_EQ(rec.FontPtr->FontColor, c.fontColor);
    EXPECT_EQ(cache.DefaultStyle().StylePtr(), &rec);
  }
}

TEST(StyleCacheTest, AddFontSharesEqualFontsAndMeasuresNewOnes) {
  TStyleFixture f;
  const std::size_t fontsBefore = f.Cache.Fonts().size();
  const std::size_t createdBefore = f.Measurer.Created.size();

  // Adding equal attributes or cloning the same pointer returns the existing record without
  // measuring again. Cloning nullptr returns nullptr.
  TcxSSFontRec* bold = f.Cache.AddFont(u"Arial", FontStyleBit(fsBold), 1, 10, 2);
  EXPECT_EQ(f.Cache.AddFont(u"Arial", FontStyleBit(fsBold), 1, 10, 2), bold);
  EXPECT_EQ(f.Cache.AddFontClone(bold), bold);
  EXPECT_EQ(f.Cache.AddFontClone(nullptr), nullptr);
  EXPECT_EQ(f.Cache.Fonts().size(), fontsBefore + 1);
  EXPECT_EQ(f.Measurer.Created.size(), createdBefore + 1);

  // Each attribute on its own makes a different font; names compare exactly.
  EXPECT_NE(f.Cache.AddFont(u"arial", FontStyleBit(fsBold), 1, 10, 2), bold);
  EXPECT_NE(f.Cache.AddFont(u"Arial", 0, 1, 10, 2), bold);
  EXPECT_NE(f.Cache.AddFont(u"Arial", FontStyleBit(fsBold), 0, 10, 2), bold);
  EXPECT_NE(f.Cache.AddFont(u"Arial", FontStyleBit(fsBold), 1, 11, 2), bold);
  EXPECT_NE(f.Cache.AddFont(u"Arial", FontStyleBit(fsBold), 1, 10, 3), bold);
  // The five variants above each add one font.
  EXPECT_EQ(f.Cache.Fonts().size(), fontsBefore + 6);

  EXPECT_NE(bold->FontHandle, 0u);
  // A new font's extents are measured from the text "Zq" with its own screen handle.
  EXPECT_EQ(bold->Extents, f.Measurer.TextExtent(bold->FontHandle, u"Zq"));
  EXPECT_GT(bold->Extents.Height, 0);
}

TEST(StyleCacheTest, FontAttributesFollowTheRecord) {
  struct Case {
    const char16_t* name;
    std::int8_t size;
    TFontStyles style;
    int pixelsPerInch;
    const char16_t* face;
    int height;
    int weight;
  };
  // Height is minus the point size times pixelsPerInch over 72, rounded: 10 at 96 gives -13.33, so
  // -13, and 8 at 96 gives -10.67, so -11. Only the exact word "default", in any case, becomes
  // Tahoma; "Defaults" is kept. Bold gives weight 700, anything else 400.
  const Case cases[] = {
      {u"Default", 10, 0, 96, u"Tahoma", -13, 400},
      {u"default", 10, 0, 96, u"Tahoma", -13, 400},
      {u"DEFAULT", 8, 0, 96, u"Tahoma", -11, 400},
      {u"Defaults", 10, 0, 96, u"Defaults", -13, 400},
      {u"Arial", 10, FontStyleBit(fsBold), 120, u"Arial", -17, 700},
      {u"Arial", 9, 0, 96, u"Arial", -12, 400},
      {u"Arial", 12, 0, 144, u"Arial", -24, 400},
  };
  for (const Case& c : cases) {
    TApproximateTextMeasurer measurer(c.pixelsPerInch);
    TScopedTextMeasurer scope(measurer);
    TcxSSFontRec font;
    font.Name = c.name;
    font.Size = c.size;
    font.Style = c.style;
    // The charset is copied through unchanged.
    font.Charset = 238;
    const TFontAttributes attributes = TcxSSStyleCache::FontAttributes(font);
    EXPECT_EQ(attributes.Name, c.face);
    EXPECT_EQ(attributes.Height, c.height) << "size " << int(c.size) << " at " << c.pixelsPerInch;
    EXPECT_EQ(attributes.Weight, c.weight);
    EXPECT_EQ(attributes.Charset, 238);
    EXPECT_FALSE(attributes.Italic || attributes.Underline || attributes.StrikeOut);
  }
  TcxSSFontRec flagged;
  flagged.Style = FontStyleBit(fsItalic) | FontStyleBit(fsUnderline) | FontStyleBit(fsStrikeOut);
  const TFontAttributes attributes = TcxSSStyleCache::FontAttributes(flagged);
  EXPECT_TRUE(attributes.Italic && attributes.Underline && attributes.StrikeOut);
  EXPECT_EQ(attributes.Weight, 400);
}

TEST(StyleCacheTest, DefaultFontNameIsRealisedAsTahoma) {
  TStyleFixture f;
  // Clearing the log leaves only the font created by the rename below.
  f.Measurer.Created.clear();
  auto style = f.Style(0, 0);
  style->Font().SetName(u"default");
  ASSERT_EQ(f.Measurer.Created.size(), 1u);
  EXPECT_EQ(f.Measurer.Created.back().Name, u"Tahoma");
  EXPECT_EQ(style->Font().Name(), u"default");  // the record keeps the name it was given
}

TEST(StyleCacheTest, InvalidIndexesAndPositionsRaiseStyleErrors) {
  TStyleFixture f;
  // Only entry 0 exists, so index 1 is already out of range.
  ExpectInvalidCellStyle([&] { f.Cache.GetStyleByIndex(1); });
  ExpectInvalidCellStyle([&] { f.Cache.GetStyleByIndex(-1); });
  ExpectInvalidCellStyle([&] { f.Cache.GetCellStyle(&f.Storage, -1, 0); });
  ExpectInvalidCellStyle([&] { f.Cache.GetCellStyle(&f.Storage, 0, -1); });
  // The error text comes from the resource table. Resetting it at the end keeps later tests on the
  // default message.
  SetResString(TResString::sInvalidCellStyle, u"Stil ungültig");
  try {
    f.Cache.GetStyleByIndex(7);
    ADD_FAILURE() << "no EStyleError";
  } catch (const EStyleError& e) {
    EXPECT_EQ(e.Message(), u"Stil ungültig");
  }
  ResetResStrings();
}

TEST(StyleCacheTest, ReleasingTheLastReferenceFreesAllButEntryZero) {
  TStyleFixture f;
  // Copies of the default record differing only in FormatIndex become three distinct records.
  TcxSSCellStyleRec probe = *f.Cache.DefaultStyleRec();
  std::vector<TcxSSCellStyleRec*> records;
  for (TxlsDataFormat format : {1, 2, 3}) {
    probe.FormatIndex = format;
    records.push_back(f.Cache.Clone(probe));
  }
  ASSERT_EQ(f.Cache.StyleCount(), 4);
  // Cloning an equal record returns the existing one and adds a reference.
  EXPECT_EQ(f.Cache.Clone(probe), records[2]);
  EXPECT_EQ(records[2]->RefCount, 2);

  // A negative index is ignored.
  f.Cache.ReleaseRefCount(-1);
  EXPECT_EQ(f.Cache.StyleCount(), 4);

  // Freeing a record in the middle keeps every other position right.
  f.Cache.ReleaseRef(records[0]);
  ASSERT_EQ(f.Cache.StyleCount(), 3);
  for (TcxSSCellStyleRec* rec : {records[1], records[2]}) {
    const std::int32_t index = f.Cache.IndexOf(rec);
    ASSERT_GE(index, 1);
    EXPECT_EQ(f.Cache.GetStyleByIndex(index), rec);
    EXPECT_EQ(f.Cache.StyleList()[index], rec);
  }
  f.Cache.ReleaseRef(records[2]);
  EXPECT_EQ(f.Cache.StyleCount(), 3);  // one reference left
  f.Cache.ReleaseRef(records[2]);
  EXPECT_EQ(f.Cache.StyleCount(), 2);
  EXPECT_EQ(f.Cache.IndexOf(records[1]), 1);

  // Entry 0 survives any number of releases.
  TcxSSCellStyleRec* defaultRec = f.Cache.DefaultStyleRec();
  f.Cache.ReleaseRefCount(0);
  f.Cache.ReleaseRefCount(0);
  EXPECT_EQ(f.Cache.GetStyleByIndex(0), defaultRec);
  // Releases drop entry 0's count from 1 through 0 to -1, yet the record is never freed.
  EXPECT_EQ(defaultRec->RefCount, -1);
}

TEST(StyleCacheTest, CloneReFindsFontsOfAnotherBook) {
  TStyleFixture f;
  TFakeStyleBook otherBook;
  TcxSSStyleCache other(otherBook);
  TcxSSCellStyleRec foreign = *other.DefaultStyleRec();
  // The font belongs to the other cache, so Clone must swap in an equal font owned by this cache.
  foreign.FontPtr = other.AddFont(u"Courier New", FontStyleBit(fsBold), 1, 11, 4);
  foreign.BrushBkColor = 5;

  TcxSSCellStyleRec* first = f.Cache.Clone(foreign);
  EXPECT_EQ(first->RefCount, 1);
  EXPECT_EQ(first->BrushBkColor, 5);
  ASSERT_NE(first->FontPtr, foreign.FontPtr);
  EXPECT_EQ(first->FontPtr, f.Cache.AddFont(u"Courier New", FontStyleBit(fsBold), 1, 11, 4));
  EXPECT_EQ(f.Cache.Clone(foreign), first);
  EXPECT_EQ(first->RefCount, 2);

  // A foreign record equal to this book's default record is the default record.
  TcxSSCellStyleRec plain = *other.DefaultStyleRec();
  EXPECT_EQ(f.Cache.Clone(plain), f.Cache.DefaultStyleRec());
}

TEST(StyleCacheTest, ClearKeepsOnlyTheDefaultRecordAndItsFont) {
  TStyleFixture f;
  // The default style's own font change makes its font something other than font entry 0.
  f.Cache.DefaultStyle().Font().SetSize(14);
  TcxSSFontRec* defaultFont = f.Cache.DefaultStyleRec()->FontPtr;
  ASSERT_NE(defaultFont, f.Cache.Fonts().front());
  {
    auto style = f.Style(2, 3);
    style->Font().SetName(u"Courier New");
    style->Brush().SetBackgroundColor(5);
  }
  ASSERT_GT(f.Cache.StyleCount(), 1);
  const std::size_t liveBefore = f.Measurer.LiveFontCount();
  ASSERT_EQ(liveBefore, f.Cache.Fonts().size());

  // While locked, Clear leaves the styles in place.
  f.Cache.SetLock(true);
  f.Cache.Clear();
  EXPECT_GT(f.Cache.StyleCount(), 1);
  f.Cache.SetLock(false);
  EXPECT_FALSE(f.Cache.Lock());

  f.Cache.Clear();
  ASSERT_EQ(f.Cache.StyleCount(), 1);
  ASSERT_EQ(f.Cache.Fonts().size(), 1u);
  EXPECT_EQ(f.Cache.Fonts().front(), defaultFont);
  EXPECT_EQ(f.Cache.DefaultStyleRec()->FontPtr, defaultFont);
  EXPECT_EQ(f.Cache.DefaultStyleRec()->RefCount, 1);
  // The screen fonts of every removed font are deleted, leaving only the kept one.
  EXPECT_EQ(f.Measurer.LiveFontCount(), 1u);
  // The kept font is still found by its attributes.
  EXPECT_EQ(f.Cache.AddFont(defaultFont->Name, defaultFont->Style, defaultFont->Charset, 14,
                            defaultFont->FontColor),
            defaultFont);
}

TEST(StyleCacheTest, DestroyingTheCacheDeletesEveryScreenFont) {
  TRecordingTextMeasurer measurer;
  TScopedTextMeasurer scope(measurer);
  TFakeStyleBook book;
  {
    TcxSSStyleCache cache(book);
    cache.AddFont(u"A", 0, 1, 10, 57);
    cache.AddFont(u"B", 0, 1, 10, 57);
    // Three live fonts: the default record's control font plus "A" and "B".
    EXPECT_EQ(measurer.LiveFontCount(), 3u);
  }
  EXPECT_EQ(measurer.LiveFontCount(), 0u);
}

TEST(StyleCacheTest, SetDefaultStyleReplacesEntryZeroInPlace) {
  TStyleFixture f;
  TcxSSCellStyleRec* defaultRec = f.Cache.DefaultStyleRec();
  TcxSSFontRec* defaultFont = defaultRec->FontPtr;
  const TFontHandle oldHandle = defaultFont->FontHandle;
  // A forced count of 7 and the file record's 99 show that SetDefaultStyle sets the count to 1 and
  // copies neither.
  defaultRec->RefCount = 7;

  TcxSSCellStyleRec fileDefault;
  fileDefault.FontPtr = f.Cache.AddFont(u"Calibri", FontStyleBit(fsBold), 0, 11, 3);
  fileDefault.FormatIndex = 14;
  fileDefault.HorzAlign = haRIGHT;
  fileDefault.BrushBkColor = kAutomaticColor;
  fileDefault.RefCount = 99;
  f.Cache.SetDefaultStyle(fileDefault);

  EXPECT_EQ(f.Cache.DefaultStyleRec(), defaultRec);
  // The font record is rewritten in place with a fresh handle, distinct from both the old handle
  // and the Calibri font's own. The extents are copied from the Calibri font.
  EXPECT_EQ(defaultRec->FontPtr, defaultFont);
  EXPECT_EQ(defaultFont->Name, u"Calibri");
  EXPECT_EQ(defaultFont->Size, 11);
  EXPECT_EQ(defaultFont->FontColor, 3);
  EXPECT_EQ(defaultFont->Extents, fileDefault.FontPtr->Extents);
  EXPECT_NE(defaultFont->FontHandle, oldHandle);
  EXPECT_NE(defaultFont->FontHandle, fileDefault.FontPtr->FontHandle);
  EXPECT_EQ(f.Measurer.Created.back().Name, u"Calibri");
  // The old handle has been deleted, so live screen fonts still equal the font count.
  EXPECT_EQ(f.Measurer.LiveFontCount(), f.Cache.Fonts().size());
  EXPECT_EQ(defaultRec->FormatIndex, 14);
  EXPECT_EQ(defaultRec->HorzAlign, haRIGHT);
  EXPECT_EQ(defaultRec->RefCount, 1);
  EXPECT_EQ(f.Cache.DefaultStyle().StyleInfo.FormatIndex, 14);
  EXPECT_EQ(f.Cache.DefaultStyle().Font().Name(), u"Calibri");

  // Cells without a style of their own show the new default at once.
  auto style = f.Style(4, 4);
  EXPECT_EQ(style->StylePtr(), defaultRec);
  EXPECT_EQ(style->HorzTextAlign(), haRIGHT);
  // Equal fonts are still shared: the first of them in the list wins.
  EXPECT_EQ(f.Cache.AddFont(u"Calibri", FontStyleBit(fsBold), 0, 11, 3), defaultFont);
}

} // namespace
} // namespace tabulora
