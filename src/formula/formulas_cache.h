#pragma once
// The formulas cache: every formula record of a book, its defined names, and
// the engine's entry points for the rest of the system (creating, cloning and
// dropping formula records, the formula and display texts, the lock).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formula/formula_book.h"
#include "formula/formula_types.h"
#include "formula/pointer_index.h"
#include "model/formulas_cache_link.h"

namespace tabulora {

class TcxSSFunctionHandler;

// The value of a formula as a variant: integer (0 for a record not yet
// evaluated), number, boolean, text or an error code.
using TcxFuncValue = std::variant<std::int32_t, double, bool, std::u16string, TcxSSErrorCode>;

enum class TNameValidation { Validate, NoValidation };

class TcxSSFormulasCache : public IcxSSFormulasCache {
public:
  // Records in creation order. A destroyed record leaves a null entry behind
  // until the next walk over all records closes the gaps.
  using TFuncList = std::vector<std::unique_ptr<TcxSSFuncRec>>;

  explicit TcxSSFormulasCache(IcxFormulaBook& owner);
  ~TcxSSFormulasCache() override;
  TcxSSFormulasCache(const TcxSSFormulasCache&) = delete;
  TcxSSFormulasCache& operator=(const TcxSSFormulasCache&) = delete;

  // Appends an already built record; the cache owns it from now on.
  PcxSSFuncRec Add(std::unique_ptr<TcxSSFuncRec> function) override;
  // Turns the text of the cell at (col, row) of the page into a formula and
  // stores its canonical text. True when the cell now holds a formula.
  bool AddFunction(std::int32_t page, std::int32_t col, std::int32_t row) override;
  // An independent copy of the record (both token streams), owned by the
  // cache; null for null.
  PcxSSFuncRec Clone(const TcxSSFuncRec* function) override;
  void SetFunctionPage(TcxSSFuncRec* function, std::int32_t page) override;
  void SetFunctionRow(TcxSSFuncRec* function, std::int32_t row) override;
  bool DeleteName(const std::u16string& name) override;
  // The index of the new name, or -1 when validation refuses it.
  virtual int DefineName(std::u16string_view name, int page, const TRange& area,
                         TNameValidation validation);
  std::int32_t DefineName(const std::u16string& name, std::int32_t page, const TRect& area,
                          bool validate) override;
  std::vector<std::int32_t> DefineNames(const std::vector<TcxSSDefinedNameInfo>& names,
                                        bool validate) override;
  std::int32_t FindName(const std::u16string& name) const override;
  std::int32_t NameCount() const override { return static_cast<std::int32_t>(FDefinedNames.size()); }
  TcxSSDefinedNameInfo NameAt(std::int32_t index) const override;
  bool NameFormula(std::int32_t index, TcxSSFuncRec& formula) const override;
  // Frees a record of this cache; a record the cache does not hold is left alone.
  void DestroyFunction(TcxSSFuncRec* function) override;
  // Drops every record and name and resets the lock.
  void Clear() override;

  // References follow the sheets: a deleted sheet's later sheets move down by
  // one, references to the deleted sheet become #REF! inside their formulas,
  // two exchanged sheets swap their indexes.
  void UpdateOnDeleteSheet(std::int32_t sheet) override;
  void UpdateOnExchangeSheets(std::int32_t sheet1, std::int32_t sheet2) override;
  // Whole columns or rows inserted or deleted on a page (before the storage
  // moves the cells): names on that page and references into it follow the
  // cells; formula cells after the band get their new position and text. A
  // reference that lay wholly in deleted cells becomes #REF! inside its
  // formula; a formula inside a deleted band is left to the storage.
  void UpdateRef(std::int32_t sheet, const TRect& rect, TcxSSBandEdit edit,
                 TcxSSBandAxis axis) override;
  bool ValidateRef(const TcxSSFuncRec* function) const override;
  bool UpdateExternalLinks(TcxSSFuncRec* function, std::int32_t dr, std::int32_t dc) override;

  bool Contains(PcxSSFuncRec function) const { return FIndex.Contains(function); }

  // The text a formula cell shows.
  std::u16string FuncRecToDisplayText(PcxSSFuncRec function, std::uint16_t& color,
                                      bool hasFormat) override;
  std::u16string ResultToDisplayText(const TcxSSFuncRec& function, std::uint16_t& color,
                                     bool hasFormat) const;
  // The formula text of a record ("=" first), empty when it cannot be built.
  std::u16string FormulaText(const TcxSSFuncRec& function) override;
  TcxFuncValue GetFuncValue(PcxSSFuncRec function) const;
  TcxSSCellValue FuncValue(PcxSSFuncRec function) const override;

