#pragma once
// The formulas cache: every formula record of a book, its defined names, and
// the engine's entry points for the rest of the system (creating, cloning and
// dropping formula records, the formula and display texts, the lock).

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "formula/formula_book.h"
#include "formula/formula_types.h"

namespace tabulora {

class TcxSSFunctionHandler;

// The value of a formula as a variant: integer (0 for a record not yet
// evaluated), number, boolean, text or an error code.
using TcxFuncValue = std::variant<std::int32_t, double, bool, std::u16string, TcxSSErrorCode>;

enum class TNameValidation { Validate, NoValidation };

class TcxSSFormulasCache {
public:
  using TFuncList = std::list<std::unique_ptr<TcxSSFuncRec>>;

  explicit TcxSSFormulasCache(IcxFormulaBook& owner);
  virtual ~TcxSSFormulasCache();
  TcxSSFormulasCache(const TcxSSFormulasCache&) = delete;
  TcxSSFormulasCache& operator=(const TcxSSFormulasCache&) = delete;

  // Appends an already built record; the cache owns it from now on.
  virtual PcxSSFuncRec Add(std::unique_ptr<TcxSSFuncRec> function);
  // Turns the text of the cell at (col, row) of the page into a formula and
  // stores its canonical text. True when the cell now holds a formula.
  virtual bool AddFunction(int page, int col, int row);
  // An independent copy of the record (both token streams), owned by the
  // cache; null for null.
  virtual PcxSSFuncRec Clone(PcxSSFuncRec function);
  virtual bool DeleteName(std::u16string_view name);
  // The index of the new name, or -1 when validation refuses it.
  virtual int DefineName(std::u16string_view name, int page, const TRange& area,
                         TNameValidation validation);
  // Frees a record of this cache; a record the cache does not hold is left alone.
  virtual void DestroyFunction(PcxSSFuncRec function);
  // Drops every record and name and resets the lock.
  void Clear();

  bool Contains(PcxSSFuncRec function) const { return FIndex.count(function) != 0; }

  // The text a formula cell shows.
  std::u16string FuncRecToDisplayText(PcxSSFuncRec function, std::uint16_t& color,
                                      bool hasFormat);
  std::u16string ResultToDisplayText(const TcxSSFuncRec& function, std::uint16_t& color,
                                     bool hasFormat) const;
  // The formula text of a record ("=" first), empty when it cannot be built.
  std::u16string FormulaText(const TcxSSFuncRec& function);
  TcxFuncValue GetFuncValue(PcxSSFuncRec function) const;

  // Computes the record's result (nothing while locked, for a bad record, or
  // once a cycle was met in this calculation). Formula cells it refers to that
  // have no result are evaluated first, from an explicit work list, so long
  // chains of formulas do not nest native calls.
  virtual void Evaluate(PcxSSFuncRec function);
  // Recalculates every formula in creation order unless locked.
  virtual void ReCalc();

  // Cell values as evaluation reads them (the handler receives #REF! for a
  // page outside the book). False when there is no value of that kind.
  bool ReadCellText(TcxSSFunctionHandler& handler, int page, int row, int col,
                    std::u16string& text);
  bool ReadCellNumber(TcxSSFunctionHandler& handler, int page, int row, int col, double& value);
  bool ReadCellBoolean(TcxSSFunctionHandler& handler, int page, int row, int col);

  const TcxSSNamesDef& DefinedNames() const { return FDefinedNames; }
  TcxSSNamesDef Names() const { return FDefinedNames; }
  // The sheet list as formula text names it.
  TcxSSSheetsDef Sheets() const;
  int FuncCount() const { return static_cast<int>(FFuncList.size()); }
  // Every live record in creation order.
  const TFuncList& FuncList() const { return FFuncList; }
  TcxSSFunctionHandler& FuncHandler() { return *FFuncHandler; }
  IcxFormulaBook& Owner() const { return FOwner; }

  bool IsLoading() const { return FIsLoading; }
  void SetIsLoading(bool value) { FIsLoading = value; }
  bool RCRefStyle() const { return FRCRefStyle; }
  void SetRCRefStyle(bool value) { FRCRefStyle = value; }
  bool Updating() const { return FUpdating; }
  void SetUpdating(bool value) { FUpdating = value; }
  bool Lock() const { return !FUpdating && FLockRef >= 1; }
  void SetLock(bool value) { FLockRef += value ? 1 : -1; }
  int LockCount() const { return FLockRef; }

  bool HandlerError() const { return FHandlerError; }
  void SetHandlerError(bool value) { FHandlerError = value; }
  bool Cycled() const { return FCycled; }
  void SetCycled(bool value) { FCycled = value; }
  bool CalculationError() const { return FCalculationError; }

private:
  void FullRecalc();
  void EvaluateRecord(PcxSSFuncRec function);
  void EvaluateReferencedFirst(PcxSSFuncRec function);
  // The formula records without a result that the tokens of a record read.
  void PendingReferences(const TcxSSFuncRec& function, std::vector<PcxSSFuncRec>& pending) const;
  PcxSSFuncRec FormulaAt(int page, int col, int row) const;

  int FEvaluationDepth = 0;
  bool FCalculationError = false;
  bool FCycled = false;
  TcxSSNamesDef FDefinedNames;
  bool FHandlerError = false;
  bool FIsLoading = false;
  TFuncList FFuncList;
  std::unordered_map<TcxSSFuncRec*, TFuncList::iterator> FIndex;
  std::unique_ptr<TcxSSFunctionHandler> FFuncHandler;
  IcxFormulaBook& FOwner;
  bool FRCRefStyle = false;
  bool FUpdating = false;
  int FLockRef = 0;
};

} // namespace tabulora
