#pragma once
// The size a column or row needs for the texts of its cells, measured with
// the real fonts: what double-clicking a header border and the Auto Width
// and Auto Height commands give. Both count the margins the painter keeps
// around a cell's text, so that a fitted number shows in full instead of
// "#" signs.

#include <cstdint>

namespace tabulora {

class TcxSSBookSheet;

// The widest line of the column's display texts (cells of merged areas
// excepted) plus the margins; the column header's default size when the
// column holds no text.
std::int32_t FittedColumnWidth(const TcxSSBookSheet& ASheet, std::int32_t ACol);

// The tallest cell of the row: one line of its font, or as many lines as a
// wrapped text breaks into at the column's width; the row header's default
// size when the row holds no text.
std::int32_t FittedRowHeight(const TcxSSBookSheet& ASheet, std::int32_t ARow);

} // namespace tabulora
