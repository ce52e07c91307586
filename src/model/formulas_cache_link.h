#pragma once
// What the book and the cell storage ask of the formulas cache. The formula
// engine implements this interface; the book owns one implementation and
// starts with TcxSSBasicFormulasCache, which keeps the lock count, the
// switches and a plain list of defined names so that a book works before the
// engine is installed (it holds no formulas and never calculates).

#include "model/model_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tabulora {

struct TcxSSFuncRec;

// An error value of a formula result: the engine's error code (TcxSSErrorCode).
struct TcxSSCellError {
  std::uint8_t Code = 0;
  bool operator==(const TcxSSCellError&) const = default;
};

// A cell's value: integer (a formula not yet evaluated, a control reference),
// number, boolean, string or error.
using TcxSSCellValue = std::variant<std::int32_t, double, bool, std::u16string, TcxSSCellError>;

// What a book of another workbook is: a workbook file, or a DDE or OLE link
// to an application's topic.
enum class TcxSSExternalKind : std::uint8_t { ekWorkbook, ekLink };

// A name of another book: a workbook's defined name (standing for an area of
// one of its sheets, or for nothing known), or a DDE or OLE link's item
// (with the values it last gave, when the file kept them).
struct TcxSSExternalName {
  std::u16string Name;
  std::uint16_t Options = 0;  // the file's option bits (built-in, DDE, OLE ...)
  std::int32_t Scope = -1;    // the book's sheet the name belongs to, -1 the book
  std::int32_t Sheet = -1;    // the area a workbook name stands for: its sheet (-1 none)
  TRect Area{-1, -1, -1, -1};
  // The last values of a link's item, row by row.
  std::int32_t Cols = 0, Rows = 0;
  std::vector<TcxSSCellValue> Values;
  bool operator==(const TcxSSExternalName&) const = default;
};

// A cell value of another workbook as Excel last read it.
struct TcxSSExternalCell {
  std::int32_t Sheet = 0, Row = 0, Col = 0;
  TcxSSCellValue Value;
  bool operator==(const TcxSSExternalCell&) const = default;
};

// Whether Excel kept the values of a sheet of another workbook; a file may
// mark them as possibly stale (a negative count of its records).
enum class TcxSSSheetCache : std::uint8_t { scNone, scKept, scKeptStale };

// A book this workbook's formulas read: its place ("C:\dir\Book.xls", or
// "app|topic" for a link), its sheets and names, and the cell values Excel
// last read from it (sorted by sheet, row, column), which formulas use in
// its place.
struct TcxSSExternalBook {
  TcxSSExternalKind Kind = TcxSSExternalKind::ekWorkbook;
  std::u16string Path;
  // The place as the file encoded it, written back unchanged; empty for a
  // book typed in formulas.
  std::u16string EncodedPath;
  std::vector<std::u16string> Sheets;
  std::vector<TcxSSSheetCache> SheetCaches;  // per sheet
  std::vector<TcxSSExternalName> Names;
  std::vector<TcxSSExternalCell> Cells;
  bool operator==(const TcxSSExternalBook&) const = default;
};

// The inputs of a data table (what-if analysis) as its file gives them:
// the row input cell, the column input cell, or the one input (RowInput
// with option 0x04, otherwise ColInput); a missing input is (-1, -1).
struct TcxSSDataTable {
  std::uint8_t Options = 0;  // 0x01 always calculate, 0x04 row input, 0x08 two inputs
  TPoint RowInput{-1, -1};
  TPoint ColInput{-1, -1};
  bool operator==(const TcxSSDataTable&) const = default;
};

// Whole columns or rows inserted or deleted, for UpdateRef.
enum class TcxSSBandEdit : std::uint8_t { Insert, Delete };
enum class TcxSSBandAxis : std::uint8_t { Columns, Rows };