  // Computes the record's result (nothing while locked or for a bad record).
  // Formula cells it refers to that have no result are evaluated first, from
  // an explicit work list, so long chains of formulas do not nest native
  // calls. A circle of references is noted (Cycled) and gives its formulas
  // the values they take when the reference closing it reads no result.
  virtual void Evaluate(PcxSSFuncRec function);
  // Recalculates every formula in creation order unless locked.
  void ReCalc() override;
  // Clears every result and evaluates all formulas in creation order.
  void FullReCalc() override;

  // Whether a string of a file that reads as a number ("1" from a LABEL
  // record) counts as that number: it does where one operand needs a number
  // (=A2*2), it does not among the cells of a range (SUM(A1:A3) skips it).
  enum class TLiteralNumbers : std::uint8_t { Read, Skip };
  // Cell values as evaluation reads them (the handler receives #REF! for a
  // page outside the book). False when there is no value of that kind.
  bool ReadCellText(TcxSSFunctionHandler& handler, int page, int row, int col,
                    std::u16string& text);
  bool ReadCellNumber(TcxSSFunctionHandler& handler, int page, int row, int col, double& value,
                      TLiteralNumbers literals);
  bool ReadCellBoolean(TcxSSFunctionHandler& handler, int page, int row, int col);
  // Narrows an inclusive area of a page to the part where the page holds
  // cell records; false when no part does. Every position of the area
  // outside that part is vacant, so a walk over it need not read them.
  bool StoredPart(int page, TRange& area) const;

  const TcxSSNamesDef& DefinedNames() const { return FDefinedNames; }

  // Other books.
  const std::vector<TcxSSExternalBook>& ExternalBooks() const override { return FExternalBooks; }
  void SetExternalBooks(std::vector<TcxSSExternalBook> books) override;
  void KeepFileResult(TcxSSFuncRec* function, const TcxSSCellValue& value) override;
  // Array formulas and data tables.
  bool ArrayRange(const TcxSSFuncRec* function, TRect& range) const override;
  bool IsDataTable(const TcxSSFuncRec* function) const override;
  bool DataTableInputs(const TcxSSFuncRec* function, TcxSSDataTable& table) const override;
  std::vector<TRect> ArrayRanges(std::int32_t page) const override;
  void SetArrayRange(TcxSSFuncRec* function, const TRect& range) override;
  bool AddDataTable(std::int32_t page, std::int32_t col, std::int32_t row, const TRect& range,
                    const TcxSSDataTable& table) override;
  // The number (from 1) of the book of that kind and place, added when new;
  // 0 when no more books can be added.
  std::uint16_t ExternalBook(TcxSSExternalKind kind, std::u16string_view path);
  // The index of a book's sheet, or of a name of it, added when new.
  std::optional<std::uint16_t> ExternalSheet(std::uint16_t book, std::u16string_view sheet);
  std::optional<std::uint16_t> ExternalName(std::uint16_t book, std::u16string_view name);
  static constexpr std::size_t kMaxExternalBooks = 0x3FFF;
  // The cells of a sheet of another book are read as a page beyond this
  // book's: kExternalPages + (book, from 0) * 0x10000 + sheet.
  static constexpr std::int32_t kExternalPages = 0x10000;
  static std::int32_t ExternalPage(std::int32_t book, std::int32_t sheet) {
    return kExternalPages + book * 0x10000 + sheet;
  }
  static bool IsExternalPage(std::int32_t page) { return page >= kExternalPages; }
  // A page of this book, or a sheet of another book, that can be read.
  bool PageReadable(std::int32_t page) const;
  // Whether a formula is nothing but a reference to another book or link.
  bool ReadsOnlyALink(const TcxStackItem& tokens) const;
  TcxSSNamesDef Names() const { return FDefinedNames; }
  // The sheet list as formula text names it.
  TcxSSSheetsDef Sheets() const;
  std::int32_t FuncCount() const override {
    return static_cast<std::int32_t>(FFuncList.size() - FHoles);
  }
  // Every live record in creation order. A record destroyed while a caller
  // walks this list leaves a null entry in it until the next call.
  const TFuncList& FuncList() const {
    CloseGaps();
    return FFuncList;
  }
  TcxSSFunctionHandler& FuncHandler() { return *FFuncHandler; }
  IcxFormulaBook& Owner() const { return FOwner; }

