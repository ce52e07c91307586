#pragma once
// The loading interfaces: the only operations through which a file reader
// fills a book. The book, its sheets, the cell access objects and the cell
// style objects implement them; the reader knows nothing else of the model,
// and the model knows nothing of file formats.
//
// Ownership: sheets belong to the book (the reader gets plain pointers that
// stay valid while the book lives); cell and cell style objects are
// short-lived and owned by the caller. A style record handed over points to a
// font record of the reader that is valid only during the call: the
// implementation copies what it keeps.

#include "model/formulas_cache_link.h"
#include "platform/geometry.h"
#include "styles/style_model_links.h"
#include "styles/style_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tabulora {

// Which header an operation on column or row sizes addresses.
enum TcxSSHeaderKind : std::uint8_t { hkColumns = 0, hkRows = 1 };

// The 56 colours of a palette as 0x00BBGGRR values.
using TcxPaletteColors = std::array<std::uint32_t, kPaletteColorCount>;


class IcxSpreadSheetCell {
public:
  virtual ~IcxSpreadSheetCell() = default;
  virtual std::unique_ptr<IcxSpreadSheetCellStyle> GetStyle() = 0;
  // The typed-text entry: as a formula when isFormula is set, otherwise typed
  // as a value (number, date or text) by the typing rules; formula recognition
  // of a leading "=" only when checkFormula is set.
  virtual void AssignText(const std::u16string& text, bool isFormula, bool checkFormula) = 0;
  // As writing the cell's Text: AssignText(text, false, true).
  virtual void SetText(const std::u16string& text) = 0;
  // The result a file cached for the cell's formula; a formula that only
  // reads another book or a link keeps it for when no other value is known.
  virtual void SetFormulaResult(const TcxSSCellValue& value) = 0;
  // Stores the text as a plain string whatever it looks like ("00123", "1E5",
  // "TRUE", "1/2/2013", "=A1" stay texts): a string cell of a file must not
  // become a number, date, boolean or formula by the typing rules.
  virtual void SetPlainText(const std::u16string& text) = 0;
  // Stores the general text of a number cell of a file: a number whatever
  // the cell's format says, a cell formatted as text ("@") included, where
  // typed text would stay a string.
  virtual void SetNumberText(const std::u16string& text) { AssignText(text, false, false); }
};

// How LoadCell hands a value cell its text.
enum TcxLoadedText : std::uint8_t {
  ltTyped,   // through the typing rules: AssignText(text, false, false)
  ltNumber,  // the general text of a finite number of a number cell (not beyond 1E300
             // in magnitude, so that it reads back as the number): SetNumberText(text)
  ltPlain,   // a string kept whatever it looks like: SetPlainText(text)
};

class IcxBookSheet {
public:
  virtual ~IcxBookSheet() = default;
  // One value cell of a file: the cell takes the cell format (when style is
  // given) as GetStyle()->AssignStyleRec(*style, false), then a non-empty text
  // as kind says. styleKey names the style record: during one load the same
  // key always comes with the same record contents (-1: no key), so an
  // implementation may remember what a key made of a cell. This default is
  // the definition; a book implements the same effect without the objects.
  virtual void LoadCell(std::int32_t col, std::int32_t row, const TcxSSCellStyleRec* style,
                        std::int32_t styleKey, TcxLoadedText kind, const std::u16string& text) {
    (void)styleKey;
    const std::unique_ptr<IcxSpreadSheetCell> cell = GetCell(col, row);
    if (!cell) return;
    if (style)
      if (const std::unique_ptr<IcxSpreadSheetCellStyle> cellStyle = cell->GetStyle())
        cellStyle->AssignStyleRec(*style, false);
    if (text.empty()) return;
    if (kind == ltPlain)
      cell->SetPlainText(text);
    else if (kind == ltNumber)
      cell->SetNumberText(text);
    else
      cell->AssignText(text, false, false);
  }
  // One column (hkColumns) or row (hkRows) entry: size in pixels, size in file
  // units (1/256 character for columns, twips for rows), lock and visibility.
  virtual void SetHeaderElement(TcxSSHeaderKind kind, std::int32_t index, std::int32_t size,
                                std::int32_t originalSize, bool locked, bool visible) = 0;
  // The default column width or row height: in pixels and in file units
  // (1/256 character, twips; 0 when the record gives it in other units).
  virtual void SetDefaultSize(TcxSSHeaderKind kind, std::int32_t size,
                              std::int32_t originalSize) = 0;
  virtual void MergeCells(const TRect& rect, bool isMerge) = 0;
  // The cells of range hold one array formula of that text and show its
  // elements. This default enters the text as a formula into each cell.
  virtual void SetArrayFormula(const TRect& range, const std::u16string& text) {
    for (std::int32_t col = range.Left; col <= range.Right; ++col)
      for (std::int32_t row = range.Top; row <= range.Bottom; ++row)
        if (const std::unique_ptr<IcxSpreadSheetCell> cell = GetCell(col, row))
          cell->AssignText(text, true, false);
  }
  // The cells of range are the results of a data table with those inputs;
  // each cell's value then comes with SetFormulaResult. This default keeps
  // nothing of the table.
  virtual void SetDataTable(const TRect& range, const TcxSSDataTable& table) {
    (void)range;
    (void)table;
  }
  // The used extent announced by the file: column and row counts.
  virtual void SetDimension(std::int32_t cols, std::int32_t rows) = 0;
  virtual void SetProtected(bool value) = 0;
  virtual void SetViewOptions(const TRect& selection, bool showFormulas, bool showGrid,
                              bool showHeaders, bool unused) = 0;
  virtual std::unique_ptr<IcxSpreadSheetCell> GetCell(std::int32_t col, std::int32_t row) = 0;
};

class IcxSpreadSheetBook {
public:
  virtual ~IcxSpreadSheetBook() = default;
  // Appends a page with that caption and returns it; isMacroSheet is not used.
  virtual IcxBookSheet* AddSheet(const std::u16string& name, bool isMacroSheet) = 0;
  virtual void BeginUpdate() = 0;
  // Defines the names of the file, all at once so that a definition may use
  // a name that follows it: areas (page -1 when the reference names no sheet,
  // area (-1, -1, -1, -1) when it names none at all) or formula texts, each
  // with its sheet and option bits. Nothing is validated.
  virtual void DefineNames(const std::vector<TcxSSDefinedNameInfo>& names) = 0;
  // The other books the file's formulas read (workbooks and links), with the
  // values Excel last read from them; given before the names.
  virtual void SetExternalBooks(std::vector<TcxSSExternalBook> books) = 0;
  virtual void EndUpdate() = 0;
  // The page with that index, or null.
  virtual IcxBookSheet* GetSheet(std::int32_t page) = 0;
  virtual std::int32_t PageCount() const = 0;
  virtual void SetProtected(bool value) = 0;
  // Makes the record the book's default cell style.
  virtual void SetDefaultStyle(const TcxSSCellStyleRec& rec) = 0;
  virtual void SetPalette(const TcxPaletteColors& colors) = 0;
  virtual void SetPageVisible(std::int32_t page, bool visible) = 0;
  // Tells the book that the file counted its dates from 1904. The reader has
  // already moved the serial numbers of date-formatted cells onto the 1900
  // system, so the book shows the dates the writing program showed; a saving
  // book may use the flag to know where the file came from.
  virtual void SetDate1904(bool value) = 0;
};

} // namespace tabulora
