#include "formula/reference_update.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "formula/formula_types.h"
#include "formula/formulas_cache.h"
#include "formula/function_handler.h"

namespace tabulora {

namespace {

constexpr std::int64_t kMaxIndex = std::numeric_limits<std::int32_t>::max();

bool FitsIndex(std::int64_t value) { return value >= 0 && value <= kMaxIndex; }
bool FitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() && value <= kMaxIndex;
}

// Byte offsets of the parts of a reference token. A cell reference repeats
// its one corner in both slots, so every reference reads as an area.
struct TRefLayout {
  std::size_t RowFlag[2];
  std::size_t ColFlag[2];
  std::size_t Row[2];
  std::size_t Col[2];
  bool HasSheet;
};

constexpr TRefLayout kCellLayout{{1, 1}, {2, 2}, {3, 3}, {7, 7}, false};
constexpr TRefLayout kAreaLayout{{1, 2}, {3, 4}, {5, 9}, {13, 17}, false};
constexpr TRefLayout kCell3DLayout{{3, 3}, {4, 4}, {5, 5}, {9, 9}, true};
constexpr TRefLayout kArea3DLayout{{3, 4}, {5, 6}, {7, 11}, {15, 19}, true};
constexpr TRefLayout kCellSheetsLayout{{7, 7}, {8, 8}, {9, 9}, {13, 13}, true};
constexpr TRefLayout kAreaSheetsLayout{{7, 8}, {9, 10}, {11, 15}, {19, 23}, true};

const TRefLayout* LayoutOf(std::uint8_t code) {
  switch (code) {
    case tcCellRef: return &kCellLayout;
    case tcAreaRef: return &kAreaLayout;
    case tcCellRef3D: return &kCell3DLayout;
    case tcAreaRef3D: return &kArea3DLayout;
    case tcCellRefSheets: return &kCellSheetsLayout;
    case tcAreaRefSheets: return &kAreaSheetsLayout;
    default: return nullptr;
  }
}

void WriteTokenI32(std::uint8_t* p, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Calls visit(token, layout) for every reference token of a stream; false
// when the stream is cut short.
template <typename TBytes, typename TVisit>
bool ForEachReference(TBytes& tokens, TVisit visit) {
  std::size_t pos = 0;
  while (pos < tokens.size()) {
    auto* p = tokens.data() + pos;
    std::size_t size = TokenSize(p, tokens.size() - pos);
    if (size == 0) return false;
    if (const TRefLayout* layout = LayoutOf(p[0])) {
      if (!visit(p, *layout)) return true;
    }
    pos += size;
  }
  return true;
}

// One axis of a reference: the two parts with their flags.
struct TAxisParts {
  const std::size_t* Flag;
  const std::size_t* Value;
};

TAxisParts PartsOf(const TRefLayout& layout, TcxSSBandAxis axis) {
  if (axis == TcxSSBandAxis::Columns) return {layout.ColFlag, layout.Col};
  return {layout.RowFlag, layout.Row};
}

TcxSSBandAxis OtherAxis(TcxSSBandAxis axis) {
  return axis == TcxSSBandAxis::Columns ? TcxSSBandAxis::Rows : TcxSSBandAxis::Columns;
}

} // namespace

bool MoveThroughBand(const TcxRefBand& band, std::int64_t& p1, std::int64_t& p2) {
  const bool ascending = p1 <= p2;
  std::int64_t first = ascending ? p1 : p2;
  std::int64_t last = ascending ? p2 : p1;
  const std::int64_t n = band.Count();
  if (band.Edit == TcxSSBandEdit::Insert) {
    if (last >= band.First) last += n;
    if (first >= band.First) first += n;
  } else if (last > band.Last) {
    last -= n;
    if (first > band.Last)
      first -= n;
    else if (first > band.First)
      first = band.First;
  } else if (last >= band.First) {
    last = band.First - 1;
  }
  if (last < first) return false;
  p1 = ascending ? first : last;
  p2 = ascending ? last : first;
  return true;
}

void ReplaceTokensByRefError(std::vector<std::uint8_t>& tokens,
                             const std::vector<std::size_t>& positions) {
  if (positions.empty()) return;
  std::vector<std::uint8_t> rebuilt;
  rebuilt.reserve(tokens.size());
  std::size_t next = 0;  // the next position to replace
  for (std::size_t pos = 0; pos < tokens.size();) {
    const std::size_t size = TokenSize(tokens.data() + pos, tokens.size() - pos);
    if (size == 0) {
      // A stream cut short keeps its rest as it was.
      rebuilt.insert(rebuilt.end(), tokens.begin() + static_cast<std::ptrdiff_t>(pos), tokens.end());
      break;
    }
    if (next < positions.size() && positions[next] == pos) {
      AppendErrorToken(rebuilt, ecRefErr);
      ++next;
    } else {
      rebuilt.insert(rebuilt.end(), tokens.begin() + static_cast<std::ptrdiff_t>(pos),
                     tokens.begin() + static_cast<std::ptrdiff_t>(pos + size));
    }
    pos += size;
  }
  tokens = std::move(rebuilt);
}

TcxRefUpdateResult UpdateBandReferences(std::vector<std::uint8_t>& tokens, const TcxRefBand& band,
                                        TcxSSBandAxis axis, std::int32_t page, bool formulaOnPage,
                                        const TcxRefPosition& position) {
  TcxRefUpdateResult result = TcxRefUpdateResult::Unchanged;
  std::vector<std::size_t> lost;  // positions of the references that cannot be kept
  const std::uint8_t* start = tokens.data();
  // A stream cut short (damaged pasted data) is updated as far as it reads.
  ForEachReference(tokens, [&](std::uint8_t* p, const TRefLayout& layout) {
    // A span of sheets stays as it is: the edit is on one of its sheets only.
    TcxSheetSpan span;
    if (layout.HasSheet ? !ReadSheetSpan(p, span) || span.Book != kThisBook ||
                              span.First != page || span.Last != page
                        : !formulaOnPage)
      return true;
    auto loseIt = [&] {
      lost.push_back(static_cast<std::size_t>(p - start));
      result = TcxRefUpdateResult::Changed;
      return true;
    };
    // Sheet-qualified parts are indexes whatever their flags; other relative
    // parts are offsets from the formula cell.
    auto isRelative = [&](std::size_t flag) { return !layout.HasSheet && p[flag] == 0; };

    const TAxisParts across = PartsOf(layout, OtherAxis(axis));
    for (int i = 0; i < 2; ++i) {
      std::int64_t value = ReadTokenI32(p + across.Value[i]);
      if (isRelative(across.Flag[i])) value += position.Across;
      if (value < 0) return loseIt();
    }

    const TAxisParts along = PartsOf(layout, axis);
    std::int64_t v[2];
    for (int i = 0; i < 2; ++i) {
      v[i] = ReadTokenI32(p + along.Value[i]);
      if (isRelative(along.Flag[i])) v[i] += position.Old;
    }
    if (!MoveThroughBand(band, v[0], v[1])) return loseIt();
    std::int64_t stored[2];
    for (int i = 0; i < 2; ++i) {
      stored[i] = v[i] - (isRelative(along.Flag[i]) ? position.New : 0);
      if (!FitsIndex(v[i]) || !FitsInt32(stored[i])) return loseIt();
    }
    for (int i = 0; i < 2; ++i) {
      if (stored[i] != ReadTokenI32(p + along.Value[i])) {
        WriteTokenI32(p + along.Value[i], static_cast<std::int32_t>(stored[i]));
        result = TcxRefUpdateResult::Changed;
      }
    }
    return true;
  });
  ReplaceTokensByRefError(tokens, lost);
  return result;
}

namespace {

constexpr std::uint16_t kNoSheet = 0xFFFF;

void WriteTokenU16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value & 0xFF);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

// Calls visit(token, span) for every reference to sheets of this workbook;
// what visit changes in span is written back.
template <typename TVisit>
void ForEachSheetSpan(std::vector<std::uint8_t>& tokens, TVisit visit) {
  for (std::size_t pos = 0; pos < tokens.size();) {
    const std::size_t size = TokenSize(tokens.data() + pos, tokens.size() - pos);
    if (size == 0) break;
    std::uint8_t* p = tokens.data() + pos;
    TcxSheetSpan span;
    if (ReadSheetSpan(p, span) && span.Book == kThisBook) {
      visit(p, span);
      if (p[0] == tcCellRef3D || p[0] == tcAreaRef3D) {
        WriteTokenU16(p + 1, span.First);
      } else {
        WriteTokenU16(p + 3, span.First);
        WriteTokenU16(p + 5, span.Last);
      }
    }
    pos += size;
  }
}

} // namespace

