#pragma once
// The book's style cache: it owns every style record and every font record of
// a book, keeps one copy of each distinct style and of each distinct font,
// counts the references of cells to style records, and hands out the
// short-lived cell style objects through which styles are read and changed.

#include "styles/excel_palette.h"
#include "styles/style_model_links.h"
#include "styles/style_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tabulora {

class TcxSSCellStyle;
class TcxSSDefaultStyle;
class TcxSSEdgeStyle;

// Records are found by their contents, so a record of the cache must never be
// changed in place, except for its RefCount; entry 0 changes only through the
// default style object and SetDefaultStyle.
class TcxSSStyleCache {
public:
  // Creates the default record (entry 0, never freed) with the font of the
  // book control, and the default style object.
  explicit TcxSSStyleCache(IcxSSStyleCacheOwner& AOwner);
  virtual ~TcxSSStyleCache();
  TcxSSStyleCache(const TcxSSStyleCache&) = delete;
  TcxSSStyleCache& operator=(const TcxSSStyleCache&) = delete;

  // Turns the working copy of a changed cell style into a record of the cache
  // and re-points the cell. AEdge is the edge object for siBorder changes (it
  // names the edge to copy onto the neighbouring cell), otherwise null.
  virtual void StyleChanged(TcxSSCellStyle& AStyle, TcxSSStyleInfoType AType,
                            const TcxSSEdgeStyle* AEdge = nullptr);

  // The font with these attributes, created (with its screen font and the
  // extents of "Zq") when the cache has none.
  virtual TcxSSFontRec* AddFont(const std::u16string& AName, TFontStyles AStyle,
                                std::uint8_t ACharSet, std::int8_t ASize, TcxSSColor AColor);
  // AddFont with the attributes of a font of any cache; null for null.
  virtual TcxSSFontRec* AddFontClone(const TcxSSFontRec* AFont);
  // The record of this cache equal to ARec (which may belong to another
  // book), with one more reference; added with one reference when missing.
  virtual TcxSSCellStyleRec* Clone(const TcxSSCellStyleRec& ARec);

  // A new style object for the cell (ACol, ARow) of a storage; the caller
  // frees it. A negative column or row raises EStyleError.
  std::unique_ptr<TcxSSCellStyle> GetCellStyle(IcxSSStyleStorage* ADataStorage, std::int32_t ACol,
                                               std::int32_t ARow);

  // Drops one reference of the record at AIndex; a record other than entry 0
  // left without references is freed. An index outside the list does nothing.
  // Freeing moves the last record into the freed position, so that freeing
  // costs the same however many records the book has.
  void ReleaseRefCount(std::int32_t AIndex);
  // ReleaseRefCount of the record's position; nothing for a record that is
  // not in this cache.
  void ReleaseRef(const TcxSSCellStyleRec* ARec);

  // Frees every record and font but the default record and its font (unless locked).
  void Clear();

  // The record at a position of the style list; EStyleError beyond the list.
  TcxSSCellStyleRec* GetStyleByIndex(std::int32_t AIndex) const;
  // Position of a record in the style list, -1 when it is not there.
  std::int32_t IndexOf(const TcxSSCellStyleRec* ARec) const;
  std::int32_t StyleCount() const { return static_cast<std::int32_t>(FStyles.size()); }
  const std::vector<TcxSSCellStyleRec*>& StyleList() const { return FStyleList; }
  const std::vector<TcxSSFontRec*>& Fonts() const { return FFontList; }
  // Changes whenever a record is freed or entry 0 changes: a record pointer
  // remembered with the generation names the same record with the same
  // contents for as long as the generation stays.
  std::uint64_t Generation() const { return FGeneration; }
  // Entry 0: the record of every cell without a style of its own.
  TcxSSCellStyleRec* DefaultStyleRec() const { return FStyles.front().get(); }

  // The book's SetDefaultStyle: entry 0 takes the contents of ARec (keeping
  // its identity and font record, whose contents take those of ARec's font)
  // with one reference, so every cell of entry 0 changes appearance at once.
  void SetDefaultStyle(const TcxSSCellStyleRec& ARec);

  // A platform colour as a palette index: the window colour gives automatic,
  // otherwise the first palette entry with the same RGB value, or AFallback.
  static TcxSSColor ColorToPaletteIndex(TColorRef AColor, const TcxExcelPalette& APalette,
                                        TcxSSColor AFallback);
  // The attributes of the screen font of a font record ("Default" is Tahoma).
  static TFontAttributes FontAttributes(const TcxSSFontRec& AFont);
  // Realises the screen font of a font record through the text measurer.
  static TFontHandle CreateFontHandle(const TcxSSFontRec& AFont);

  TcxSSDefaultStyle& DefaultStyle() const { return *FDefCellStyle; }
  IcxSSStyleCacheOwner& Owner() const { return FOwner; }
  // Setting true increments the lock count, false decrements it.
  bool Lock() const { return FLockCount > 0; }
  void SetLock(bool AValue);

private:
  struct TStyleContentHash {
    std::size_t operator()(const TcxSSCellStyleRec* ARec) const;
  };
  struct TStyleContentEqual {
    bool operator()(const TcxSSCellStyleRec* A, const TcxSSCellStyleRec* B) const {
      return A->SameStyle(*B);
    }
  };
  struct TFontContentHash {
    std::size_t operator()(const TcxSSFontRec* AFont) const;
  };
  struct TFontContentEqual {
    bool operator()(const TcxSSFontRec* A, const TcxSSFontRec* B) const;
  };

  TcxSSCellStyleRec* FindStyle(const TcxSSCellStyleRec& ARec) const;
  TcxSSCellStyleRec* AddStyle(const TcxSSCellStyleRec& ARec);
  void RemoveStyle(std::size_t AIndex);
  void RebuildFontIndex();
  void DeleteFontHandles();
  void PropagateBorder(TcxSSCellStyle& AStyle, const TcxSSEdgeStyle& AEdge);

  IcxSSStyleCacheOwner& FOwner;
  // Entry 0 is the default record. Records of FStyles and fonts of FFonts
  // keep their addresses for their whole life; cells point at them.
  std::vector<std::unique_ptr<TcxSSCellStyleRec>> FStyles;
  std::vector<TcxSSCellStyleRec*> FStyleList;  // the same records, as plain pointers
  std::vector<std::unique_ptr<TcxSSFontRec>> FFonts;
  std::vector<TcxSSFontRec*> FFontList;
  // Lookup by contents, so that finding an equal record does not scan the list.
  // Entry 0 is changed in place and is therefore kept out of FStyleIndex.
  std::unordered_set<TcxSSCellStyleRec*, TStyleContentHash, TStyleContentEqual> FStyleIndex;
  std::unordered_map<const TcxSSCellStyleRec*, std::size_t> FStylePositions;
  std::unordered_set<TcxSSFontRec*, TFontContentHash, TFontContentEqual> FFontIndex;
  std::unique_ptr<TcxSSDefaultStyle> FDefCellStyle;
  std::uint64_t FGeneration = 0;
  // The last record IndexOf found and its position, for FGeneration.
  mutable const TcxSSCellStyleRec* FLastIndexed = nullptr;
  mutable std::int32_t FLastIndex = -1;
  mutable std::uint64_t FLastIndexedGeneration = 0;
  bool FIsChangeBorders = false;
  std::int32_t FLockCount = 0;
};

} // namespace tabulora
