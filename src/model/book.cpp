/*
 * Implements the workbook. It builds its history and formulas cache from the registered factories
 * and falls back to defaults when a factory is missing or returns null. It keeps the page list and
 * a parallel visibility vector in step. Page edits first ask the listener, which may refuse; they
 * then close the view's editor, clear the history where sheets go away, and let the formulas cache
 * move its references. BeginUpdate and EndUpdate lock the listener and the cache as a pair, and
 * TUpdateScope ties that pair to a scope. Names go to the formulas cache, and book-wide switches
 * are applied to each sheet.
 */
#include "model/book.h"

#include "editing/sheet_cells_structure.h"
#include "model/book_formula_link.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"

#include <algorithm>

namespace tabulora {

namespace {

// A function-local static, so the factories exist at first use and are shared by every book made
// afterwards.
TcxBookEngineFactories& EngineFactories() {
  static TcxBookEngineFactories factories;
  return factories;
}

std::u16string DecimalText(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Column letters: bijective base 26 (0 -> A, 25 -> Z, 26 -> AA).
std::u16string ColumnLetters(std::int32_t col) {
  std::u16string letters;
  // Widened and offset by one, so that each pass can subtract one before taking a digit. Column 27
  // gives n=28: 27%26=1 gives 'B', then n=1 gives 'A', so the result is "AB".
  std::int64_t n = static_cast<std::int64_t>(col) + 1;
  while (n > 0) {
    --n;
    letters.insert(letters.begin(), static_cast<char16_t>(u'A' + n % 26));
    n /= 26;
  }
  return letters;
}

// Runs the book's EndUpdate when leaving the scope, also on an exception.
class TUpdateScope {
public:
  // Pairs BeginUpdate with the EndUpdate of the destructor, so a throw inside the scope still
  // unlocks the book.
  explicit TUpdateScope(TcxCustomSpreadSheetBook& book) : FBook(book) { FBook.BeginUpdate(); }
  ~TUpdateScope() { FBook.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
  TcxCustomSpreadSheetBook& FBook;
};

} // namespace

void SetBookEngineFactories(TcxBookEngineFactories factories) {
  EngineFactories() = std::move(factories);
}

TcxCustomSpreadSheetBook::TcxCustomSpreadSheetBook()
    : FPalette(DefaultExcelPalette()), FListener(*this) {
  const TcxBookEngineFactories& factories = EngineFactories();
  // A factory may be absent or return null; either way the default maker is used.
  FHistory = factories.History ? factories.History(*this) : nullptr;
  if (!FHistory) FHistory = CreateSpreadSheetHistory(*this);
  // The callback captures this, so the history must not outlive the book.
  FHistory->SetOnChange([this] { FListener.HistoryChanged(); });
  FStyleCache = std::make_unique<TcxSSStyleCache>(*this);
  FFormulasCache = factories.FormulasCache ? factories.FormulasCache(*this) : nullptr;
  if (!FFormulasCache) FFormulasCache = CreateBookFormulasCache(*this);
}

TcxCustomSpreadSheetBook::~TcxCustomSpreadSheetBook() {
  // A book that is going tells no handler: their owners may be gone already
  // (a window's handlers, a test's counters declared after the book).
  FListener.Lock();
  // Snapshots of the history refer to sheets; sheets give their records back
  // to the caches, so they go before the caches.
  FHistory->Clear();
  FreePages();
}

TcxSSDefaultStyle& TcxCustomSpreadSheetBook::DefaultStyle() const {
  return FStyleCache->DefaultStyle();
}

void TcxCustomSpreadSheetBook::SetFormulasCache(std::unique_ptr<IcxSSFormulasCache> cache) {
  // Recorded snapshots hold copies of formulas in the cache being replaced.
  FHistory->Clear();
  // A null cache installs a TcxSSBasicFormulasCache, not the CreateBookFormulasCache default that
  // the constructor uses.
  FFormulasCache = cache ? std::move(cache) : std::make_unique<TcxSSBasicFormulasCache>();
}

void TcxCustomSpreadSheetBook::SetHistory(std::unique_ptr<IcxSSHistory> history) {
  FHistory = history ? std::move(history) : std::make_unique<TcxSSNoHistory>();
  // The new history object needs the change callback wired again.
  FHistory->SetOnChange([this] { FListener.HistoryChanged(); });
}

// FView is never null: detaching falls back to the book's own FNoView.
void TcxCustomSpreadSheetBook::SetView(IcxSSBookView* view) { FView = view ? view : &FNoView; }

// ---- pages -------------------------------------------------------------------

void TcxCustomSpreadSheetBook::FreePages() {
  FPages.clear();
  FPageVisible.clear();
}

TcxSSBookSheet& TcxCustomSpreadSheetBook::AddSheetPage(const std::u16string& APageName) {
  // Locks updates, so no refresh or recalculation happens while the page is half built.
  TUpdateScope update(*this);
  auto sheet = std::make_unique<TcxSSBookSheet>(*this);
  std::u16string caption = APageName;
  // Clearing the caption when a page already uses it sends the loop on to the next number. With
  // pages Sheet1 and Sheet3, the count of 2 first tries Sheet3, finds it taken, and settles on
  // Sheet4.
  for (std::int32_t number = PageCount() + 1; caption.empty(); ++number) {
    caption = ResString(TResString::sDefaultSheetName) + DecimalText(number);
    for (const auto& page : FPages)
      if (SameTextIgnoreCase(page->Caption(), caption)) caption.clear();
  }
  sheet->DataStorage().SetCaption(std::move(caption));
  FPages.push_back(std::move(sheet));
  FPageVisible.push_back(true);
  // The first page of an empty book becomes the active one.
  if (FPages.size() == 1) FActivePage = 0;
  return *FPages.back();
}

void TcxCustomSpreadSheetBook::DeleteSheet(std::int32_t ASheet) {
  if (ASheet < 0 || ASheet >= PageCount() || PageCount() == 1) return;
  // The listener may refuse the deletion; nothing has changed yet.
  if (!FListener.DeletingSheet(ASheet)) return;
  std::int32_t target = -1;
  // Picks the nearest visible page below the deleted one, else the nearest visible page above.
  for (std::int32_t i = ASheet - 1; i >= 0 && target < 0; --i)
    if (FPageVisible[i]) target = i;
  for (std::int32_t i = ASheet + 1; i < PageCount() && target < 0; ++i)
    if (FPageVisible[i]) target = i;
  // Thrown before the editor, the history or the pages are touched.
  if (target < 0) throw ESpreadSheetError(ResString(TResString::sCannotDeleteLastSheet));

  FView->DeactivateEditor();
  // Recorded steps point at their sheets; none may outlive its sheet.
  FHistory->Clear();
  FActivePage = target;
  // target is an index taken before the erase, so one above the deleted page moves down by one.
  // Deleting page 1 with target 2 leaves page 1 active.
  if (ASheet < FActivePage) --FActivePage;
  FPages.erase(FPages.begin() + ASheet);
  FPageVisible.erase(FPageVisible.begin() + ASheet);
  // The cache shifts references to later pages once the page list already matches.
  FFormulasCache->UpdateOnDeleteSheet(ASheet);
  RefreshTabs();
  FListener.Refresh();
  UpdateControl();
}

void TcxCustomSpreadSheetBook::ExchangeSheets(std::int32_t ASheet1, std::int32_t ASheet2) {
  if (ASheet1 < 0 || ASheet1 >= PageCount() || ASheet2 < 0 || ASheet2 >= PageCount()) return;
  if (!FListener.ExchangingSheets(ASheet1, ASheet2)) return;
  // Visibility travels with each page, and the active index follows its sheet.
  std::swap(FPages[ASheet1], FPages[ASheet2]);
  const bool visible1 = FPageVisible[ASheet1];
  FPageVisible[ASheet1] = FPageVisible[ASheet2];
  FPageVisible[ASheet2] = visible1;
  if (FActivePage == ASheet1)
    FActivePage = ASheet2;
  else if (FActivePage == ASheet2)
    FActivePage = ASheet1;
  // The history is not cleared here; the formula references follow the swapped sheets, then the
  // book recalculates.
  FFormulasCache->UpdateOnExchangeSheets(ASheet1, ASheet2);
  RefreshTabs();
  Recalc();
}

void TcxCustomSpreadSheetBook::SetPageCount(std::int32_t Value) {
  // Negative counts become 0. Shrinking drops the last pages after closing the editor and clearing
  // the history, and resets the active page to 0. Growing appends pages with default captions.
  Value = std::max(Value, 0);
  if (Value == PageCount()) return;
  TUpdateScope update(*this);
  if (Value < PageCount()) {
    // An edit open on a page about to go ends first, while its sheet is there.
    FView->DeactivateEditor();
    FHistory->Clear();
    FPages.resize(static_cast<std::size_t>(Value));
    FPageVisible.resize(static_cast<std::size_t>(Value));
    FActivePage = 0;
  } else {
    while (PageCount() < Value) AddSheetPage();
  }
}

void TcxCustomSpreadSheetBook::SetActivePage(std::int32_t Value) {
  if (Value == FActivePage || Value < 0 || Value >= PageCount()) return;
  // A hidden target moves forward to the next visible page; if every later page is hidden, it
  // moves backward. With visibility [shown, hidden, hidden, shown] and Value 1, page 3 becomes
  // active.
  if (!FPageVisible[Value]) {
    while (Value < PageCount() - 1 && !FPageVisible[Value]) ++Value;
    while (Value > 0 && !FPageVisible[Value]) --Value;
  }
  if (!FListener.ActiveSheetChanging(Value)) return;
  FView->DeactivateEditor();
  FActivePage = Value;
  TcxSSBookSheet& sheet = ActiveSheet();
  // The kept selection is checked again against the newly active sheet's storage.
  sheet.SetSelectionRect(sheet.DataStorage().CheckSelectionRect(sheet.SelectionRect()));
  RefreshTabs();
  FListener.Refresh();
}

TcxSSBookSheet& TcxCustomSpreadSheetBook::Pages(std::int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= PageCount())
    throw ESpreadSheetError(ResString(TResString::sInvalidPageNumber));
  return *FPages[static_cast<std::size_t>(AIndex)];
}

std::int32_t TcxCustomSpreadSheetBook::IndexOfSheet(const TcxSSBookSheet& sheet) const {
  // Matches by identity, not by content; -1 for a sheet of another book.
  for (std::size_t i = 0; i < FPages.size(); ++i)
    if (FPages[i].get() == &sheet) return static_cast<std::int32_t>(i);
  return -1;
}

bool TcxCustomSpreadSheetBook::PageVisible(std::int32_t APage) const {
  if (APage < 0 || APage >= PageCount()) return false;
  return FPageVisible[static_cast<std::size_t>(APage)];
}

void TcxCustomSpreadSheetBook::SetPageVisible(std::int32_t APage, bool AVisible) {
  if (APage < 0 || APage >= PageCount() || FPageVisible[APage] == AVisible) return;
  FPageVisible[static_cast<std::size_t>(APage)] = AVisible;
  RefreshTabs();
}

void TcxCustomSpreadSheetBook::RefreshTabs() {
  // The view is not asked to repaint while the listener is locked.
  if (!FListener.IsLocked()) FView->RefreshTabs();
}

// ---- updates and calculation -------------------------------------------------

void TcxCustomSpreadSheetBook::BeginUpdate() {
  FListener.Lock();
  // Locking the cache also turns AutoRecalc off, since AutoRecalc reads the negated lock.
  FFormulasCache->SetLock(true);
}

void TcxCustomSpreadSheetBook::EndUpdate() {
  FFormulasCache->SetLock(false);
  FListener.Unlock();
  RefreshTabs();
  // Recalculates and refreshes only when the listener is no longer locked.
  if (!FListener.IsLocked()) UpdateControl();
}

void TcxCustomSpreadSheetBook::UpdateControl() {
  if (FListener.IsLocked()) return;
  if (AutoRecalc()) Recalc();
  FView->Refresh();
}

// Does nothing while locked. The cache's updating flag is reset on both the normal and the
// exception path, and the exception is rethrown.
void TcxCustomSpreadSheetBook::Recalc() {
  if (FListener.IsLocked()) return;
  FFormulasCache->SetUpdating(true);
  try {
    if (PageCount() > 0) FFormulasCache->ReCalc();
  } catch (...) {
    FFormulasCache->SetUpdating(false);
    throw;
  }
  FFormulasCache->SetUpdating(false);
  // AfterCalculation is raised only when the book holds at least one function.
  if (FFormulasCache->FuncCount() > 0) FListener.AfterCalculation();
  FView->Refresh();
}

void TcxCustomSpreadSheetBook::SetAutoRecalc(bool Value) {
  // Turning auto calculation off just locks the cache. Turning it on unlocks the cache and always
  // recalculates, even when it was already on.
  if (!Value) {
    if (AutoRecalc()) FFormulasCache->SetLock(true);
    return;
  }
  if (!AutoRecalc()) FFormulasCache->SetLock(false);
  Recalc();
}

void TcxCustomSpreadSheetBook::SetDocumentModified(bool value) {
  // OnModifiedChanged fires only on a real change.
  if (FModified == value) return;
  FModified = value;
  if (OnModifiedChanged) OnModifiedChanged(*this);
}

void TcxCustomSpreadSheetBook::ClearAll() {
  // An open edit ends while its sheet is there (loading a file clears all).
  FView->DeactivateEditor();
  // The history first: its steps hold formula copies that go back to the cache.
  FHistory->Clear();
  FreePages();
  // Pages go before the formulas and style caches, because sheets hand their records back to those
  // caches.
  FFormulasCache->Clear();
  FStyleCache->Clear();
  FActivePage = 0;
  RefreshTabs();
  FListener.Refresh();
}

void TcxCustomSpreadSheetBook::Assign(const TcxCustomSpreadSheetBook& Source) {
  if (&Source == this) return;
  // The listener stays locked while copying, so no events fire. It is unlocked before rethrowing
  // when a step fails.
  FListener.Lock();
  try {
    ClearAll();
    FStyleCache->SetDefaultStyle(*Source.StyleCache().DefaultStyleRec());
    FPalette = Source.FPalette;
    // ClearAll leaves no pages; each source page gets a fresh page, which then copies the source.
    for (std::int32_t i = 0; i < Source.PageCount(); ++i) AddSheetPage().Assign(Source.Pages(i));
  } catch (...) {
    FListener.Unlock();
    throw;
  }
  FListener.Unlock();
  // Set after unlocking, so the listener may still refuse the active page.
  SetActivePage(Source.ActivePage());
  SetReadOnly(Source.ReadOnly());
}

// ---- names -------------------------------------------------------------------

std::int32_t TcxCustomSpreadSheetBook::DefineName(const std::u16string& AName, std::int32_t APage,
                                                  const TRect& ARect) {
  // The two-argument form always passes true for the flag that DefineNameEx exposes.
  return FFormulasCache->DefineName(AName, APage, ARect, true);
}

std::int32_t TcxCustomSpreadSheetBook::DefineNameEx(const std::u16string& AName, std::int32_t APage,
                                                    bool AFlag, const TRect& ARect) {
  return FFormulasCache->DefineName(AName, APage, ARect, AFlag);
}

std::int32_t TcxCustomSpreadSheetBook::DefineName(const TcxSSDefinedNameInfo& AName) {
  // The cache takes a list of names and returns one index for each; the single result is the
  // first.
  return FFormulasCache->DefineNames({AName}, true).front();
}

bool TcxCustomSpreadSheetBook::DeleteName(const std::u16string& AName) {
  return FFormulasCache->DeleteName(AName);
}

std::int32_t TcxCustomSpreadSheetBook::HasRectName(std::int32_t ASheet, const TRect& ARect) const {
  const std::int32_t count = FFormulasCache->NameCount();
  for (std::int32_t i = 0; i < count; ++i) {
    // Deleted names keep their slots, so the returned index counts them.
    const TcxSSDefinedNameInfo name = FFormulasCache->NameAt(i);
    if (!name.IsDeleted && name.Page == ASheet && name.Area == ARect) return i;
  }
  return -1;
}

std::u16string TcxCustomSpreadSheetBook::CellsNameByRef(std::int32_t ASheet, const TRect& ACellsRef,
                                                        bool IsText) const {
  // With IsText, an exactly matching live name replaces the reference text.
  if (IsText) {
    const std::int32_t index = HasRectName(ASheet, ACellsRef);
    if (index >= 0) return FFormulasCache->NameAt(index).Name;
  }
  const bool r1c1 = R1C1ReferenceStyle();
  auto cellName = [r1c1](std::int32_t col, std::int32_t row) {
    const std::int64_t r = static_cast<std::int64_t>(row) + 1;
    const std::int64_t c = static_cast<std::int64_t>(col) + 1;
    // Rows and columns are widened before adding one. Left 1, Top 2, Right 3, Bottom 4 gives
    // "B3:D5" in A1 style and "R3C2:R5C4" in R1C1 style.
    return r1c1 ? u"R" + DecimalText(r) + u"C" + DecimalText(c) : ColumnLetters(col) + DecimalText(r);
  };
  std::u16string result = cellName(ACellsRef.Left, ACellsRef.Top);
  if (ACellsRef.Left != ACellsRef.Right || ACellsRef.Top != ACellsRef.Bottom)
    result += (IsText ? ResString(TResString::sRangeSeparator) : std::u16string(u":")) +
              cellName(ACellsRef.Right, ACellsRef.Bottom);
  return result;
}

std::vector<TcxSSDefinedNameInfo> TcxCustomSpreadSheetBook::DefinedNames() const {
  std::vector<TcxSSDefinedNameInfo> names;
  const std::int32_t count = FFormulasCache->NameCount();
  for (std::int32_t i = 0; i < count; ++i) names.push_back(FFormulasCache->NameAt(i));
  return names;
}

// ---- switches and defaults ---------------------------------------------------

void TcxCustomSpreadSheetBook::SetShowHeaders(bool value) {
  // Nothing is kept book-wide; ShowHeaders reads from the active sheet.
  for (auto& page : FPages) page->SetShowHeaders(value);
}

void TcxCustomSpreadSheetBook::SetShowGrid(bool value) {
  FShowGrid = value;
  for (auto& page : FPages) page->SetShowGrid(value);
}

void TcxCustomSpreadSheetBook::SetShowFormulas(bool value) {
  FShowFormulas = value;
  for (auto& page : FPages) page->SetShowFormulas(value);
}

void TcxCustomSpreadSheetBook::SetDefaultColWidth(std::int32_t value) {
  FDefaultColWidth = value;
  for (auto& page : FPages) page->Cols().SetDefaultSize(value);
}

void TcxCustomSpreadSheetBook::SetDefaultRowHeight(std::int32_t value) {
  FDefaultRowHeight = value;
  for (auto& page : FPages) page->Rows().SetDefaultSize(value);
}

void TcxCustomSpreadSheetBook::SetPrecision(std::uint8_t value) {
  if (value == FFloatPrecision) return;
  FFloatPrecision = value;
  // Values are redrawn with the new number of decimals.
  UpdateControl();
}

void TcxCustomSpreadSheetBook::SetR1C1ReferenceStyle(bool value) {
  // The style is stored in the formulas cache, not in the book.
  if (value == FFormulasCache->RCRefStyle()) return;
  FFormulasCache->SetRCRefStyle(value);
  UpdateControl();
}

void TcxCustomSpreadSheetBook::SetReadOnly(bool value) {
  FReadOnly = value;
  // The default style follows, so cells without their own style share the book's read-only state.
  DefaultStyle().SetReadOnly(value);
}

void TcxCustomSpreadSheetBook::SetDefaultStyle(const TcxSSCellStyleRec& ARec) {
  FStyleCache->SetDefaultStyle(ARec);
  // The stored content extents of every sheet may depend on the default style, so they are
  // dropped.
  InvalidateContentExtents();
  FListener.Refresh();
}

void TcxCustomSpreadSheetBook::SetFormatSettings(const TFormatSettings& value) {
  FFormatSettings = value;
  UpdateControl();
}

void TcxCustomSpreadSheetBook::DefaultStyleChanged(const TcxSSCellStyleRec& oldStyle,
                                                   const TcxSSCellStyleRec& newStyle) {
  FListener.DefaultStyleChanged(oldStyle, newStyle);
}

void TcxCustomSpreadSheetBook::InvalidateContentExtents() {
  for (auto& page : FPages) page->DataStorage().InvalidateContentExtents();
}

// The base constructor starts with no pages; this book adds one with the default caption.
TcxSpreadSheetBook::TcxSpreadSheetBook() { AddSheetPage(); }

std::unique_ptr<TcxSSCellObject> TcxCustomSpreadSheetBook::GetCellObject(std::int32_t ACol,
                                                                        std::int32_t ARow) const {
  return ActiveSheet().GetCellObject(ACol, ARow);
}

} // namespace tabulora
