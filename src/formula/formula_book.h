#pragma once
// What the formula engine needs from the book, and nothing more: the sheet
// list, the cells (read for evaluation, read and written when a cell's text
// becomes a formula), the locale and the display options. The book implements
// it; tests use a small fake.

#include <cstdint>
#include <limits>
#include <string>

#include "model/cell_record.h"

namespace tabulora {

struct TFormatSettings;

// How far the cell records of a page reach: none lies at or beyond column
// Columns, nor at or beyond row Rows.
struct TcxStoredExtent {
  std::int32_t Columns = std::numeric_limits<std::int32_t>::max();
  std::int32_t Rows = std::numeric_limits<std::int32_t>::max();
};

class IcxFormulaBook {
public:
  virtual ~IcxFormulaBook() = default;

  // The sheets in page order, with their captions.
  virtual int PageCount() const = 0;
  virtual std::u16string PageCaption(int page) const = 0;

  // The stored cell record at (page, col, row), or null for a cell that
  // holds nothing (or a position outside the book). The pointer is valid
  // until the book changes.
  virtual const TcxSSCellRec* GetCellRecPtr(int page, int col, int row) const = 0;
  // Where the page's cell records lie. Walks over an area leave out what
  // lies beyond (every position there is vacant), so that a reference to a
  // whole sheet costs what the sheet holds. The default bounds nothing.
  virtual TcxStoredExtent StoredExtent(int /*page*/) const { return {}; }
  // Stores a cell record (used when a cell's text becomes a formula or falls
  // back to text).
  virtual void SetCellRec(int page, int col, int row, const TcxSSCellRec& rec) = 0;

  // The locale that formula text is written and read in.
  virtual const TFormatSettings& FormatSettings() const = 0;

  // Formula cells show their formula text instead of the value.
  virtual bool ShowFormulas() const = 0;

  // The number formatted by the number format of the cell's style with the
  // book's float precision; may set the font colour the format asks for.
  virtual std::u16string FormatCellNumber(int page, int col, int row, double value,
                                          std::uint16_t& color) const = 0;
};

} // namespace tabulora
