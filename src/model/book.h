#pragma once
// The workbook: the ordered pages with their visibility and the active page,
// the book-wide defaults and switches, the style cache, the formulas cache,
// the undo/redo history, the palette, the locale and the listener that turns
// model changes into the events below. TcxSpreadSheetBook is the book of the
// spreadsheet window: it starts with one sheet.

#include "model/book_sheet.h"
#include "model/book_view.h"
#include "model/formulas_cache_link.h"
#include "model/history_link.h"
#include "model/listener.h"
#include "model/model_types.h"
#include "platform/clipboard.h"
#include "platform/format_settings.h"
#include "styles/excel_palette.h"
#include "styles/style_model_links.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace tabulora {

class TcxSSCellObject;
class TcxSSStyleCache;
class TcxSSDefaultStyle;
class TcxCustomSpreadSheetBook;

// Makers of the formula engine and of the history for every new book; set
// once at start-up by a program that wants others. Without them a book gets
// the real formulas cache with the function library (CreateBookFormulasCache)
// and its own TcxSpreadSheetHistory.
struct TcxBookEngineFactories {
  std::function<std::unique_ptr<IcxSSFormulasCache>(TcxCustomSpreadSheetBook&)> FormulasCache;
  std::function<std::unique_ptr<IcxSSHistory>(TcxCustomSpreadSheetBook&)> History;
};
void SetBookEngineFactories(TcxBookEngineFactories factories);

class TcxCustomSpreadSheetBook : public IcxSSStyleCacheOwner {
public:
  TcxCustomSpreadSheetBook();
  ~TcxCustomSpreadSheetBook() override;
  TcxCustomSpreadSheetBook(const TcxCustomSpreadSheetBook&) = delete;
  TcxCustomSpreadSheetBook& operator=(const TcxCustomSpreadSheetBook&) = delete;

  // --- events (all optional; see TcxSSListener for which are raised while locked) ---
  std::function<void(TcxSSBookSheet&, const TPoint&, bool& CanSelect)> OnActiveCellChanging;
  std::function<void(TcxCustomSpreadSheetBook&, std::int32_t, bool& CanSelect)> OnActiveSheetChanging;
  std::function<void(TcxSSBookSheet&, std::int32_t ACol, std::int32_t ARow)> OnCellChange;
  std::function<void(TcxCustomSpreadSheetBook&, TcxSSBookSheet&)> OnSetSelection;
  std::function<void(TcxSSBookSheet&, std::u16string& ACaption)> OnChangeSheetCaption;
  std::function<void(TcxSSBookSheet&, std::int32_t AIndex, std::int32_t& ASize)> OnResizeCol;
  std::function<void(TcxSSBookSheet&, std::int32_t AIndex, std::int32_t& ASize)> OnResizeRow;
  std::function<void(TcxCustomSpreadSheetBook&, TcxSSBookSheet&, std::int32_t AIndex,
                     bool APrevVisible, bool AVisible)>
      OnChangeColVisible, OnChangeRowVisible;
  std::function<void(TcxSSBookSheet&, const TRect&, bool& UseDefaultStyle, bool& CanClear)> OnClearCells;
  std::function<void(TcxSSBookSheet&, std::int32_t ACol, std::int32_t ARow, bool& CanEdit)> OnEditing;
  std::function<void(TcxCustomSpreadSheetBook&)> OnHistoryChanged;
  std::function<void(TcxSSBookSheet&, const TRect&, bool AIsMerge, bool& CanMerge)> OnMergeCells;
  std::function<void(TcxCustomSpreadSheetBook&, std::int32_t APercent)> OnProgress;
  std::function<void(TcxCustomSpreadSheetBook&)> OnAfterCalculation;
  std::function<void(std::int32_t ASheet, bool& CanDelete)> OnDeleteSheet;
  std::function<void(std::int32_t ASheet1, std::int32_t ASheet2, bool& CanExchange)> OnExchangeSheets;
  std::function<void(TcxCustomSpreadSheetBook&, TRect&, bool& CanFormat)> OnFormatCells;
  std::function<void(TcxSSBookSheet&)> OnEndEdit;
  // DocumentModified changed (raised also while the book is locked).
  std::function<void(TcxCustomSpreadSheetBook&)> OnModifiedChanged;

  // --- owned services ---
  TcxSSStyleCache& StyleCache() const { return *FStyleCache; }
  TcxSSDefaultStyle& DefaultStyle() const;
  IcxSSFormulasCache& FormulasCache() const { return *FFormulasCache; }
  IcxSSHistory& History() const { return *FHistory; }
  TcxSSListener& Listener() { return FListener; }
  IcxSSBookView& View() const { return *FView; }
  // Installs the formula engine (replacing the one in use, which must hold no formulas).
  void SetFormulasCache(std::unique_ptr<IcxSSFormulasCache> cache);
  // Installs the history and wires its change notification to OnHistoryChanged.
  void SetHistory(std::unique_ptr<IcxSSHistory> history);
  // The view is not owned; null detaches it.
  void SetView(IcxSSBookView* view);

