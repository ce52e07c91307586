/*
 * Keeps one shared record for each distinct font and cell style, so cells point at shared records.
 * Fonts are found by content through FFontIndex and carry a measurer font handle and a measured
 * extent. Styles live in FStyles, which owns them, and in FStyleList, FStyleIndex and
 * FStylePositions; every add, remove and clear keeps these in step. Entry 0 is the default record:
 * it is never removed and changes in place. Other records are reference counted: Clone and
 * StyleChanged take references and ReleaseRef gives them back. A record whose count drops below
 * one is removed by moving the last record into its slot, and FGeneration is raised to invalidate
 * the answer IndexOf has cached.
 */
#include "styles/style_cache.h"

#include "model/cell_record.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "styles/cell_style.h"

#include <cmath>
#include <functional>
#include <string_view>

namespace tabulora {

namespace {

void HashCombine(std::size_t& seed, std::size_t value) {
  // Mixes value into seed so that the order of the combined values matters.
  seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

// Compares the name with "default", folding only ASCII capitals.
bool IsDefaultFaceName(const std::u16string& name) {
  constexpr std::u16string_view kDefault = u"default";
  if (name.size() != kDefault.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kDefault[i]) return false;
  }
  return true;
}

void ThrowInvalidCellStyle() { throw EStyleError(ResString(TResString::sInvalidCellStyle)); }

// Returns the neighbour's edge that touches the given edge; any other kind comes back unchanged.
TcxSSEdgeBorder OppositeEdge(TcxSSEdgeBorder kind) {
  switch (kind) {
    case eLeft: return eRight;
    case eTop: return eBottom;
    case eRight: return eLeft;
    case eBottom: return eTop;
  }
  return kind;
}

} // namespace

std::size_t TcxSSStyleCache::TStyleContentHash::operator()(const TcxSSCellStyleRec* ARec) const {
  // The font enters the hash by its address rather than its contents, so content-equal styles
  // depend on sharing one font record, as AddFont arranges.
  std::size_t seed = std::hash<const void*>()(ARec->FontPtr);
  HashCombine(seed, std::hash<std::uint64_t>()(
                        (std::uint64_t{ARec->FormatIndex} << 32) |
                        (std::uint64_t{ARec->HorzAlign} << 24) | (std::uint64_t{ARec->VertAlign} << 16) |
                        (std::uint64_t{ARec->WordBreak} << 9) | (std::uint64_t{ARec->ShrinkToFit} << 8) |
                        ARec->CellState));
  HashCombine(seed, std::hash<std::uint64_t>()((std::uint64_t{ARec->BrushStyle} << 32) |
                                               (std::uint64_t{ARec->BrushFgColor} << 16) |
                                               ARec->BrushBkColor));
  std::uint64_t edges = 0;
  for (const TcxSSEdgeStyleRec& edge : ARec->Borders) {
    // Each border takes 16 bits: its style from bit 11 and the low 11 bits of its colour; earlier
    // edges shift up as later ones arrive.
    edges = (edges << 16) | (std::uint64_t{edge.Style} << 11) | (edge.Color & 0x7FFu);
  }
  HashCombine(seed, std::hash<std::uint64_t>()(edges));
  return seed;
}

std::size_t TcxSSStyleCache::TFontContentHash::operator()(const TcxSSFontRec* AFont) const {
  // Hashes only fields that TFontContentEqual compares, so equal fonts always hash alike.
  std::size_t seed = std::hash<std::u16string>()(AFont->Name);
  HashCombine(seed, std::hash<std::uint64_t>()(
                        (std::uint64_t{static_cast<std::uint8_t>(AFont->Size)} << 40) |
                        (std::uint64_t{AFont->Charset} << 32) | (std::uint64_t{AFont->Style} << 16) |
                        AFont->FontColor));
  return seed;
}

bool TcxSSStyleCache::TFontContentEqual::operator()(const TcxSSFontRec* A,
                                                      const TcxSSFontRec* B) const {
  return A->Name == B->Name && A->Size == B->Size && A->Charset == B->Charset &&
         A->Style == B->Style && A->FontColor == B->FontColor;
}

// Builds entry 0 from the owner's control font, with its colour mapped to a palette index or to
// automatic. Entry 0 goes into the list and the positions but never into FStyleIndex, which is why
// FindStyle tests it separately. The default style object is created last, once entry 0 exists.
TcxSSStyleCache::TcxSSStyleCache(IcxSSStyleCacheOwner& AOwner) : FOwner(AOwner) {
  TcxSSCellStyleRec defaultRec;  // the record type's defaults are those of the default record
  const TcxSSControlFont font = AOwner.ControlFont();
  defaultRec.FontPtr =
      AddFont(font.Name, font.Style, font.Charset, font.Size,
              ColorToPaletteIndex(font.Color, AOwner.Palette(), kAutomaticColor));
  FStyles.push_back(std::make_unique<TcxSSCellStyleRec>(defaultRec));
  FStyles.front()->RefCount = 1;
  FStyleList.push_back(FStyles.front().get());
  FStylePositions.emplace(FStyles.front().get(), 0);
  FDefCellStyle = std::make_unique<TcxSSDefaultStyle>(*this);
}

TcxSSStyleCache::~TcxSSStyleCache() {
  // Destroys the default style object while the records it may refer to still exist, then deletes
  // the font handles.
  FDefCellStyle.reset();
  DeleteFontHandles();
}

void TcxSSStyleCache::DeleteFontHandles() {
  ITextMeasurer& measurer = TextMeasurer();
  for (const auto& font : FFonts) {
    if (font->FontHandle != 0) measurer.DeleteFontHandle(font->FontHandle);
    // Zeroing the handle means a later call deletes no handle twice.
    font->FontHandle = 0;
  }
}

TcxSSFontRec* TcxSSStyleCache::AddFont(const std::u16string& AName, TFontStyles AStyle,
                                       std::uint8_t ACharSet, std::int8_t ASize,
                                       TcxSSColor AColor) {
  TcxSSFontRec probe;
  probe.Name = AName;
  probe.Style = AStyle;
  probe.Charset = ACharSet;
  probe.Size = ASize;
  probe.FontColor = AColor;
  // A content match returns the existing record and creates no handle.
  if (auto found = FFontIndex.find(&probe); found != FFontIndex.end()) return *found;

  auto font = std::make_unique<TcxSSFontRec>(std::move(probe));
  ITextMeasurer& measurer = TextMeasurer();
  // A new record gets its own handle and a measured extent. FFonts owns the record until Clear, so
  // the returned pointer stays valid until then.
  font->FontHandle = CreateFontHandle(*font);
  font->Extents = measurer.TextExtent(font->FontHandle, u"Zq");
  TcxSSFontRec* result = font.get();
  FFonts.push_back(std::move(font));
  FFontList.push_back(result);
  FFontIndex.insert(result);
  return result;
}

TcxSSFontRec* TcxSSStyleCache::AddFontClone(const TcxSSFontRec* AFont) {
  // Null passes through, so a style without a font keeps none; a font record from elsewhere is
  // replaced by this cache's record with the same contents.
  if (AFont == nullptr) return nullptr;
  return AddFont(AFont->Name, AFont->Style, AFont->Charset, AFont->Size, AFont->FontColor);
}

TcxSSCellStyleRec* TcxSSStyleCache::FindStyle(const TcxSSCellStyleRec& ARec) const {
  // Entry 0 comes first, as in a scan of the list; it is the only record that
  // may share its contents with another one.
  if (FStyles.front()->SameStyle(ARec)) return FStyles.front().get();
  auto found = FStyleIndex.find(const_cast<TcxSSCellStyleRec*>(&ARec));
  return found != FStyleIndex.end() ? *found : nullptr;
}

TcxSSCellStyleRec* TcxSSStyleCache::AddStyle(const TcxSSCellStyleRec& ARec) {
  // Adds without checking for a duplicate, so callers run FindStyle first. The count of 1 is the
  // caller's reference.
  auto rec = std::make_unique<TcxSSCellStyleRec>(ARec);
  rec->RefCount = 1;
  TcxSSCellStyleRec* result = rec.get();
  // The position is recorded before push_back, so it is the new record's slot.
  FStylePositions.emplace(result, FStyles.size());
  FStyles.push_back(std::move(rec));
  FStyleList.push_back(result);
  FStyleIndex.insert(result);
  return result;
}

void TcxSSStyleCache::RemoveStyle(std::size_t AIndex) {
  // Moving the last record into the freed slot changes that record's position, which invalidates
  // the answer IndexOf has cached.
  ++FGeneration;
  TcxSSCellStyleRec* rec = FStyles[AIndex].get();
  FStyleIndex.erase(rec);
  FStylePositions.erase(rec);
  const std::size_t last = FStyles.size() - 1;
  if (AIndex != last) {
    // Removing entry 2 of 5 puts record 4 at position 2; the assignment destroys the removed
    // record, and pop_back destroys it when it was last.
    FStyles[AIndex] = std::move(FStyles[last]);
    FStyleList[AIndex] = FStyleList[last];
    FStylePositions[FStyleList[AIndex]] = AIndex;
  }
  FStyles.pop_back();
  FStyleList.pop_back();
}

TcxSSCellStyleRec* TcxSSStyleCache::Clone(const TcxSSCellStyleRec& ARec) {
  TcxSSCellStyleRec probe = ARec;
  // The font is cloned into this cache first, so the probe carries a font pointer that FindStyle
  // can match.
  probe.FontPtr = AddFontClone(ARec.FontPtr);
  // Whether a record is found or added, the caller ends up holding one reference.
  if (TcxSSCellStyleRec* found = FindStyle(probe)) {
    ++found->RefCount;
    return found;
  }
  return AddStyle(probe);
}

std::unique_ptr<TcxSSCellStyle> TcxSSStyleCache::GetCellStyle(IcxSSStyleStorage* ADataStorage,
                                                              std::int32_t ACol,
                                                              std::int32_t ARow) {
  if (ACol < 0 || ARow < 0) ThrowInvalidCellStyle();
  return std::make_unique<TcxSSCellStyle>(*this, ADataStorage, ACol, ARow);
}

void TcxSSStyleCache::ReleaseRefCount(std::int32_t AIndex) {
  // An index outside the list, such as the -1 IndexOf returns, is ignored.
  if (AIndex < 0 || AIndex >= StyleCount()) return;
  TcxSSCellStyleRec* rec = FStyles[AIndex].get();
  --rec->RefCount;
  // Entry 0 is counted down but never removed.
  if (AIndex != 0 && rec->RefCount < 1) RemoveStyle(static_cast<std::size_t>(AIndex));
}

void TcxSSStyleCache::ReleaseRef(const TcxSSCellStyleRec* ARec) { ReleaseRefCount(IndexOf(ARec)); }

std::int32_t TcxSSStyleCache::IndexOf(const TcxSSCellStyleRec* ARec) const {
  // Cells of one style tend to come together (freeing a sheet, say): the last
  // answer holds while no record has moved.
  if (ARec == FLastIndexed && FLastIndexedGeneration == FGeneration && ARec) return FLastIndex;
  auto found = FStylePositions.find(ARec);
  // A null pointer, or a record with no position here, gives -1 and leaves the cached answer as it
  // was.
  if (found == FStylePositions.end()) return -1;
  FLastIndexed = ARec;
  FLastIndex = static_cast<std::int32_t>(found->second);
  FLastIndexedGeneration = FGeneration;
  return FLastIndex;
}

TcxSSCellStyleRec* TcxSSStyleCache::GetStyleByIndex(std::int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= StyleCount()) ThrowInvalidCellStyle();
  return FStyles[AIndex].get();
}