void DeleteSheetReferences(std::vector<std::uint8_t>& tokens, std::int32_t sheet) {
  std::vector<std::size_t> lost;
  ForEachSheetSpan(tokens, [&](const std::uint8_t* p, TcxSheetSpan& span) {
    if (span.First == kNoSheet) return;
    if (span.First == sheet && span.Last == sheet) {
      lost.push_back(static_cast<std::size_t>(p - tokens.data()));
      return;
    }
    // A span's first sheet gone, its index names the next one already.
    if (span.First > sheet) --span.First;
    if (span.Last >= sheet) --span.Last;
  });
  ReplaceTokensByRefError(tokens, lost);
}

void ExchangeSheetReferences(std::vector<std::uint8_t>& tokens, std::int32_t sheet1,
                             std::int32_t sheet2) {
  auto swapped = [sheet1, sheet2](std::uint16_t index) {
    return static_cast<std::uint16_t>(index == sheet1 ? sheet2 : (index == sheet2 ? sheet1 : index));
  };
  ForEachSheetSpan(tokens, [&](const std::uint8_t*, TcxSheetSpan& span) {
    span.First = swapped(span.First);
    span.Last = swapped(span.Last);
    if (span.First > span.Last) std::swap(span.First, span.Last);
  });
}

bool ReferencesResolve(const std::vector<std::uint8_t>& tokens, std::int32_t col,
                       std::int32_t row) {
  bool valid = true;
  bool complete = ForEachReference(tokens, [&](const std::uint8_t* p, const TRefLayout& layout) {
    for (int i = 0; i < 2 && valid; ++i) {
      std::int64_t r = ReadTokenI32(p + layout.Row[i]);
      std::int64_t c = ReadTokenI32(p + layout.Col[i]);
      if (!layout.HasSheet && p[layout.RowFlag[i]] == 0) r += row;
      if (!layout.HasSheet && p[layout.ColFlag[i]] == 0) c += col;
      valid = FitsIndex(r) && FitsIndex(c);
    }
    return valid;
  });
  return complete && valid;
}

