#pragma once
// The short-lived style objects of one cell. A TcxSSCellStyle holds a working
// copy (StyleInfo) of the shared record its cell uses; every change made
// through it or through its font, brush and edge objects is handed to the
// style cache, which finds or adds the matching record and re-points the cell.

#include "platform/text_measurer.h"
#include "styles/style_model_links.h"
#include "styles/style_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tabulora {

class TcxSSCellStyle;
class TcxSSStyleCache;

// Base of the font, brush and edge objects of a cell style.
class TcxSSStyle {
public:
  using TNotifyEvent = std::function<void(TcxSSStyle& ASender)>;

  TcxSSStyle(TcxSSCellStyle& AOwner, TcxSSStyleInfoType AInfoType)
      : FInfoType(AInfoType), FOwner(AOwner) {}
  virtual ~TcxSSStyle() = default;
  TcxSSStyle(const TcxSSStyle&) = delete;
  TcxSSStyle& operator=(const TcxSSStyle&) = delete;

  TcxSSCellStyle& Owner() const { return FOwner; }
  TcxSSStyleInfoType InfoType() const { return FInfoType; }
  // While updates are locked, changes are stored but not reported.
  void BeginUpdate() { ++FLockUpdate; }
  void EndUpdate() { --FLockUpdate; }
  void SetOnChange(TNotifyEvent AHandler) { FOnChange = std::move(AHandler); }

protected:
  // Fires OnChange and tells the owning cell style what kind of information changed.
  virtual void Changed();

private:
  TcxSSStyleInfoType FInfoType;
  std::int32_t FLockUpdate = 0;
  TNotifyEvent FOnChange;
  TcxSSCellStyle& FOwner;
};

class TcxSSFont : public TcxSSStyle {
public:
  explicit TcxSSFont(TcxSSCellStyle& AOwner) : TcxSSStyle(AOwner, siFont) {}

  const std::u16string& Name() const { return FontRec().Name; }
  void SetName(const std::u16string& AValue);
  std::int8_t Size() const { return FontRec().Size; }
  void SetSize(std::int8_t AValue);
  TFontStyles Style() const { return FontRec().Style; }
  void SetStyle(TFontStyles AValue);
  std::uint8_t Charset() const { return FontRec().Charset; }
  void SetCharset(std::uint8_t AValue);
  TcxSSColor FontColor() const { return FontRec().FontColor; }
  void SetFontColor(TcxSSColor AValue);

  // Points the style at the cache's font with these attributes (the colour
  // clamped); nothing on a read-only style.
  virtual void AssignInfo(const std::u16string& AName, std::int8_t ASize, TFontStyles AStyle,
                          std::uint8_t ACharset, TcxSSColor AColor);
  // The attributes of the screen font for this font.
  virtual void AssignTo(TFontAttributes& AFont) const;

  const TcxSSFontRec& FontRec() const;
  TFontHandle Handle() const { return FontRec().FontHandle; }
  const TTextExtent& Extents() const { return FontRec().Extents; }
};

class TcxSSBrush : public TcxSSStyle {
public:
  explicit TcxSSBrush(TcxSSCellStyle& AOwner) : TcxSSStyle(AOwner, siBrush) {}

  TcxSSFillStyle Style() const;
  void SetStyle(TcxSSFillStyle AValue);
  TcxSSColor BackgroundColor() const;
  void SetBackgroundColor(TcxSSColor AValue);
  TcxSSColor ForegroundColor() const;
  void SetForegroundColor(TcxSSColor AValue);

  // Stores fill style and both colours (clamped); nothing on a read-only style.
  virtual void AssignInfo(TcxSSFillStyle AStyle, TcxSSColor ABackgroundColor,
                          TcxSSColor AForegroundColor);
};

// One edge of a cell. Style and Color report what is drawn: the interior
// edges of a merged area are lsNone, and a filled cell hides its grid lines.
class TcxSSEdgeStyle : public TcxSSStyle {
public:
  TcxSSEdgeStyle(TcxSSCellStyle& AOwner, TcxSSEdgeBorder AKind)
      : TcxSSStyle(AOwner, siBorder), FKind(AKind) {}