void TcxSSStyleCache::Clear() {
  // While Lock() reports true, nothing is cleared.
  if (Lock()) return;
  ++FGeneration;
  // The default style object always uses entry 0; keep it and its font.
  std::unique_ptr<TcxSSCellStyleRec> defaultRec = std::move(FStyles.front());
  TcxSSFontRec* defaultFont = defaultRec->FontPtr;
  std::unique_ptr<TcxSSFontRec> keptFont;
  ITextMeasurer& measurer = TextMeasurer();
  // Every font handle except the default font's is deleted, and only that font record survives.
  for (auto& font : FFonts) {
    if (font.get() == defaultFont) {
      keptFont = std::move(font);
    } else if (font->FontHandle != 0) {
      measurer.DeleteFontHandle(font->FontHandle);
    }
  }
  FFonts.clear();
  FFontList.clear();
  FFontIndex.clear();
  if (keptFont) {
    FFontList.push_back(keptFont.get());
    FFontIndex.insert(keptFont.get());
    FFonts.push_back(std::move(keptFont));
  }
  // Every other style record is destroyed here; entry 0 again stays out of FStyleIndex.
  FStyles.clear();
  FStyleList.clear();
  FStyleIndex.clear();
  FStylePositions.clear();
  defaultRec->FontPtr = defaultFont;
  defaultRec->RefCount = 1;
  FStyleList.push_back(defaultRec.get());
  FStylePositions.emplace(defaultRec.get(), 0);
  FStyles.push_back(std::move(defaultRec));
}