// One defined name as the book sees it: the sheet index and the inclusive
// area, or a formula; the sheet it belongs to.
struct TcxSSDefinedNameInfo {
  std::u16string Name;
  std::int32_t Page = 0;
  TRect Area;
  bool IsDeleted = false;
  // The sheet the name belongs to, -1 for the whole workbook.
  std::int32_t Scope = -1;
  // A definition by an expression or a constant, as formula text ("=0.2",
  // "=Sheet1!$A$1*2"); empty for a name of an area (Page, Area).
  std::u16string Formula;
  // The option bits a file gave the name (hidden, built-in, macro ...).
  std::uint16_t Options = 0;
};

class IcxSSFormulasCache {
public:
  virtual ~IcxSSFormulasCache() = default;

  // --- formula records (called by the cell storage) ---
  // Frees a record of this cache; a record the cache does not hold is left alone.
  virtual void DestroyFunction(TcxSSFuncRec* funcRec) = 0;
  // A new record of this cache copying tokens and result of funcRec (which
  // may belong to another book's cache); null for null.
  virtual TcxSSFuncRec* Clone(const TcxSSFuncRec* funcRec) = 0;
  // Takes over a record built outside the cache (pasted tokens) and returns
  // it; null when the cache keeps no formulas (the record is then freed).
  virtual TcxSSFuncRec* Add(std::unique_ptr<TcxSSFuncRec> funcRec) = 0;
  // Sets the sheet index a record belongs to (after a clone into another sheet).
  virtual void SetFunctionPage(TcxSSFuncRec* funcRec, std::int32_t page) = 0;
  // Sets the row a record belongs to (its cell moved; relative references follow).
  virtual void SetFunctionRow(TcxSSFuncRec* funcRec, std::int32_t row) = 0;
  // Number of live formula records.
  virtual std::int32_t FuncCount() const = 0;
  // Turns the stored text of the cell (col, row) of a page into a formula
  // record; the cell keeps its text as dtText when that fails. True when the
  // cell now holds a formula.
  virtual bool AddFunction(std::int32_t page, std::int32_t col, std::int32_t row) = 0;
  // The formula text regenerated from the record's tokens ("=" first), empty
  // when it cannot be built.
  virtual std::u16string FormulaText(const TcxSSFuncRec& funcRec) = 0;
  // What a formula cell shows: its result, formatted with the cell's number
  // format when hasFormat (which may set the text colour).
  virtual std::u16string FuncRecToDisplayText(TcxSSFuncRec* funcRec, std::uint16_t& color,
                                              bool hasFormat) = 0;
  // The current result of a formula.
  virtual TcxSSCellValue FuncValue(TcxSSFuncRec* funcRec) const = 0;
  // Destroys every record, clears the defined names and sets the lock count to 0.
  virtual void Clear() = 0;

  // --- locking and calculation (called by the book) ---
  // True while the lock count is at least 1 and no explicit recalculation runs;
  // setting true increments the count, false decrements it.
  virtual bool Lock() const = 0;
  virtual void SetLock(bool value) = 0;
  // The raw lock count, remembered and restored around a file load.
  virtual std::int32_t LockCount() const = 0;
  virtual void SetLockCount(std::int32_t value) = 0;
  // Set by the book around an explicit recalculation; makes Lock read false.
  virtual bool Updating() const = 0;
  virtual void SetUpdating(bool value) = 0;
  // Recalculates every formula when not locked and there are formulas.
  virtual void ReCalc() = 0;
  // Clears every result and evaluates all formulas in creation order.
  virtual void FullReCalc() = 0;
  // Set while a file is read: messages are suppressed, auto heights count every text.
  virtual bool IsLoading() const = 0;
  virtual void SetIsLoading(bool value) = 0;
  // Formula texts and cell names use R1C1 references.
  virtual bool RCRefStyle() const = 0;
  virtual void SetRCRefStyle(bool value) = 0;

  // --- other books (external references) ---
  // The books the formulas read besides this one; a token's book n stands for
  // the n-th (from 1).
  virtual const std::vector<TcxSSExternalBook>& ExternalBooks() const = 0;
  virtual void SetExternalBooks(std::vector<TcxSSExternalBook> books) = 0;
  // A formula that only reads a link keeps the result its file cached, which
  // stands for the link's value when the file kept no other; a cell of a
  // data table keeps its value; other formulas keep nothing.
  virtual void KeepFileResult(TcxSSFuncRec* funcRec, const TcxSSCellValue& value) = 0;

