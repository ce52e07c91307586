#pragma once
// The two narrow views of the workbook model that the styles need. The style
// cache and the cell style objects live below the model; the book implements
// IcxSSStyleCacheOwner and each sheet's cell storage implements
// IcxSSStyleStorage, so the styles never see the model's classes.

#include "platform/geometry.h"
#include "platform/text_measurer.h"
#include "styles/excel_palette.h"
#include "styles/style_types.h"

#include <cstdint>
#include <string>

namespace tabulora {

struct TcxSSCellRec;

// The font of the book's window control, from which a new style cache makes
// the font of its default record.
struct TcxSSControlFont {
  std::u16string Name = u"Arial";
  TFontStyles Style = 0;
  std::uint8_t Charset = 1;
  std::int8_t Size = 10;  // points
  TColorRef Color = kBlackColor;  // kSystemWindowColor or an RGB value
};

// What the style cache needs of the book that owns it.
class IcxSSStyleCacheOwner {
public:
  virtual ~IcxSSStyleCacheOwner() = default;

  // The font of the book control; read once, when the cache is created.
  virtual TcxSSControlFont ControlFont() const = 0;
  // The book's palette, against which platform colours become colour indexes.
  virtual const TcxExcelPalette& Palette() const = 0;
  // Sets the book's modified flag; called for every change of a cell's style.
  virtual void MarkModified() = 0;
  // True while a file is being read into the book (IsDataLoading); font
  // changes do not adjust row heights then.
  virtual bool IsLoading() const = 0;
  // The book-level read-only switch: no cell style but the default one may change.
  virtual bool IsReadOnly() const = 0;
  // The default record (entry 0 of the cache) was changed in place through the
  // default style object; the listener turns this into the book's event.
  virtual void DefaultStyleChanged(const TcxSSCellStyleRec& oldStyle,
                                   const TcxSSCellStyleRec& newStyle) = 0;
};

// What a cell style object needs of the cell storage of its sheet.
class IcxSSStyleStorage {
public:
  virtual ~IcxSSStyleStorage() = default;

  // Reading and storing a cell record, exactly as the storage itself does:
  // a position without a record reads as the default record (whose style is
  // entry 0 of the cache); storing records the change for undo and raises the
  // cell-changed event. A cell style changes only the record's StylePtr and
  // neither adds nor releases references by storing it.
  virtual void GetCellRec(std::int32_t ACol, std::int32_t ARow, TcxSSCellRec& ARec) const = 0;
  virtual void SetCellRec(std::int32_t ACol, std::int32_t ARow, const TcxSSCellRec& ARec) = 0;
  // The record a changed style is stored with. A storage in which a position
  // can read as another cell (a merged area's top-left cell) gives the
  // position's own record instead, so that the other cell's text and formula
  // are not copied into it.
  virtual void GetStyledCellRec(std::int32_t ACol, std::int32_t ARow, TcxSSCellRec& ARec) const {
    GetCellRec(ACol, ARow, ARec);
  }

  // The read-only switch of the storage's sheet.
  virtual bool IsSheetReadOnly() const = 0;

  // The merged area holding the cell, inclusive, and true; false when the
  // cell is not merged.
  virtual bool CheckInMergeRange(std::int32_t ACol, std::int32_t ARow,
                                 TRect& AMergeRange) const = 0;

  // The text height of the font of a cell in ARow changed from AOldHeight to
  // ANewHeight pixels (both positive); the row header lets an automatic row
  // height follow.
  virtual void RowFontHeightChanged(std::int32_t ARow, int AOldHeight, int ANewHeight) = 0;
};

// The style operation of the loading interfaces: a file reader hands each
// cell its cell format through this. Cell style objects implement it.
class IcxSpreadSheetCellStyle {
public:
  virtual ~IcxSpreadSheetCellStyle() = default;
  // Copies brush, font, the edges that have a line (every edge when
  // AAllBorders), format index, alignments, word break and the cell state
  // without the merge flag, as one change.
  virtual void AssignStyleRec(const TcxSSCellStyleRec& ARec, bool AAllBorders) = 0;
};

} // namespace tabulora
