/*
 * Implements the core of one sheet: its storage is made at construction, and its grid and formula
 * switches start from the owning book's. Captions are checked against the other pages, user-set
 * header sizes mark the book and are recorded for undo, and the view switches refresh the listener
 * only when they change.
 */
#include "model/book_sheet.h"

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

namespace tabulora {

TcxSSBookSheet::TcxSSBookSheet(TcxCustomSpreadSheetBook& owner)
    : FOwner(owner),
      FDataStorage(std::make_unique<TcxSSDataStorage>(*this)),
      FShowGrid(owner.ShowGrid()),
      FShowFormulas(owner.ShowFormulas()) {}

TcxSSBookSheet::~TcxSSBookSheet() = default;

std::unique_ptr<TcxSSCellObject> TcxSSBookSheet::GetCellObject(std::int32_t ACol, std::int32_t ARow) {
  return FDataStorage->CreateAccessCellObject(ACol, ARow);
}

std::int32_t TcxSSBookSheet::PageIndex() const { return FOwner.IndexOfSheet(*this); }

void TcxSSBookSheet::Assign(const TcxSSBookSheet& Source) {
  // Self-assignment does nothing; the protection and read-only flags are copied along with the
  // view switches.
  if (&Source == this) return;
  FProtected = Source.FProtected;
  FReadOnly = Source.FReadOnly;
  FShowGrid = Source.FShowGrid;
  FShowHeaders = Source.FShowHeaders;
  FShowFormulas = Source.FShowFormulas;
  FDataStorage->Assign(Source.DataStorage());
  Cols().Assign(Source.Cols());
  Rows().Assign(Source.Rows());
}

void TcxSSBookSheet::SetCaption(std::u16string Value) {
  FOwner.Listener().SheetCaptionChanging(*this, Value);
  // The comparison comes after OnChangeSheetCaption is raised. A caption equal to the current one
  // ends here, without the uniqueness test or a refresh.
  if (Value == Caption()) return;
  for (std::int32_t i = 0; i < FOwner.PageCount(); ++i) {
    const TcxSSBookSheet& other = FOwner.Pages(i);
    if (&other != this && SameTextIgnoreCase(other.Caption(), Value))
      throw ESpreadSheetError(ResString(TResString::sSheetCaptionInvalid));
  }
  FDataStorage->SetCaption(std::move(Value));
  FOwner.RefreshTabs();
  FOwner.UpdateControl();
}

void TcxSSBookSheet::SetDimension(std::int32_t ACols, std::int32_t ARows) {
  // SetDimension(10, 20) gives dimension {11, 21} and capacity {10, 20}.
  FDataStorage->SetDimension({ACols + 1, ARows + 1});
  FDataStorage->SetCapacity({ACols, ARows});
}

void TcxSSBookSheet::SetHeaderSize(TcxSSHeaderType AKind, std::int32_t AIndex, std::int32_t ASize) {
  TcxSSHeader& header = FDataStorage->GetHeader(AKind);
  // The element is compared before and after, so a size that leaves it unchanged marks nothing and
  // records no undo step.
  const TcxSSHeaderElement before = header.Element(AIndex);
  header.SetElementSize(AIndex, ASize);
  if (header.Element(AIndex) == before) return;
  // A size the user set is saved with the file: without the flag a Close
  // would not ask, and the size would be lost.
  FOwner.MarkModified();
  IcxSSHistory& history = FOwner.History();
  if (history.AcceptsActions()) history.RecordHeaderChange(*this, AKind, AIndex, before);
}

void TcxSSBookSheet::SetShowGrid(bool value) {
  // An unchanged value returns without a refresh, as in the other two switches.
  if (FShowGrid == value) return;
  FShowGrid = value;
  FOwner.Listener().Refresh();
}

void TcxSSBookSheet::SetShowHeaders(bool value) {
  if (FShowHeaders == value) return;
  FShowHeaders = value;
  FOwner.Listener().Refresh();
}

void TcxSSBookSheet::SetShowFormulas(bool value) {
  if (FShowFormulas == value) return;
  FShowFormulas = value;
  FOwner.Listener().Refresh();
}

} // namespace tabulora