void TcxSSStyleCache::RebuildFontIndex() {
  // Needed after a font record's contents change in place, because its old hash no longer locates
  // it.
  FFontIndex.clear();
  for (TcxSSFontRec* font : FFontList) FFontIndex.insert(font);  // the first of equal fonts wins
}

void TcxSSStyleCache::SetDefaultStyle(const TcxSSCellStyleRec& ARec) {
  ++FGeneration;
  TcxSSCellStyleRec* defaultRec = FStyles.front().get();
  TcxSSFontRec* defaultFont = defaultRec->FontPtr;
  // The default font record is overwritten in place rather than repointed, so every style that
  // points at it follows. The new handle is created before the old one is deleted. When either
  // side has no font, the font is left as it was.
  if (ARec.FontPtr != nullptr && defaultFont != nullptr) {
    ITextMeasurer& measurer = TextMeasurer();
    const TFontHandle handle = CreateFontHandle(*ARec.FontPtr);
    if (defaultFont->FontHandle != 0) measurer.DeleteFontHandle(defaultFont->FontHandle);
    *defaultFont = *ARec.FontPtr;
    defaultFont->FontHandle = handle;
    // A font record of a file reader carries no measurements of this screen.
    defaultFont->Extents = measurer.TextExtent(handle, u"Zq");
    RebuildFontIndex();
  }
  *defaultRec = ARec;
  // The record copy carried ARec's font pointer and count; entry 0 keeps its own font and a count
  // of 1.
  defaultRec->FontPtr = defaultFont;
  defaultRec->RefCount = 1;
  FDefCellStyle->RefreshFromCell();
}