  // --- array formulas and data tables ---
  // Whether a record is a cell of an array formula or a data table, with
  // the range of cells that share it.
  virtual bool ArrayRange(const TcxSSFuncRec* funcRec, TRect& range) const = 0;
  // Whether a record is a cell of a data table.
  virtual bool IsDataTable(const TcxSSFuncRec* funcRec) const = 0;
  // The inputs of the data table a record is a cell of; false for another
  // record, or when an input no longer is one cell of the sheet.
  virtual bool DataTableInputs(const TcxSSFuncRec* funcRec, TcxSSDataTable& table) const = 0;
  // The ranges of the array formulas and data tables of a page, each once
  // (none at once when the book has none).
  virtual std::vector<TRect> ArrayRanges(std::int32_t page) const = 0;
  // Makes the formula of a cell of range a cell of the array formula over
  // range.
  virtual void SetArrayRange(TcxSSFuncRec* funcRec, const TRect& range) = 0;
  // Turns the cell (col, row) of a page into a cell of the data table over
  // range (the cells of its results) with those inputs. False when the cache
  // keeps no formulas.
  virtual bool AddDataTable(std::int32_t page, std::int32_t col, std::int32_t row,
                            const TRect& range, const TcxSSDataTable& table) = 0;
  // --- defined names ---
  // Appends a name and returns its index; -1 when validation refuses it (bad
  // characters, or the name already exists). Indexes never change.
  virtual std::int32_t DefineName(const std::u16string& name, std::int32_t page, const TRect& area,
                                  bool validate) = 0;
  // Defines names as given (their Page and Area, or their Formula, Scope and
  // Options): every name first, then the formulas are parsed, so that a
  // definition may use a name that follows it. A formula that cannot be
  // parsed gives #NAME! where the name is used. Validation refuses (index -1)
  // names with characters DefineName refuses or spelt like a live name of
  // the same scope. The indexes of the new names, in the order given.
  virtual std::vector<std::int32_t> DefineNames(const std::vector<TcxSSDefinedNameInfo>& names,
                                                bool validate) = 0;
  // Marks the first live entry of that name (case-insensitive) deleted; false when there is none.
  virtual bool DeleteName(const std::u16string& name) = 0;
  // Index of the first live entry of that name (case-insensitive), -1 when none.
  virtual std::int32_t FindName(const std::u16string& name) const = 0;
  virtual std::int32_t NameCount() const = 0;
  virtual TcxSSDefinedNameInfo NameAt(std::int32_t index) const = 0;
  // The formula of a name defined by an expression as a record whose cell
  // is A1 of the name's sheet (the first for a workbook name), for saving;
  // false for a name of an area.
  virtual bool NameFormula(std::int32_t index, TcxSSFuncRec& formula) const = 0;

  // --- sheet structure (references follow the sheets) ---
  virtual void UpdateOnDeleteSheet(std::int32_t sheet) = 0;
  virtual void UpdateOnExchangeSheets(std::int32_t sheet1, std::int32_t sheet2) = 0;
  // Called by the sheet before the storage inserts or deletes the whole
  // columns rect.Left..rect.Right or rows rect.Top..rect.Bottom of the page:
  // moves formula positions, references into that page and its defined names.
  virtual void UpdateRef(std::int32_t sheet, const TRect& rect, TcxSSBandEdit edit,
                         TcxSSBandAxis axis) = 0;

  // --- formulas placed elsewhere (paste) ---
  // True when every reference of the record resolves to a cell on the sheet.
  virtual bool ValidateRef(const TcxSSFuncRec* funcRec) const = 0;
  // Moves the relative parts of the sheet-qualified references of a record
  // placed dr rows and dc columns away from where its tokens came from.
  // False when a moved reference left the sheet.
  virtual bool UpdateExternalLinks(TcxSSFuncRec* funcRec, std::int32_t dr, std::int32_t dc) = 0;
};

