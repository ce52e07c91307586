/*
 * Implements the formula-less cache's names and reset. Names are appended to FNames and addressed
 * by their position. Deleting a name only flags its entry, so later indexes stay put, and lookups
 * skip flagged entries, comparing names without regard to case.
 */
#include "model/formulas_cache_link.h"

#include "formula/formula_types.h"
#include "platform/unicode_text.h"

namespace tabulora {

// The parameter owns the record, so the record is freed when this returns; this cache keeps no
// formulas.
TcxSSFuncRec* TcxSSBasicFormulasCache::Add(std::unique_ptr<TcxSSFuncRec>) { return nullptr; }

void TcxSSBasicFormulasCache::Clear() {
  FNames.clear();
  FExternalBooks.clear();
  FLockRef = 0;
}

std::int32_t TcxSSBasicFormulasCache::DefineName(const std::u16string& name, std::int32_t page,
                                                 const TRect& area, bool) {
  TcxSSDefinedNameInfo info;
  info.Name = name;
  info.Page = page;
  info.Area = area;
  FNames.push_back(std::move(info));
  // The index is the entry's position, so the first name gets 0 and the third gets 2.
  return static_cast<std::int32_t>(FNames.size()) - 1;
}

std::vector<std::int32_t> TcxSSBasicFormulasCache::DefineNames(
    const std::vector<TcxSSDefinedNameInfo>& names, bool) {
  std::vector<std::int32_t> indexes;
  for (const TcxSSDefinedNameInfo& name : names) {
    FNames.push_back(name);
    indexes.push_back(static_cast<std::int32_t>(FNames.size()) - 1);
  }
  return indexes;
}

bool TcxSSBasicFormulasCache::DeleteName(const std::u16string& name) {
  const std::int32_t index = FindName(name);
  if (index < 0) return false;
  // The entry stays in FNames so that later indexes keep pointing at their names. FindName then
  // skips it, and DefineName gives a name of the same spelling a new index.
  FNames[index].IsDeleted = true;
  FNames[index].Area = {-1, -1, -1, -1};
  return true;
}

std::int32_t TcxSSBasicFormulasCache::FindName(const std::u16string& name) const {
  for (std::size_t i = 0; i < FNames.size(); ++i)
    if (!FNames[i].IsDeleted && SameTextIgnoreCase(FNames[i].Name, name))
      return static_cast<std::int32_t>(i);
  return -1;
}

TcxSSDefinedNameInfo TcxSSBasicFormulasCache::NameAt(std::int32_t index) const {
  // An index outside 0..NameCount()-1 gives a default-constructed entry instead of failing.
  if (index < 0 || index >= NameCount()) return {};
  return FNames[index];
}

} // namespace tabulora