TcxSSColor TcxSSStyleCache::ColorToPaletteIndex(TColorRef AColor, const TcxExcelPalette& APalette,
                                                TcxSSColor AFallback) {
  // The window colour maps to automatic.
  if (AColor == kSystemWindowColor) return kAutomaticColor;
  // Other system colours depend on the desktop theme and match no palette entry.
  if (IsSystemColor(AColor)) return AFallback;
  // Only the low 24 bits are compared, and the first matching palette entry wins.
  const TColorRef rgb = AColor & 0x00FFFFFF;
  for (std::size_t i = 0; i < APalette.size(); ++i) {
    if ((APalette[i] & 0x00FFFFFF) == rgb) return static_cast<TcxSSColor>(i);
  }
  return AFallback;
}

TFontAttributes TcxSSStyleCache::FontAttributes(const TcxSSFontRec& AFont) {
  TFontAttributes attributes;
  attributes.Name = IsDefaultFaceName(AFont.Name) ? std::u16string(u"Tahoma") : AFont.Name;
  // Converts points to pixels: size 10 at 96 pixels per inch is 13.33, stored as height -13.
  const double pixels = AFont.Size * static_cast<double>(TextMeasurer().PixelsPerInch()) / 72.0;
  attributes.Height = -static_cast<int>(std::nearbyint(pixels));
  attributes.Weight = (AFont.Style & FontStyleBit(fsBold)) != 0 ? 700 : 400;
  attributes.Italic = (AFont.Style & FontStyleBit(fsItalic)) != 0;
  attributes.Underline = (AFont.Style & FontStyleBit(fsUnderline)) != 0;
  attributes.StrikeOut = (AFont.Style & FontStyleBit(fsStrikeOut)) != 0;
  attributes.Charset = AFont.Charset;
  return attributes;
}

TFontHandle TcxSSStyleCache::CreateFontHandle(const TcxSSFontRec& AFont) {
  return TextMeasurer().CreateFontHandle(FontAttributes(AFont));
}