  TcxSSEdgeBorder Kind() const { return FKind; }
  TcxSSEdgeLineStyle Style() const;
  // Keeps the effective colour.
  void SetStyle(TcxSSEdgeLineStyle AValue);
  TcxSSColor Color() const;
  // Keeps the effective line style.
  void SetColor(TcxSSColor AValue);
  // The edge as stored in the cell's working copy.
  const TcxSSEdgeStyleRec& StoredRec() const;

  virtual void AssignRec(const TcxSSEdgeStyleRec& ARec);
  // Stores line style and colour (clamped); nothing on a read-only style or
  // when both equal the stored ones.
  virtual void AssignInfo(TcxSSEdgeLineStyle AStyle, TcxSSColor AColor);

private:
  TcxSSEdgeBorder FKind;
};

class TcxSSBorderStyle {
public:
  explicit TcxSSBorderStyle(TcxSSCellStyle& AOwner);
  virtual ~TcxSSBorderStyle() = default;
  TcxSSBorderStyle(const TcxSSBorderStyle&) = delete;
  TcxSSBorderStyle& operator=(const TcxSSBorderStyle&) = delete;

  TcxSSEdgeStyle& Edges(TcxSSEdgeBorder AKind) const { return *FEdgeRefs[AKind]; }
  TcxSSEdgeStyle& Left() const { return Edges(eLeft); }
  TcxSSEdgeStyle& Top() const { return Edges(eTop); }
  TcxSSEdgeStyle& Right() const { return Edges(eRight); }
  TcxSSEdgeStyle& Bottom() const { return Edges(eBottom); }

protected:
  // The default style's borders have only a left and a top edge object, which
  // also serve as its right and bottom edges.
  enum TEdgeSharing { esOwnEdges, esShareOpposite };
  TcxSSBorderStyle(TcxSSCellStyle& AOwner, TEdgeSharing ASharing);

private:
  std::array<std::unique_ptr<TcxSSEdgeStyle>, 4> FEdges;
  std::array<TcxSSEdgeStyle*, 4> FEdgeRefs{};
};

class TcxSSDefaultBorders : public TcxSSBorderStyle {
public:
  explicit TcxSSDefaultBorders(TcxSSCellStyle& AOwner)
      : TcxSSBorderStyle(AOwner, esShareOpposite) {}

  TcxSSEdgeStyle& HorizontalBorders() const { return Top(); }
  TcxSSEdgeStyle& VerticalBorders() const { return Left(); }
  // Copies vertical to vertical and horizontal to horizontal.
  void Assign(const TcxSSDefaultBorders& ASource);
};

class TcxSSCellStyle : public IcxSpreadSheetCellStyle {
public:
  using TChangeStyleEvent = std::function<void(TcxSSCellStyle& ASender, TcxSSStyleInfoType AStyleType)>;

  // The style of the cell (ACol, ARow) of ADataStorage; with no storage, or
  // column and row -1, the style of the default record.
  TcxSSCellStyle(TcxSSStyleCache& AParent, IcxSSStyleStorage* AOwner, std::int32_t ACol,
                 std::int32_t ARow);
  // Makes sure the cell record points at the record this style ended with.
  virtual ~TcxSSCellStyle();
  TcxSSCellStyle(const TcxSSCellStyle&) = delete;
  TcxSSCellStyle& operator=(const TcxSSCellStyle&) = delete;

  // The working copy of the cell's record. Code that writes it directly (the
  // clipboard) calls NotifyChanged afterwards.
  TcxSSCellStyleRec StyleInfo;

  TcxSSStyleCache& Parent() const { return FParent; }
  IcxSSStyleStorage* Owner() const { return FOwner; }
  std::int32_t Col() const { return FCol; }
  std::int32_t Row() const { return FRow; }
  // The shared record the cell uses.
  TcxSSCellStyleRec* StylePtr() const { return FStylePtr; }

