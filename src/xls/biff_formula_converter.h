#pragma once
// The narrow interface through which the BIFF8 reader turns the token bytes
// of FORMULA, SHRFMLA and ARRAY records into formula text. The codec behind
// it resolves sheet and name references through the context the reader
// offers; the reader knows nothing of tokens beyond the shared-formula marker.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tabulora {

// What the reader has learnt from the workbook globals that token references need.
struct TcxBiffFormulaContext {
  std::vector<std::u16string> Names;       // every NAME record's name, in file order
  std::vector<std::int32_t> NameSheets;    // the BOUNDSHEET index of each name's sheet, -1 global
  // The BOUNDSHEET index of the sheet whose formulas are read (-1 in the
  // globals): a name of another sheet is written with that sheet.
  std::int32_t CurrentSheet = -1;
  std::vector<std::u16string> BoundSheets; // every BOUNDSHEET name, chart and module sheets too
  std::vector<std::uint16_t> SheetXlt;     // first sheet of each EXTERNSHEET reference
  std::vector<std::uint16_t> SheetXltLast; // last sheet of each EXTERNSHEET reference
  std::vector<std::uint16_t> XtiSupBook;   // supporting book of each EXTERNSHEET reference
  // Every SUPBOOK in file order: what it is, the names of its EXTERNNAME
  // records (add-in functions, external names, link items) in file order,
  // and for another workbook or a link its place (decoded) and sheets.
  struct TSupBook {
    enum class TKind : std::uint8_t { Internal, AddIn, Workbook, Link };
    explicit TSupBook(TKind kind = TKind::Internal, std::vector<std::u16string> externNames = {})
        : Kind(kind), ExternNames(std::move(externNames)) {}
    TKind Kind;
    std::vector<std::u16string> ExternNames;
    std::u16string Path;
    std::vector<std::u16string> Sheets;
  };
  std::vector<TSupBook> SupBooks;

  // The BOUNDSHEET index an EXTERNSHEET index refers to: the entry's first
  // sheet, or the index itself beyond the table; -1 when that is no listed
  // sheet (an entry for a deleted sheet holds 0xFFFF).
  std::int32_t TranslateSheet(std::int32_t externSheetIndex) const;
  // The same for the last sheet of the entry (a span of sheets ends there).
  std::int32_t TranslateLastSheet(std::int32_t externSheetIndex) const;
  // Whether an EXTERNSHEET index refers to a sheet of another workbook.
  bool IsExternalSheet(std::int32_t externSheetIndex) const;
  // Whether an EXTERNSHEET index refers to this workbook's own SUPBOOK.
  bool IsInternalSheet(std::int32_t externSheetIndex) const;
  // The SUPBOOK an EXTERNSHEET index refers to; null when there is none.
  const TSupBook* SupBookOf(std::int32_t externSheetIndex) const;
  // The name an EXTERNNAME index (1-based) of the supporting book of an
  // EXTERNSHEET index gives; null when there is none.
  const std::u16string* ExternName(std::uint16_t externSheetIndex, std::uint16_t nameIndex) const;
};

// Where the token bytes come from; the column and row are those of the cell
// the text is for, which is also the base of relative references in shared
// formulas.
enum class TcxBiffFormulaSource : std::uint8_t { fsCellFormula, fsSharedFormula, fsArrayFormula };

class IcxBiffFormulaConverter {
public:
  virtual ~IcxBiffFormulaConverter() = default;
  // The formula text ("=..."), or the empty text when the tokens give the
  // cell no formula of its own. tokens is the rgce; extra holds the bytes
  // behind it in the record (array constants and similar trailing data).
  virtual std::u16string ConvertFormulas(std::int32_t col, std::int32_t row,
                                         std::span<const std::uint8_t> tokens,
                                         std::span<const std::uint8_t> extra,
                                         TcxBiffFormulaSource source,
                                         const TcxBiffFormulaContext& context) = 0;
  // Whether the last conversion met a function the engine does not know.
  virtual bool UnknownFunction() const = 0;
  // Whether the last formula read another workbook or a link, whose value
  // its cached result may have to stand for.
  virtual bool ReadsOtherBooks() const { return false; }
  // Whether the last conversion met tokens it could not read into a
  // formula (an unknown token, a broken stream): the text returned then is
  // the engine's message, not a formula.
  virtual bool Unreadable() const { return false; }
};

} // namespace tabulora
