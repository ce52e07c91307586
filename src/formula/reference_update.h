#pragma once
// Moving references through whole columns or rows inserted into or deleted
// from a sheet, and through a formula placed elsewhere (paste). These work on
// token streams only; the formulas cache applies them to its records, its
// defined names and the cell texts.

#include <cstdint>
#include <vector>

#include "model/formulas_cache_link.h"

namespace tabulora {

// The inserted or deleted columns or rows First..Last (inclusive, First >= 0).
struct TcxRefBand {
  std::int64_t First = 0;
  std::int64_t Last = -1;
  TcxSSBandEdit Edit = TcxSSBandEdit::Insert;
  std::int64_t Count() const { return Last - First + 1; }
};

// Moves the index interval p1..p2 (in either order, a single index when both
// are equal) the way the cells it covers move. Insertion: an end at or after
// the band moves by the band's size, so an interval that spans the band's
// start grows. Deletion: ends after the band move back by its size, an end
// inside the band is pulled to the band's edge so that the interval shrinks
// to the cells that remain. False when every cell of the interval is deleted.
bool MoveThroughBand(const TcxRefBand& band, std::int64_t& p1, std::int64_t& p2);

enum class TcxRefUpdateResult : std::uint8_t { Unchanged, Changed, Invalid };

// Replaces the tokens starting at the given positions (ascending, each the
// start of a token) by the error constant #REF!; the stream is rebuilt.
void ReplaceTokensByRefError(std::vector<std::uint8_t>& tokens,
                             const std::vector<std::size_t>& positions);

// The position of a formula cell along the band's axis, before and after the
// edit, with its unchanged position along the other axis.
struct TcxRefPosition {
  std::int64_t Old = 0;
  std::int64_t New = 0;
  std::int64_t Across = 0;
};

// Updates the references of a token stream that point into the edited page:
// references without a sheet when the formula lies on that page
// (formulaOnPage), and references qualified with that page's index. A
// reference that lay wholly inside deleted cells or would resolve outside the
// sheet is replaced by the error constant #REF!, and the rest of the formula
// is kept. A stream cut short is updated up to the cut.
TcxRefUpdateResult UpdateBandReferences(std::vector<std::uint8_t>& tokens, const TcxRefBand& band,
                                        TcxSSBandAxis axis, std::int32_t page, bool formulaOnPage,
                                        const TcxRefPosition& position);

// The references of a stream after sheet `sheet` of this workbook was
// deleted: later sheets move down by one, a span of sheets loses the
// deleted one, and a reference to the deleted sheet alone becomes the error
// constant #REF!. Sheet index 0xFFFF (a sheet lost long ago) stays.
void DeleteSheetReferences(std::vector<std::uint8_t>& tokens, std::int32_t sheet);
// The references of a stream after two sheets exchanged places: each sheet
// index follows its sheet, and a span keeps its first sheet before its last.
void ExchangeSheetReferences(std::vector<std::uint8_t>& tokens, std::int32_t sheet1,
                             std::int32_t sheet2);

// True when every reference of the stream resolves, from the formula cell
// (col, row), to a cell index of 0 or more that fits 32 bits; false for a
// stream cut short.
bool ReferencesResolve(const std::vector<std::uint8_t>& tokens, std::int32_t col, std::int32_t row);

// Adds dr to every relative row part and dc to every relative column part of
// the sheet-qualified references. False when a moved part left the sheet (a
// part that would leave the 32-bit range is not changed).
bool OffsetSheetReferences(std::vector<std::uint8_t>& tokens, std::int32_t dr, std::int32_t dc);

} // namespace tabulora