  // --- pages ---
  // Appends a sheet named APageName, taken as it is without the duplicate
  // check; when empty, "Sheet" + (page count + 1), or the next number after
  // it that no page uses (after a deletion "Sheet3" may already be there,
  // and a book must not hold one caption twice).
  virtual TcxSSBookSheet& AddSheetPage(const std::u16string& APageName = {});
  // Nothing for an invalid index or the only page; the page to activate is the
  // nearest visible one below, else above ("Cannot delete the last sheet" when none).
  virtual void DeleteSheet(std::int32_t ASheet);
  virtual void ExchangeSheets(std::int32_t ASheet1, std::int32_t ASheet2);
  std::int32_t PageCount() const { return static_cast<std::int32_t>(FPages.size()); }
  void SetPageCount(std::int32_t Value);
  std::int32_t ActivePage() const { return FActivePage; }
  // Hidden pages are skipped (forward, then backward); OnActiveSheetChanging may refuse.
  void SetActivePage(std::int32_t Value);
  TcxSSBookSheet& ActiveSheet() const { return Pages(FActivePage); }
  // "Invalid page number" for an index outside the page list.
  TcxSSBookSheet& Pages(std::int32_t AIndex) const;
  std::int32_t IndexOfSheet(const TcxSSBookSheet& sheet) const;
  bool PageVisible(std::int32_t APage) const;
  void SetPageVisible(std::int32_t APage, bool AVisible);

  // --- updates and calculation ---
  void BeginUpdate();
  void EndUpdate();
  // Recalculates (when AutoRecalc is on) and refreshes, unless locked.
  void UpdateControl();
  void Recalc();
  bool AutoRecalc() const { return !FFormulasCache->Lock(); }
  void SetAutoRecalc(bool Value);

  void ClearAll();
  void Assign(const TcxCustomSpreadSheetBook& Source);

  // --- files (.xls; defined with the file format code, src/xls/book_io.cpp) ---
  // "Invalid file %s name" when the file does not exist.
  void LoadFromFile(const std::string& AFileName);
  // Replaces the book's content by the workbook the stream holds. A stream
  // that is no workbook leaves the book as it was; a workbook that cannot be
  // read leaves one empty "Sheet1". Both raise "Invalid stream format: " with
  // what was wrong (and where, for a record).
  void LoadFromStream(std::istream& AStream);
  // Writes to a temporary file next to the target and renames it over the
  // target when complete: a failing save leaves the old file as it was.
  void SaveToFile(const std::string& AFileName);
  void SaveToStream(std::ostream& AStream);

  // --- clipboard (defined with the clipboard code, src/editing/sheet_clipboard.cpp) ---
  // The rectangle of a sheet in the own clipboard format, without the final
  // CR LF; ALiteralTexts gets the block indexes of its literal texts, which
  // travel in the companion format.
  virtual TClipboardBytes SaveClipboardCells(const TcxSSBookSheet& ASheet, const TRect& ARect,
                                             std::vector<std::uint32_t>& ALiteralTexts) const;
  // Pastes the clipboard's own-format data with its top-left cell at (ACol,
  // ARow) and puts the pasted rectangle into ARect (left empty when locked
  // cells prevent the paste). False, and nothing else, when the clipboard
  // holds no such data. ESpreadSheetError when the target meets a merged
  // area, when the data is damaged or when it does not fit on the sheet:
  // nothing is pasted then.
  virtual bool LoadClipboardCells(TcxSSBookSheet& ASheet, std::int32_t ACol, std::int32_t ARow,
                                  TRect& ARect);

  // --- defined names ---
  std::int32_t DefineName(const std::u16string& AName, std::int32_t APage, const TRect& ARect);
  std::int32_t DefineNameEx(const std::u16string& AName, std::int32_t APage, bool AFlag,
                            const TRect& ARect);
  // A name of a sheet (Scope) or of the workbook, for an area (Page, Area) or
  // a formula ("=0.2"); -1 when its spelling is refused or taken in that
  // scope. A formula the engine cannot read gives #NAME! where it is used.
  std::int32_t DefineName(const TcxSSDefinedNameInfo& AName);
  bool DeleteName(const std::u16string& AName);
  // Index of the first live name defined exactly as (ASheet, ARect), -1 when none.
  std::int32_t HasRectName(std::int32_t ASheet, const TRect& ARect) const;
  // A1 or R1C1 name of a rectangle ("B3:D5", or "B3 x D5" as text); with
  // IsText a name defined exactly for it is preferred.
  std::u16string CellsNameByRef(std::int32_t ASheet, const TRect& ACellsRef, bool IsText) const;
  std::vector<TcxSSDefinedNameInfo> DefinedNames() const;