// The stand-in used until the formula engine is installed.
class TcxSSBasicFormulasCache : public IcxSSFormulasCache {
public:
  void DestroyFunction(TcxSSFuncRec*) override {}
  TcxSSFuncRec* Clone(const TcxSSFuncRec*) override { return nullptr; }
  TcxSSFuncRec* Add(std::unique_ptr<TcxSSFuncRec> funcRec) override;
  void SetFunctionPage(TcxSSFuncRec*, std::int32_t) override {}
  void SetFunctionRow(TcxSSFuncRec*, std::int32_t) override {}
  std::int32_t FuncCount() const override { return 0; }
  bool AddFunction(std::int32_t, std::int32_t, std::int32_t) override { return false; }
  std::u16string FormulaText(const TcxSSFuncRec&) override { return {}; }
  std::u16string FuncRecToDisplayText(TcxSSFuncRec*, std::uint16_t&, bool) override { return {}; }
  TcxSSCellValue FuncValue(TcxSSFuncRec*) const override { return std::int32_t{0}; }
  void Clear() override;

  bool Lock() const override { return !FUpdating && FLockRef >= 1; }
  void SetLock(bool value) override { FLockRef += value ? 1 : -1; }
  std::int32_t LockCount() const override { return FLockRef; }
  void SetLockCount(std::int32_t value) override { FLockRef = value; }
  bool Updating() const override { return FUpdating; }
  void SetUpdating(bool value) override { FUpdating = value; }
  void ReCalc() override {}
  void FullReCalc() override {}
  bool IsLoading() const override { return FIsLoading; }
  void SetIsLoading(bool value) override { FIsLoading = value; }
  bool RCRefStyle() const override { return FRCRefStyle; }
  void SetRCRefStyle(bool value) override { FRCRefStyle = value; }

  // Keeps every name as given; refusing names is the engine's business.
  std::int32_t DefineName(const std::u16string& name, std::int32_t page, const TRect& area,
                          bool validate) override;
  std::vector<std::int32_t> DefineNames(const std::vector<TcxSSDefinedNameInfo>& names,
                                        bool validate) override;
  bool DeleteName(const std::u16string& name) override;
  std::int32_t FindName(const std::u16string& name) const override;
  std::int32_t NameCount() const override { return static_cast<std::int32_t>(FNames.size()); }
  TcxSSDefinedNameInfo NameAt(std::int32_t index) const override;
  bool NameFormula(std::int32_t, TcxSSFuncRec&) const override { return false; }
  const std::vector<TcxSSExternalBook>& ExternalBooks() const override { return FExternalBooks; }
  void SetExternalBooks(std::vector<TcxSSExternalBook> books) override {
    FExternalBooks = std::move(books);
  }
  void KeepFileResult(TcxSSFuncRec*, const TcxSSCellValue&) override {}
  bool ArrayRange(const TcxSSFuncRec*, TRect&) const override { return false; }
  bool IsDataTable(const TcxSSFuncRec*) const override { return false; }
  bool DataTableInputs(const TcxSSFuncRec*, TcxSSDataTable&) const override { return false; }
  std::vector<TRect> ArrayRanges(std::int32_t) const override { return {}; }
  void SetArrayRange(TcxSSFuncRec*, const TRect&) override {}
  bool AddDataTable(std::int32_t, std::int32_t, std::int32_t, const TRect&,
                    const TcxSSDataTable&) override {
    return false;
  }

  void UpdateOnDeleteSheet(std::int32_t) override {}
  void UpdateOnExchangeSheets(std::int32_t, std::int32_t) override {}
  void UpdateRef(std::int32_t, const TRect&, TcxSSBandEdit, TcxSSBandAxis) override {}
  bool ValidateRef(const TcxSSFuncRec*) const override { return true; }
  bool UpdateExternalLinks(TcxSSFuncRec*, std::int32_t, std::int32_t) override { return true; }

private:
  std::vector<TcxSSDefinedNameInfo> FNames;
  std::vector<TcxSSExternalBook> FExternalBooks;
  std::int32_t FLockRef = 0;
  bool FUpdating = false;
  bool FIsLoading = false;
  bool FRCRefStyle = false;
};

} // namespace tabulora