bool OffsetSheetReferences(std::vector<std::uint8_t>& tokens, std::int32_t dr, std::int32_t dc) {
  if (dr == 0 && dc == 0) return true;
  bool valid = true;
  bool complete = ForEachReference(tokens, [&](std::uint8_t* p, const TRefLayout& layout) {
    if (!layout.HasSheet) return true;
    auto shift = [&](std::size_t flag, std::size_t offset, std::int32_t delta) {
      if (p[flag] != 0 || delta == 0) return;
      std::int64_t value = static_cast<std::int64_t>(ReadTokenI32(p + offset)) + delta;
      if (!FitsIndex(value)) valid = false;
      if (FitsInt32(value)) WriteTokenI32(p + offset, static_cast<std::int32_t>(value));
    };
    // A cell reference names its parts once; an area has two distinct corners.
    const int corners = layout.Row[0] == layout.Row[1] ? 1 : 2;
    for (int i = 0; i < corners; ++i) {
      shift(layout.RowFlag[i], layout.Row[i], dr);
      shift(layout.ColFlag[i], layout.Col[i], dc);
    }
    return true;
  });
  return complete && valid;
}

void TcxSSFormulasCache::UpdateRef(std::int32_t sheet, const TRect& rect, TcxSSBandEdit edit,
                                   TcxSSBandAxis axis) {
  const bool columns = axis == TcxSSBandAxis::Columns;
  TcxRefBand band;
  band.First = std::max(columns ? rect.Left : rect.Top, 0);
  band.Last = columns ? rect.Right : rect.Bottom;
  band.Edit = edit;
  if (sheet < 0 || band.Last < band.First) return;

  for (TcxSSNameDefinition& def : FDefinedNames) {
    if (def.IsDeleted) continue;
    // A name's formula: its references into the edited sheet follow the
    // cells, as in a formula of another sheet.
    if (!def.Formula.Empty()) {
      UpdateBandReferences(def.Formula.Tokens, band, axis, sheet, false, TcxRefPosition{});
      continue;
    }
    if (def.Definition.Page != sheet) continue;
    TRange& area = def.Definition.Area;
    std::int64_t first = columns ? area.Left : area.Top;
    std::int64_t last = columns ? area.Right : area.Bottom;
    if (!MoveThroughBand(band, first, last) || !FitsIndex(first) || !FitsIndex(last)) {
      def.IsDeleted = true;
      area = TRange{-1, -1, -1, -1};
      continue;
    }
    (columns ? area.Left : area.Top) = static_cast<std::int32_t>(first);
    (columns ? area.Right : area.Bottom) = static_cast<std::int32_t>(last);
  }

  const std::u16string refError = ErrorCodeToStr(ecRefErr);
  // By position: destroying a record here, or the book dropping one when a
  // cell is rewritten (storing a cell may also empty the redo list and free
  // the copies its steps kept), leaves a null entry; records added meanwhile
  // are visited.
  CloseGaps();
  TWalkGuard walk(FWalks);
  for (std::size_t i = 0; i < FFuncList.size(); ++i) {
    PcxSSFuncRec function = FFuncList[i].get();
    if (!function || function->Detached) continue;
    const std::int32_t oldCol = function->Col;
    const std::int32_t oldRow = function->Row;
    const bool onPage = function->Page == sheet;
    TcxRefPosition position;
    position.Old = columns ? oldCol : oldRow;
    position.Across = columns ? oldRow : oldCol;
    position.New = position.Old;
    bool valid = true;
    if (onPage) {
      std::int64_t p1 = position.Old, p2 = position.Old;
      // A formula inside deleted cells goes with them.
      if (!MoveThroughBand(band, p1, p2)) continue;
      position.New = p1;
      valid = FitsIndex(position.New);
    }
    const bool moved = position.New != position.Old;

    // The update is worked out on a copy: the cell is stored (and so recorded
    // for undo with its formula as it was) before the formula changes. A
    // reference that cannot be kept becomes #REF! inside the formula.
    std::vector<std::uint8_t> tokens = function->FuncTree.Tokens;
    TcxRefUpdateResult result = TcxRefUpdateResult::Invalid;
    if (valid) result = UpdateBandReferences(tokens, band, axis, sheet, onPage, position);
    if (result == TcxRefUpdateResult::Unchanged && !moved) continue;

    const TcxSSCellRec* stored = FOwner.GetCellRecPtr(function->Page, oldCol, oldRow);
    const bool ownsCell = stored && stored->DataType == dtFunction && stored->FuncRecPtr == function;
    if (result == TcxRefUpdateResult::Invalid) {
      // A formula cell pushed past the last index of the sheet. One whose cell
      // moved away from its stored position (partial shifts keep the
      // position) is still that cell's: it is not freed.
      if (!ownsCell) continue;
      TcxSSCellRec cell = *stored;
      cell.Text = refError;
      cell.DataType = dtText;
      cell.FuncRecPtr = nullptr;
      FOwner.SetCellRec(function->Page, oldCol, oldRow, cell);
      DestroyFunction(function);
      continue;
    }
    if (ownsCell) {
      TcxSSFuncRec updated = *function;
      updated.FuncTree.Tokens = tokens;
      (columns ? updated.Col : updated.Row) = static_cast<std::int32_t>(position.New);
      std::u16string text = FFuncHandler->TokensToString(updated);
      if (!text.empty() && text != stored->Text) {
        TcxSSCellRec cell = *stored;
        cell.Text = std::move(text);
        FOwner.SetCellRec(function->Page, oldCol, oldRow, cell);
      }
    }
    function->FuncTree.Tokens = std::move(tokens);
    (columns ? function->Col : function->Row) = static_cast<std::int32_t>(position.New);
  }
}

bool TcxSSFormulasCache::ValidateRef(const TcxSSFuncRec* function) const {
  return function && ReferencesResolve(function->FuncTree.Tokens, function->Col, function->Row);
}

bool TcxSSFormulasCache::UpdateExternalLinks(TcxSSFuncRec* function, std::int32_t dr,
                                             std::int32_t dc) {
  return function && OffsetSheetReferences(function->FuncTree.Tokens, dr, dc);
}

} // namespace tabulora