  bool IsLoading() const override { return FIsLoading; }
  void SetIsLoading(bool value) override { FIsLoading = value; }
  bool RCRefStyle() const override { return FRCRefStyle; }
  void SetRCRefStyle(bool value) override { FRCRefStyle = value; }
  bool Updating() const override { return FUpdating; }
  void SetUpdating(bool value) override { FUpdating = value; }
  bool Lock() const override { return !FUpdating && FLockRef >= 1; }
  void SetLock(bool value) override { FLockRef += value ? 1 : -1; }
  std::int32_t LockCount() const override { return FLockRef; }
  void SetLockCount(std::int32_t value) override { FLockRef = value; }

  bool HandlerError() const { return FHandlerError; }
  void SetHandlerError(bool value) { FHandlerError = value; }
  // Whether a circle of references was met since the last recalculation began.
  bool Cycled() const { return FCycled; }
  void SetCycled(bool value) { FCycled = value; }
  bool CalculationError() const { return FCalculationError; }

  // A record standing for a name's formula, for building its text: the
  // name's sheet as page, A1 as cell.
  TcxSSFuncRec NameFormulaRecord(const TcxSSNameDefinition& def) const;
  // Names whose formulas use names deeper than this give #NAME!.
  static constexpr int kMaxNameNesting = 32;

private:
  // The value Excel kept of a cell of another book, as a cell text; #REF!
  // on the handler when Excel kept no values of that sheet.
  bool ExternalCellText(TcxSSFunctionHandler& handler, std::int32_t page, int row, int col,
                        std::u16string& text) const;
  std::u16string ValueText(const TcxSSCellValue& value) const;
  // Whether validation refuses a name: forbidden characters, or spelt like
  // a live name of the same scope.
  bool NameRefused(std::u16string_view name, std::int32_t scope) const;
  void EvaluateRecord(PcxSSFuncRec function);
  void EvaluateReferencedFirst(PcxSSFuncRec function);
  // The formula records without a result that the tokens of a record read.
  void PendingReferences(const TcxSSFuncRec& function, std::vector<PcxSSFuncRec>& pending) const;
  // The same for tokens read at the record's place (a name's formula).
  void PendingReferences(const TcxSSFuncRec& function, const std::vector<std::uint8_t>& tokens,
                         int nameDepth, std::vector<PcxSSFuncRec>& pending) const;
  // The text of a record's result as evaluation reads it; false when empty.
  bool ResultText(const TcxSSFuncRec& function, std::u16string& text) const;
  PcxSSFuncRec FormulaAt(int page, int col, int row) const;
  // The formula record a cell record points at, when it is a live one.
  PcxSSFuncRec FormulaOf(const TcxSSCellRec& cell) const;

  // The handler of the evaluation at that nesting depth (1 for the outermost).
  TcxSSFunctionHandler& EvaluationHandler(int depth);
  // Removes the null entries that destroyed records left, unless a walk over
  // the list is under way (it goes by position).
  void CloseGaps() const;
  // Marks a walk over FFuncList for its duration; a walk that may destroy or
  // add records goes by position and skips null entries.
  struct TWalkGuard {
    explicit TWalkGuard(int& walks) : Walks(walks) { ++Walks; }
    ~TWalkGuard() { --Walks; }
    TWalkGuard(const TWalkGuard&) = delete;
    TWalkGuard& operator=(const TWalkGuard&) = delete;
    int& Walks;
  };

  int FEvaluationDepth = 0;
  // Evaluation handlers by nesting depth, reused from one formula to the next
  // so that evaluating a formula does not build a handler and its stack anew.
  std::vector<std::unique_ptr<TcxSSFunctionHandler>> FEvaluationHandlers;
  bool FCalculationError = false;
  bool FCycled = false;
  TcxSSNamesDef FDefinedNames;
  std::vector<TcxSSExternalBook> FExternalBooks;
  bool FHandlerError = false;
  bool FIsLoading = false;
  // Gap closing only moves entries: FuncList() may do it on a const cache.
  mutable TFuncList FFuncList;
  mutable TcxPointerIndex<TcxSSFuncRec, std::size_t> FIndex;  // position in FFuncList
  mutable std::size_t FHoles = 0;
  std::size_t FArrayCells = 0;  // live records of array formulas and data tables
  int FWalks = 0;  // walks over FFuncList under way
  std::unique_ptr<TcxSSFunctionHandler> FFuncHandler;
  IcxFormulaBook& FOwner;
  bool FRCRefStyle = false;
  bool FUpdating = false;
  int FLockRef = 0;
};

} // namespace tabulora