void TcxSSStyleCache::SetLock(bool AValue) {
  if (AValue) {
    // A counter, so nested locks need as many unlocks.
    ++FLockCount;
  } else {
    --FLockCount;
  }
}

void TcxSSStyleCache::StyleChanged(TcxSSCellStyle& AStyle, TcxSSStyleInfoType AType,
                                   const TcxSSEdgeStyle* AEdge) {
  const TcxSSCellStyleRec newRec = AStyle.StyleInfo;
  if (AStyle.IsDefaultStyle()) {
    // The default record changes in place: every cell that uses it follows.
    ++FGeneration;
    TcxSSCellStyleRec* defaultRec = FStyles.front().get();
    const TcxSSCellStyleRec oldRec = *defaultRec;
    *defaultRec = newRec;
    // The default record's right and bottom borders always equal its left and top.
    defaultRec->Borders[eRight] = defaultRec->Borders[eLeft];
    defaultRec->Borders[eBottom] = defaultRec->Borders[eTop];
    // Entry 0's count comes from the record itself, not from the style object's copy.
    defaultRec->RefCount = oldRec.RefCount;
    AStyle.SetStylePtr(defaultRec);
    FOwner.DefaultStyleChanged(oldRec, *defaultRec);
    return;
  }

  FOwner.MarkModified();
  // Takes the old record's position before any reference is given back.
  const std::int32_t oldIndex = IndexOf(AStyle.StylePtr());
  TcxSSCellStyleRec* result = FindStyle(newRec);
  if (result == nullptr) {
    // A new record starts with a count of 1 for this style, and an existing different record gains
    // one. When the result is the record already in use, no count changes.
    result = AddStyle(newRec);
  } else if (result != AStyle.StylePtr()) {
    ++result->RefCount;
  }
  if (result != AStyle.StylePtr()) {
    const TcxSSCellStyleRec* previous = AStyle.StylePtr();
    bool releasePrevious = true;
    AStyle.SetStylePtr(result);
    if (IcxSSStyleStorage* storage = AStyle.Owner()) {
      TcxSSCellRec cell;
      storage->GetStyledCellRec(AStyle.Col(), AStyle.Row(), cell);
      // A position of a merged area without a record of its own shows the
      // area's top-left style but holds no reference to it: only a reference
      // the position held is given back.
      releasePrevious = cell.StylePtr == previous;
      cell.StylePtr = result;
      storage->SetCellRec(AStyle.Col(), AStyle.Row(), cell);
    }
    // A style with no storage owner always gives its old reference back.
    if (releasePrevious) ReleaseRefCount(oldIndex);
  }

  // Borders are mirrored only for a cell in storage with a given edge, and never during a
  // propagation.
  if (AType == siBorder && AEdge != nullptr && AStyle.Owner() != nullptr && !FIsChangeBorders) {
    PropagateBorder(AStyle, *AEdge);
  }
}

// Moves one cell across the changed edge; a left or top edge in column or row 0 has no neighbour.
void TcxSSStyleCache::PropagateBorder(TcxSSCellStyle& AStyle, const TcxSSEdgeStyle& AEdge) {
  std::int32_t col = AStyle.Col();
  std::int32_t row = AStyle.Row();
  switch (AEdge.Kind()) {
    case eLeft: --col; break;
    case eTop: --row; break;
    case eRight: ++col; break;
    case eBottom: ++row; break;
  }
  if (col < 0 || row < 0) return;
  const TcxSSEdgeStyleRec edge = AStyle.StyleInfo.Borders[AEdge.Kind()];
  // The neighbour's own change must not propagate back.
  FIsChangeBorders = true;
  try {
    std::unique_ptr<TcxSSCellStyle> neighbour = GetCellStyle(AStyle.Owner(), col, row);
    // The neighbour gets the same style and colour on its facing edge: a changed right edge of B2
    // becomes the left edge of C2.
    neighbour->Borders().Edges(OppositeEdge(AEdge.Kind())).AssignInfo(edge.Style, edge.Color);
  } catch (...) {
    FIsChangeBorders = false;
    throw;
  }
  FIsChangeBorders = false;
}

} // namespace tabulora