  // --- forwarded to the active sheet / applied to every sheet ---
  // The access object of a cell of the active sheet; the caller frees it.
  std::unique_ptr<TcxSSCellObject> GetCellObject(std::int32_t ACol, std::int32_t ARow) const;
  TPoint ActiveCell() const { return ActiveSheet().ActiveCell(); }
  void SetActiveCell(const TPoint& value) { ActiveSheet().SetActiveCell(value); }
  TRect SelectionRect() const { return ActiveSheet().SelectionRect(); }
  void SetSelectionRect(const TRect& value) { ActiveSheet().SetSelectionRect(value); }
  bool ShowHeaders() const { return ActiveSheet().ShowHeaders(); }
  void SetShowHeaders(bool value);
  bool ShowGrid() const { return FShowGrid; }
  void SetShowGrid(bool value);
  bool ShowFormulas() const { return FShowFormulas; }
  void SetShowFormulas(bool value);
  // Closes the in-place editor of the view (before operations on many cells).
  void DeactivateEditor() { FView->DeactivateEditor(); }

  // --- defaults and switches ---
  std::int32_t DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(std::int32_t value);
  std::int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(std::int32_t value);
  std::uint8_t Precision() const { return FFloatPrecision; }
  void SetPrecision(std::uint8_t value);
  bool R1C1ReferenceStyle() const { return FFormulasCache->RCRefStyle(); }
  void SetR1C1ReferenceStyle(bool value);
  bool RowsAutoHeight() const { return FRowsAutoHeight; }
  void SetRowsAutoHeight(bool value) { FRowsAutoHeight = value; }
  bool ExcelProtectionStyle() const { return FExcelProtectionStyle; }
  void SetExcelProtectionStyle(bool value) { FExcelProtectionStyle = value; }
  bool Protected() const { return FProtected; }
  void SetProtected(bool value) { FProtected = value; }
  bool ReadOnly() const { return FReadOnly; }
  // Also sets the read-only state of the default style.
  void SetReadOnly(bool value);
  bool DocumentModified() const { return FModified; }
  void SetDocumentModified(bool value);
  // True while a file is loaded into the book (rows beyond the dimension are dropped).
  bool IsLoaded() const { return FIsLoaded; }
  void SetIsLoaded(bool value) { FIsLoaded = value; }
  bool IsDataLoading() const { return FIsDataLoading; }
  void SetIsDataLoading(bool value) { FIsDataLoading = value; }
  void SetPalette(const TcxExcelPalette& APalette) { FPalette = APalette; }
  // Replaces the default style record's contents (loading); every sheet's
  // content extents follow.
  void SetDefaultStyle(const TcxSSCellStyleRec& ARec);
  const TFormatSettings& FormatSettings() const { return FFormatSettings; }
  // New locale conventions (a change of the regional settings); the view follows.
  void SetFormatSettings(const TFormatSettings& value);
  void SetControlFont(const TcxSSControlFont& value) { FControlFont = value; }

  // --- IcxSSStyleCacheOwner ---
  TcxSSControlFont ControlFont() const override { return FControlFont; }
  const TcxExcelPalette& Palette() const override { return FPalette; }
  void MarkModified() override {
    if (!FModified) SetDocumentModified(true);
  }
  bool IsLoading() const override { return FIsDataLoading; }
  bool IsReadOnly() const override { return FReadOnly; }
  void DefaultStyleChanged(const TcxSSCellStyleRec& oldStyle,
                           const TcxSSCellStyleRec& newStyle) override;

  // Every sheet's cached content extents are dropped.
  void InvalidateContentExtents();
  // The tabs of the view are repainted (unless locked).
  void RefreshTabs();

private:
  void FreePages();

  TcxExcelPalette FPalette;
  TcxSSControlFont FControlFont;
  TFormatSettings FFormatSettings;
  std::vector<std::unique_ptr<TcxSSBookSheet>> FPages;
  std::vector<bool> FPageVisible;
  std::int32_t FActivePage = 0;
  std::int32_t FDefaultColWidth = 85;
  std::int32_t FDefaultRowHeight = 20;
  std::uint8_t FFloatPrecision = 2;
  bool FRowsAutoHeight = true;
  bool FExcelProtectionStyle = true;
  bool FProtected = false;
  bool FReadOnly = false;
  bool FShowGrid = true;
  bool FShowFormulas = false;
  bool FModified = false;
  bool FIsLoaded = false;
  bool FIsDataLoading = false;
  TcxSSListener FListener;
  TcxSSNoView FNoView;
  IcxSSBookView* FView = &FNoView;
  std::unique_ptr<IcxSSHistory> FHistory;
  std::unique_ptr<TcxSSStyleCache> FStyleCache;
  std::unique_ptr<IcxSSFormulasCache> FFormulasCache;
};

class TcxSpreadSheetBook : public TcxCustomSpreadSheetBook {
public:
  // Created with one sheet, "Sheet1".
  TcxSpreadSheetBook();
};

} // namespace tabulora
