/*
 * Implements the editable views of one cell's formatting. A TcxSSCellStyle copies the cell's style
 * record, or the cache's default record, into StyleInfo. Its lazily made font, brush and border
 * objects edit that copy, and each change is reported to the style cache through Changed or
 * NotifyChanged. The destructor writes the style pointer back into the cell when it differs from
 * the cell's. Format numbers are translated between compact positions and stored format indexes.
 */
#include "styles/cell_style.h"

#include "model/cell_record.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "styles/excel_palette.h"
#include "styles/style_cache.h"

#include <limits>

namespace tabulora {

namespace {

// Format indexes 37..65 sit at the compact positions 23..51; 164 and 165 (the
// two custom formats) at 36 and 37.
constexpr std::int32_t kFormatShift = 14;
// Positions 0..22 equal their format indexes; above that, up to 51, the index is the position plus
// kFormatShift.
constexpr std::int32_t kLastPlainFormat = 22;
constexpr std::int32_t kLastFormatPosition = 51;

// Out-of-range positions give General (0). Position 30 gives 44; positions 36 and 37 would give 50
// and 51, which are replaced by the custom formats 164 and 165.
std::int32_t FormatPositionToIndex(std::int32_t position) {
  if (position > kLastFormatPosition || position < 0) return 0;
  if (position <= kLastPlainFormat) return position;
  const std::int32_t index = position + kFormatShift;
  if (index == 50) return 164;
  if (index == 51) return 165;
  return index;
}

// Index 44 gives back position 30 and 164 gives 36; an index from 23 to 36 has no position.
std::int32_t FormatIndexToPosition(std::int32_t index) {
  if (index <= kLastPlainFormat) return index;
  if (index == 164) return 36;
  if (index == 165) return 37;
  if (index >= kLastPlainFormat + 1 + kFormatShift && index <= kLastFormatPosition + kFormatShift) {
    return index - kFormatShift;
  }
  return 0;  // an index without a position (no such built-in format) reads as General
}

} // namespace

// ---- TcxSSStyle ------------------------------------------------------------

void TcxSSStyle::Changed() {
  // While updates are locked nothing is reported; otherwise the object's own handler runs before
  // the cell style hears of the change.
  if (FLockUpdate > 0) return;
  if (FOnChange) FOnChange(*this);
  FOwner.NotifyChanged(this, FInfoType);
}

// ---- TcxSSFont -------------------------------------------------------------

const TcxSSFontRec& TcxSSFont::FontRec() const {
  const TcxSSFontRec* font = Owner().StyleInfo.FontPtr;
  // A cell without its own font record uses the font of the cache's default style.
  return font != nullptr ? *font : *Owner().Parent().DefaultStyleRec()->FontPtr;
}

// Each setter passes the other four attributes unchanged, so one call changes one attribute.
void TcxSSFont::SetName(const std::u16string& AValue) {
  AssignInfo(AValue, Size(), Style(), Charset(), FontColor());
}
void TcxSSFont::SetSize(std::int8_t AValue) {
  AssignInfo(Name(), AValue, Style(), Charset(), FontColor());
}
void TcxSSFont::SetStyle(TFontStyles AValue) {
  AssignInfo(Name(), Size(), AValue, Charset(), FontColor());
}
void TcxSSFont::SetCharset(std::uint8_t AValue) {
  AssignInfo(Name(), Size(), Style(), AValue, FontColor());
}
void TcxSSFont::SetFontColor(TcxSSColor AValue) {
  AssignInfo(Name(), Size(), Style(), Charset(), AValue);
}

void TcxSSFont::AssignInfo(const std::u16string& AName, std::int8_t ASize, TFontStyles AStyle,
                           std::uint8_t ACharset, TcxSSColor AColor) {
  TcxSSCellStyle& owner = Owner();
  if (owner.ReadOnly()) return;
  // Read before FontPtr moves, so the old and new heights can be compared below.
  const TTextExtent oldExtents = FontRec().Extents;
  // The cache supplies the font record; the color is clamped first.
  TcxSSFontRec* font =
      owner.Parent().AddFont(AName, AStyle, ACharset, ASize, ClampStyleColor(AColor));
  owner.StyleInfo.FontPtr = font;
  // Row heights follow the new text height before Changed reports the edit.
  owner.FontExtentsChanged(oldExtents, font->Extents);
  Changed();
}

void TcxSSFont::AssignTo(TFontAttributes& AFont) const {
  AFont = TcxSSStyleCache::FontAttributes(FontRec());
}

// ---- TcxSSBrush ------------------------------------------------------------

TcxSSFillStyle TcxSSBrush::Style() const { return Owner().StyleInfo.BrushStyle; }
TcxSSColor TcxSSBrush::BackgroundColor() const { return Owner().StyleInfo.BrushBkColor; }
TcxSSColor TcxSSBrush::ForegroundColor() const { return Owner().StyleInfo.BrushFgColor; }

void TcxSSBrush::SetStyle(TcxSSFillStyle AValue) {
  AssignInfo(AValue, BackgroundColor(), ForegroundColor());
}
void TcxSSBrush::SetBackgroundColor(TcxSSColor AValue) {
  AssignInfo(Style(), AValue, ForegroundColor());
}
void TcxSSBrush::SetForegroundColor(TcxSSColor AValue) {
  AssignInfo(Style(), BackgroundColor(), AValue);
}

void TcxSSBrush::AssignInfo(TcxSSFillStyle AStyle, TcxSSColor ABackgroundColor,
                            TcxSSColor AForegroundColor) {
  TcxSSCellStyle& owner = Owner();
  if (owner.ReadOnly()) return;
  owner.StyleInfo.BrushStyle = AStyle;
  owner.StyleInfo.BrushBkColor = ClampStyleColor(ABackgroundColor);
  // Unlike the edge setters there is no equality check, so an unchanged brush still reports a
  // change.
  owner.StyleInfo.BrushFgColor = ClampStyleColor(AForegroundColor);
  Changed();
}

// ---- TcxSSEdgeStyle --------------------------------------------------------

const TcxSSEdgeStyleRec& TcxSSEdgeStyle::StoredRec() const {
  // The record as stored, without the merge and fill rules that Style applies.
  return Owner().StyleInfo.Borders[FKind];
}

TcxSSEdgeLineStyle TcxSSEdgeStyle::Style() const {
  const TcxSSCellStyle& owner = Owner();
  TcxSSEdgeLineStyle result = StoredRec().Style;
  // Inside a merged area only the outline of the area is drawn.
  TRect area;
  if (owner.IsMerge() && owner.Owner() != nullptr &&
      owner.Owner()->CheckInMergeRange(owner.Col(), owner.Row(), area)) {
    bool interior = false;
    switch (FKind) {
      // For a cell in column 3 of an area spanning columns 2..5, both the left and right edges are
      // interior and read lsNone.
      case eLeft: interior = owner.Col() != area.Left; break;
      case eTop: interior = owner.Row() != area.Top; break;
      case eRight: interior = owner.Col() != area.Right; break;
      case eBottom: interior = owner.Row() != area.Bottom; break;
    }
    if (interior) result = lsNone;
  }
  // An explicit style wins; only lsDefault goes on to the fill test.
  if (result != lsDefault) return result;
  // A filled cell hides the grid lines around it.
  const TcxSSCellStyleRec& info = owner.StyleInfo;
  // The default style always shows grid lines. Another cell hides them when its fill is not solid
  // or is solid in a palette color, while a solid fill in a color beyond the palette keeps them.
  if (!owner.IsDefaultStyle() &&
      (info.BrushStyle != fsSolid || info.BrushBkColor < kPaletteColorCount)) {
    return lsNone;
  }
  return lsDefault;
}

TcxSSColor TcxSSEdgeStyle::Color() const {
  return Style() != lsDefault ? StoredRec().Color : kAutomaticColor;
}

// Both setters take the other half as Style and Color report it, after the merge and fill rules,
// not from the stored record.
void TcxSSEdgeStyle::SetStyle(TcxSSEdgeLineStyle AValue) { AssignInfo(AValue, Color()); }
void TcxSSEdgeStyle::SetColor(TcxSSColor AValue) { AssignInfo(Style(), AValue); }

void TcxSSEdgeStyle::AssignRec(const TcxSSEdgeStyleRec& ARec) {
  if (Owner().ReadOnly() || StoredRec() == ARec) return;
  Owner().StyleInfo.Borders[FKind] = ARec;
  Changed();
}

void TcxSSEdgeStyle::AssignInfo(TcxSSEdgeLineStyle AStyle, TcxSSColor AColor) {
  AssignRec(TcxSSEdgeStyleRec{AStyle, ClampStyleColor(AColor)});
}

// ---- TcxSSBorderStyle ------------------------------------------------------

TcxSSBorderStyle::TcxSSBorderStyle(TcxSSCellStyle& AOwner)
    : TcxSSBorderStyle(AOwner, esOwnEdges) {}

TcxSSBorderStyle::TcxSSBorderStyle(TcxSSCellStyle& AOwner, TEdgeSharing ASharing) {
  // Without own edges, right reuses left and bottom reuses top, so two edge objects serve four
  // sides.
  const std::array<TcxSSEdgeBorder, 4> own = ASharing == esOwnEdges
      ? std::array<TcxSSEdgeBorder, 4>{eLeft, eTop, eRight, eBottom}
      : std::array<TcxSSEdgeBorder, 4>{eLeft, eTop, eLeft, eTop};
  for (TcxSSEdgeBorder kind : {eLeft, eTop, eRight, eBottom}) {
    if (own[kind] == kind) {
      FEdges[kind] = std::make_unique<TcxSSEdgeStyle>(AOwner, kind);
      FEdgeRefs[kind] = FEdges[kind].get();
    }
  }
  // Each side points at the object of the side it follows: in shared mode eRight goes to the left
  // edge.
  for (TcxSSEdgeBorder kind : {eLeft, eTop, eRight, eBottom}) FEdgeRefs[kind] = FEdgeRefs[own[kind]];
}

void TcxSSDefaultBorders::Assign(const TcxSSDefaultBorders& ASource) {
  // Copies the stored records, so the source's merge and fill rules are not baked in.
  VerticalBorders().AssignRec(ASource.VerticalBorders().StoredRec());
  HorizontalBorders().AssignRec(ASource.HorizontalBorders().StoredRec());
}

// ---- TcxSSCellStyle --------------------------------------------------------

TcxSSCellStyle::TcxSSCellStyle(TcxSSStyleCache& AParent, IcxSSStyleStorage* AOwner,
                               std::int32_t ACol, std::int32_t ARow)
    : FParent(AParent), FOwner(AOwner), FCol(ACol), FRow(ARow) {
  TcxSSCellStyleRec* defaultRec = AParent.DefaultStyleRec();
  FStylePtr = defaultRec;
  if (AOwner != nullptr && !(ACol == -1 && ARow == -1)) {
    TcxSSCellRec cell;
    AOwner->GetCellRec(ACol, ARow, cell);
    if (cell.StylePtr != nullptr) FStylePtr = cell.StylePtr;
  }
  // StyleInfo is the working copy that the edits below change.
  StyleInfo = *FStylePtr;
  // This reference is never given back; entry 0 is never freed. Its count
  // only grows over a session, so it stops at the largest value.
  if (FStylePtr == defaultRec && AOwner != nullptr &&
      defaultRec->RefCount < std::numeric_limits<std::int32_t>::max()) {
    ++defaultRec->RefCount;
  }
}

TcxSSCellStyle::~TcxSSCellStyle() {
  // The sub-objects go first: they refer to this object.
  FFont.reset();
  FBrush.reset();
  FBorderStyle.reset();
  if (FOwner == nullptr) return;
  try {
    TcxSSCellRec cell;
    FOwner->GetCellRec(FCol, FRow, cell);
    // Only a changed pointer is written. GetStyledCellRec fetches the cell for the write, and then
    // the cell takes this style's record.
    if (cell.StylePtr != FStylePtr) {
      FOwner->GetStyledCellRec(FCol, FRow, cell);
      cell.StylePtr = FStylePtr;
      FOwner->SetCellRec(FCol, FRow, cell);
    }
  } catch (const EdxException& e) {
    // A destructor cannot pass the failure on; the user still hears of it.
    ReportMessage(TMessageKind::mkError, e.Message());
  }
}

TcxSSBorderStyle& TcxSSCellStyle::Borders() {
  // Made on first use through the virtual CreateBorders, so the default style gets its own border
  // class.
  if (!FBorderStyle) FBorderStyle = CreateBorders();
  return *FBorderStyle;
}

std::unique_ptr<TcxSSBorderStyle> TcxSSCellStyle::CreateBorders() {
  return std::make_unique<TcxSSBorderStyle>(*this);
}

TcxSSBrush& TcxSSCellStyle::Brush() {
  if (!FBrush) FBrush = std::make_unique<TcxSSBrush>(*this);
  return *FBrush;
}

TcxSSFont& TcxSSCellStyle::Font() {
  if (!FFont) FFont = std::make_unique<TcxSSFont>(*this);
  return *FFont;
}

// Format reports the compact position and SetFormat takes one; SetFormatIndex works on the stored
// index.
std::int32_t TcxSSCellStyle::Format() const { return FormatIndexToPosition(StyleInfo.FormatIndex); }

void TcxSSCellStyle::SetFormat(std::int32_t AValue) { SetFormatIndex(FormatPositionToIndex(AValue)); }

void TcxSSCellStyle::SetFormatIndex(std::int32_t AIndex) {
  if (ReadOnly() || StyleInfo.FormatIndex == AIndex) return;
  StyleInfo.FormatIndex = static_cast<TxlsDataFormat>(AIndex);
  NotifyChanged(nullptr, siFormat);
}

void TcxSSCellStyle::SetHorzTextAlign(TcxHorzTextAlign AValue) {
  if (ReadOnly() || StyleInfo.HorzAlign == AValue) return;
  StyleInfo.HorzAlign = AValue;
  NotifyChanged(nullptr, siAlign);
}

void TcxSSCellStyle::SetVertTextAlign(TcxVertTextAlign AValue) {
  if (ReadOnly() || StyleInfo.VertAlign == AValue) return;
  StyleInfo.VertAlign = AValue;
  NotifyChanged(nullptr, siAlign);
}

void TcxSSCellStyle::SetWordBreak(bool AValue) {
  if (ReadOnly() || StyleInfo.WordBreak == AValue) return;
  StyleInfo.WordBreak = AValue;
  NotifyChanged(nullptr, siAlign);
}

void TcxSSCellStyle::SetStateBit(TcxSSCellState AState, bool AValue) {
  if (AValue) {
    // Only changes the bit; the callers report the change.
    StyleInfo.CellState |= CellStateBit(AState);
  } else {
    StyleInfo.CellState &= static_cast<TcxSSCellStates>(~CellStateBit(AState));
  }
}

// Locking and read-only report siReadOnly even when the bit did not change, and are not stopped by
// ReadOnly, so a read-only cell can be made writable again.
void TcxSSCellStyle::SetLocked(bool AValue) {
  SetStateBit(cLocked, AValue);
  NotifyChanged(nullptr, siReadOnly);
}

void TcxSSCellStyle::SetReadOnly(bool AValue) {
  SetStateBit(cReadOnly, AValue);
  NotifyChanged(nullptr, siReadOnly);
}

void TcxSSCellStyle::SetMerge(bool AValue) {
  if (IsMerge() == AValue) return;
  SetStateBit(cMerge, AValue);
  NotifyChanged(nullptr, siMerge);
}

// Goes to the cache directly, bypassing FLockCount and the OnChangeStyle handler.
void TcxSSCellStyle::SetState(TcxSSCellStates AValue) {
  if (StyleInfo.CellState == AValue) return;
  StyleInfo.CellState = AValue;
  FParent.StyleChanged(*this, siReadOnly);
}

bool TcxSSCellStyle::ReadOnly() const {
  // The cell's own flag comes first. Apart from it the default style is writable, and other cells
  // follow the workbook's and the sheet's read-only state.
  if (HasCellState(StyleInfo.CellState, cReadOnly)) return true;
  if (IsDefaultStyle()) return false;
  return FParent.Owner().IsReadOnly() || (FOwner != nullptr && FOwner->IsSheetReadOnly());
}

bool TcxSSCellStyle::IsMain() const {
  if (!IsMerge()) return true;
  TRect area{FCol, FRow, FCol, FRow};
  // A merged cell outside any merge area found in storage counts as main; inside one, only the
  // top-left cell does.
  if (FOwner == nullptr || !FOwner->CheckInMergeRange(FCol, FRow, area)) return true;
  return area.Left == FCol && area.Top == FRow;
}

void TcxSSCellStyle::NotifyChanged(TcxSSStyle* AObject, TcxSSStyleInfoType AType) {
  if (FLockCount > 0) return;
  if (FOnChangeStyle) FOnChangeStyle(*this, AType);
  const TcxSSEdgeStyle* edge = AType == siBorder ? dynamic_cast<TcxSSEdgeStyle*>(AObject) : nullptr;
  FParent.StyleChanged(*this, AType, edge);
}

void TcxSSCellStyle::FontExtentsChanged(const TTextExtent& AOldExtents,
                                        const TTextExtent& ANewExtents) {
  // Nothing happens while the workbook loads, or for a style without a cell.
  if (FParent.Owner().IsLoading() || AOldExtents == ANewExtents) return;
  if (FOwner == nullptr || FCol < 0 || FRow < 0) return;
  // Only height changes between positive values reach the row: 15 to 20 does, 0 to 20 does not.
  if (AOldExtents.Height != ANewExtents.Height && AOldExtents.Height > 0 && ANewExtents.Height > 0) {
    FOwner->RowFontHeightChanged(FRow, AOldExtents.Height, ANewExtents.Height);
  }
}

void TcxSSCellStyle::AssignStyleRec(const TcxSSCellStyleRec& ARec, bool AAllBorders) {
  // Sub-object edits happen inside BeginUpdate/EndUpdate; one siAll notification after EndUpdate
  // reports them all.
  BeginUpdate();
  try {
    Brush().AssignInfo(ARec.BrushStyle, ARec.BrushBkColor, ARec.BrushFgColor);
    // A record without a font keeps the cell's current font.
    if (const TcxSSFontRec* font = ARec.FontPtr) {
      Font().AssignInfo(font->Name, font->Size, font->Style, font->Charset, font->FontColor);
    }
    for (TcxSSEdgeBorder kind : {eLeft, eTop, eRight, eBottom}) {
      // Unless AAllBorders is set, default edges of the source leave the cell's own edges in
      // place.
      if (AAllBorders || ARec.Borders[kind].Style != lsDefault) {
        Borders().Edges(kind).AssignRec(ARec.Borders[kind]);
      }
    }
    StyleInfo.FormatIndex = ARec.FormatIndex;
    StyleInfo.HorzAlign = ARec.HorzAlign;
    StyleInfo.VertAlign = ARec.VertAlign;
    StyleInfo.WordBreak = ARec.WordBreak;
    // Merged areas are the sheet's business: the cell keeps its own merge flag.
    const TcxSSCellStates mergeBit = CellStateBit(cMerge);
    // If the source has merge set and the cell does not, the cell takes every other bit from the
    // source and leaves merge clear.
    StyleInfo.CellState = static_cast<TcxSSCellStates>((ARec.CellState & ~mergeBit) |
                                                       (StyleInfo.CellState & mergeBit));
  } catch (...) {
    // EndUpdate runs on failure too, but no change is reported.
    EndUpdate();
    throw;
  }
  EndUpdate();
  NotifyChanged(nullptr, siAll);
}

void TcxSSCellStyle::Assign(TcxSSCellStyle& ASource) {
  if (&ASource == this || ReadOnly()) return;
  SetHorzTextAlign(ASource.HorzTextAlign());
  SetVertTextAlign(ASource.VertTextAlign());
  SetFormatIndex(ASource.StyleInfo.FormatIndex);
  SetWordBreak(ASource.WordBreak());
  for (TcxSSEdgeBorder kind : {eLeft, eTop, eRight, eBottom}) {
    Borders().Edges(kind).AssignRec(ASource.StyleInfo.Borders[kind]);
  }
  // Read through Font, so a source without its own font passes on the default font.
  const TcxSSFontRec& font = ASource.Font().FontRec();
  Font().AssignInfo(font.Name, font.Size, font.Style, font.Charset, font.FontColor);
  Brush().AssignInfo(ASource.StyleInfo.BrushStyle, ASource.StyleInfo.BrushBkColor,
                     ASource.StyleInfo.BrushFgColor);
  // Only the read-only bit is copied; locked and merge stay as they are.
  SetReadOnly(HasCellState(ASource.StyleInfo.CellState, cReadOnly));
  // Border propagation may have changed the source cell meanwhile.
  ASource.RefreshFromCell();
}

void TcxSSCellStyle::RefreshFromCell() {
  // Rereads the cell's pointer and discards any edits in StyleInfo.
  if (FOwner != nullptr && !(FCol == -1 && FRow == -1)) {
    TcxSSCellRec cell;
    FOwner->GetCellRec(FCol, FRow, cell);
    if (cell.StylePtr != nullptr) FStylePtr = cell.StylePtr;
  }
  StyleInfo = *FStylePtr;
}

void TcxSSCellStyle::SetStylePtr(TcxSSCellStyleRec* ARec) {
  FStylePtr = ARec;
  StyleInfo = *ARec;
}

// ---- TcxSSDefaultStyle -----------------------------------------------------

TcxSSDefaultBorders& TcxSSDefaultStyle::Borders() {
  // The cast holds because CreateBorders below makes TcxSSDefaultBorders for this class.
  return static_cast<TcxSSDefaultBorders&>(TcxSSCellStyle::Borders());
}

std::unique_ptr<TcxSSBorderStyle> TcxSSDefaultStyle::CreateBorders() {
  return std::make_unique<TcxSSDefaultBorders>(*this);
}

} // namespace tabulora