  virtual TcxSSBorderStyle& Borders();
  TcxSSBrush& Brush();
  TcxSSFont& Font();

  // Format as a compact position: 0..22 are the format indexes 0..22, 23..35
  // the indexes 37..49, 36 and 37 the custom indexes 164 and 165.
  std::int32_t Format() const;
  void SetFormat(std::int32_t AValue);
  TcxHorzTextAlign HorzTextAlign() const { return StyleInfo.HorzAlign; }
  void SetHorzTextAlign(TcxHorzTextAlign AValue);
  TcxVertTextAlign VertTextAlign() const { return StyleInfo.VertAlign; }
  void SetVertTextAlign(TcxVertTextAlign AValue);
  bool WordBreak() const { return StyleInfo.WordBreak; }
  void SetWordBreak(bool AValue);
  bool Locked() const { return HasCellState(StyleInfo.CellState, cLocked); }
  void SetLocked(bool AValue);
  // The read-only rule: the cell's own read-only flag, or (for any style but
  // the default one) a read-only book or sheet.
  bool ReadOnly() const;
  // Sets or clears the cell's own read-only flag.
  void SetReadOnly(bool AValue);
  bool IsMerge() const { return HasCellState(StyleInfo.CellState, cMerge); }
  void SetMerge(bool AValue);
  // Not merged, or the top-left cell of its merged area.
  bool IsMain() const;
  TcxSSCellStates State() const { return StyleInfo.CellState; }
  // Stores the whole state at once and hands it to the cache without the event.
  void SetState(TcxSSCellStates AValue);
  virtual bool IsDefaultStyle() const { return false; }

  void SetOnChangeStyle(TChangeStyleEvent AHandler) { FOnChangeStyle = std::move(AHandler); }
  // While locked, changes collect in StyleInfo and are not handed to the cache.
  void BeginUpdate() { ++FLockCount; }
  void EndUpdate() { --FLockCount; }

  // Hands a change of StyleInfo to the cache (AObject: the font, brush or
  // edge object that changed, or null for the cell style itself).
  virtual void NotifyChanged(TcxSSStyle* AObject, TcxSSStyleInfoType AType);
  // Tells the row header when the text height of the cell's font changed.
  virtual void FontExtentsChanged(const TTextExtent& AOldExtents, const TTextExtent& ANewExtents);

  void AssignStyleRec(const TcxSSCellStyleRec& ARec, bool AAllBorders) override;
  // Copies alignments, format, word break, edges, font, brush and the
  // read-only flag of another cell style through the setters.
  virtual void Assign(TcxSSCellStyle& ASource);

  // Re-reads the record of the cell (after the cell was changed by others).
  void RefreshFromCell();

protected:
  virtual std::unique_ptr<TcxSSBorderStyle> CreateBorders();

private:
  friend class TcxSSStyleCache;
  // Called by the cache after it found or added the record for StyleInfo.
  void SetStylePtr(TcxSSCellStyleRec* ARec);
  void SetFormatIndex(std::int32_t AIndex);
  void SetStateBit(TcxSSCellState AState, bool AValue);

  TcxSSStyleCache& FParent;
  IcxSSStyleStorage* FOwner;
  std::int32_t FCol;
  std::int32_t FRow;
  TcxSSCellStyleRec* FStylePtr;
  std::unique_ptr<TcxSSFont> FFont;
  std::unique_ptr<TcxSSBrush> FBrush;
  std::unique_ptr<TcxSSBorderStyle> FBorderStyle;
  std::int32_t FLockCount = 0;
  TChangeStyleEvent FOnChangeStyle;
};

// The style object of the default record (column and row -1).
class TcxSSDefaultStyle : public TcxSSCellStyle {
public:
  explicit TcxSSDefaultStyle(TcxSSStyleCache& AParent) : TcxSSCellStyle(AParent, nullptr, -1, -1) {}

  TcxSSDefaultBorders& Borders() override;
  bool IsDefaultStyle() const override { return true; }

protected:
  std::unique_ptr<TcxSSBorderStyle> CreateBorders() override;
};

} // namespace tabulora
