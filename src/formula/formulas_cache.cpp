/*
 * Owns the workbook's formula records, its defined names and the tables of other books, and
 * evaluates formulas on demand for display and for the function handler's cell reads. Records live
 * in FFuncList, and FIndex maps each record to its slot. A destroyed record leaves a null hole
 * counted in FHoles, which CloseGaps compacts whenever no walk is running. Cells hold records by
 * pointer, so lookups check Contains before a cell's FuncRecPtr is used. Evaluate first computes
 * the formulas a record reads, then the record itself, with IsBusy marking records in progress.
 */
#include "formula/formulas_cache.h"

#include "formula/function_handler.h"
#include "formula/general_number.h"
#include "formula/reference_update.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <unordered_map>

namespace tabulora {

namespace {

// Characters a validated defined name may not contain.
constexpr std::u16string_view kNameForbiddenChars = u" ()&@#%^+-*/\\|,.;{}[]'\"?";

} // namespace

// FFuncHandler parses and prints formulas. Evaluation uses separate handlers from
// EvaluationHandler, one per depth.
TcxSSFormulasCache::TcxSSFormulasCache(IcxFormulaBook& owner)
    : FFuncHandler(std::make_unique<TcxSSFunctionHandler>(*this)), FOwner(owner) {}

TcxSSFormulasCache::~TcxSSFormulasCache() = default;

// Takes ownership and returns the record's address, or nullptr for an empty pointer. Compaction
// runs before the slot is chosen, so FIndex records the position after it: with 100 holes in a
// list of 150, the list first shrinks to 50.
PcxSSFuncRec TcxSSFormulasCache::Add(std::unique_ptr<TcxSSFuncRec> function) {
  if (!function) return nullptr;
  PcxSSFuncRec result = function.get();
  if (result->InArray()) ++FArrayCells;
  // Many records destroyed without a walk in between (edits while the book
  // is locked): their gaps are closed here so the list stays in proportion.
  if (FHoles > 64 && FHoles * 2 > FFuncList.size()) CloseGaps();
  // The slot recorded is the size before push_back, which is the position the record is about to
  // take.
  FIndex.Insert(result, FFuncList.size());
  FFuncList.push_back(std::move(function));
  return result;
}

// Parses the cell's text into a new record and always writes the cell back. On success the cell
// becomes dtFunction, with the record and the text printed from its tokens; on failure it becomes
// dtText and keeps its text. Returns true only when the parse gave tokens and left the record in
// fsSource.
bool TcxSSFormulasCache::AddFunction(std::int32_t page, std::int32_t col, std::int32_t row) {
  const TcxSSCellRec* stored = FOwner.GetCellRecPtr(page, col, row);
  if (!stored) return false;
  // A copy, so the stored cell changes only through SetCellRec below.
  TcxSSCellRec cell = *stored;
  // A formula the cell held before is replaced, not left behind in the list
  // where recalculation would still evaluate it.
  if (cell.DataType == dtFunction && Contains(cell.FuncRecPtr)) DestroyFunction(cell.FuncRecPtr);
  // A pointer the cache does not hold is dropped, not destroyed.
  if (cell.DataType == dtFunction) cell.FuncRecPtr = nullptr;

  auto function = std::make_unique<TcxSSFuncRec>();
  function->Page = page;
  function->Col = col;
  function->Row = row;
  function->States = fsSource;
  // Saved so that the cycle message at the end is given only when FCycled turned on during this
  // call.
  bool wasCycled = FCycled;

  try {
    FFuncHandler->StringToTokens(cell.Text, *function);
  } catch (const std::exception&) {
    // A parse that throws leaves a bad record without tokens, which then takes the failure path
    // below.
    FHandlerError = true;
    function->FuncTree.Clear();
    function->IsBadFunction = true;
  }
  if (FHandlerError && !FIsLoading)
    FFuncHandler->Report(ResString(TResString::sErrorSyntax));

  bool result = false;
  if (!function->FuncTree.Empty() && !FHandlerError) {
    std::u16string text = FFuncHandler->TokensToString(*function);
    // An empty print keeps the text as typed.
    if (!text.empty()) cell.Text = std::move(text);
    // Read before the record is moved into the list.
    result = function->States == fsSource;
    cell.DataType = dtFunction;
    cell.FuncRecPtr = Add(std::move(function));
  } else {
    cell.DataType = dtText;
    cell.FuncRecPtr = nullptr;
  }
  // Cleared so that the next parse starts without this one's error.
  FHandlerError = false;
  FOwner.SetCellRec(page, col, row, cell);

  if (FCycled && !wasCycled) FFuncHandler->Report(ResString(TResString::sFormulaCycled));
  return result;
}

// The copy carries everything, results and array placement included, and Add counts it as an array
// cell when it is one.
PcxSSFuncRec TcxSSFormulasCache::Clone(const TcxSSFuncRec* function) {
  if (!function) return nullptr;
  return Add(std::make_unique<TcxSSFuncRec>(*function));
}

// Both setters ignore records the cache does not hold.
void TcxSSFormulasCache::SetFunctionPage(TcxSSFuncRec* function, std::int32_t page) {
  if (Contains(function)) function->Page = page;
}

void TcxSSFormulasCache::SetFunctionRow(TcxSSFuncRec* function, std::int32_t row) {
  if (Contains(function)) function->Row = row;
}

// The record is freed, but its slot stays as a null hole, so the slots FIndex holds for other
// records stay correct until CloseGaps. A pointer not found in FIndex is ignored.
void TcxSSFormulasCache::DestroyFunction(TcxSSFuncRec* function) {
  const std::size_t* at = FIndex.Find(function);
  if (!at) return;
  std::size_t position = *at;
  if (function->InArray()) --FArrayCells;
  FIndex.Erase(function);
  FFuncList[position].reset();
  ++FHoles;
}

void TcxSSFormulasCache::Clear() {
  FArrayCells = 0;
  FDefinedNames.clear();
  FExternalBooks.clear();
  FIndex.Clear();
  FFuncList.clear();
  FHoles = 0;
  FLockRef = 0;
}

// A name is refused when it is empty, when it contains any of kNameForbiddenChars, or when a live
// name of the same scope has the same spelling ignoring case. A sheet's name and a workbook name
// may therefore share a spelling.
bool TcxSSFormulasCache::NameRefused(std::u16string_view name, std::int32_t scope) const {
  if (name.empty() || name.find_first_of(kNameForbiddenChars) != std::u16string_view::npos)
    return true;
  for (const TcxSSNameDefinition& def : FDefinedNames)
    if (!def.IsDeleted && def.Scope == scope && SameTextIgnoreCase(def.Name, name)) return true;
  return false;
}

// The duplicate check runs against workbook names, and the new entry keeps the default workbook
// scope. Returns the new index, or -1 when refused; without validation, duplicates are accepted.
int TcxSSFormulasCache::DefineName(std::u16string_view name, int page, const TRange& area,
                                   TNameValidation validation) {
  if (validation == TNameValidation::Validate && NameRefused(name, -1)) return -1;
  TcxSSNameDefinition def;
  def.Name = std::u16string(name);
  def.Definition.Page = static_cast<std::uint8_t>(page);
  def.Definition.Area = area;
  FDefinedNames.push_back(std::move(def));
  return static_cast<int>(FDefinedNames.size()) - 1;
}

// Works in two passes. The first adds an entry for every accepted name, so indexes are final and a
// formula can use a name defined after it; the second parses the formulas. The result holds each
// input's index, with -1 where a name was refused.
std::vector<std::int32_t> TcxSSFormulasCache::DefineNames(
    const std::vector<TcxSSDefinedNameInfo>& names, bool validate) {
  std::vector<std::int32_t> indexes;
  indexes.reserve(names.size());
  for (const TcxSSDefinedNameInfo& info : names) {
    if (validate && NameRefused(info.Name, info.Scope)) {
      indexes.push_back(-1);
      continue;
    }
    TcxSSNameDefinition def;
    def.Name = info.Name;
    def.Scope = info.Scope;
    def.Options = info.Options;
    def.IsDeleted = info.IsDeleted;
    // For a formula name the page byte takes the scope, so a workbook name's -1 becomes 0xFF,
    // which UpdateOnDeleteSheet leaves alone.
    def.Definition.Page = static_cast<std::uint8_t>(info.Formula.empty() ? info.Page : info.Scope);
    def.Definition.Area = info.Formula.empty() ? info.Area : TRange{-1, -1, -1, -1};
    FDefinedNames.push_back(std::move(def));
    indexes.push_back(static_cast<std::int32_t>(FDefinedNames.size()) - 1);
  }
  // Every name is known now: a definition may use one that follows it.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (indexes[i] < 0 || names[i].Formula.empty()) continue;
    TcxSSNameDefinition& def = FDefinedNames[static_cast<std::size_t>(indexes[i])];
    // The record gives the parse its page, and its cell stays at (0, 0).
    TcxSSFuncRec rec = NameFormulaRecord(def);
    // A name may also stand for a union of references (=A1:B2,D4), which
    // formula text holds in parentheses: that reading is tried second, and
    // only the first one's failure is reported.
    std::vector<TReportedMessage> failure;
    {
      // Both attempts report into attempts, so the messages of the first reading are held back
      // until the second reading's outcome is known.
      TCollectingMessageReporter attempts;
      TScopedMessageReporter scope(attempts);
      FFuncHandler->StringToTokens(names[i].Formula, rec);
      // The handler's error flag is cleared after each attempt so that it does not carry over into
      // the next parse.
      FHandlerError = false;
      if (rec.FuncTree.Empty()) {
        failure = attempts.Take();
        std::u16string_view body = names[i].Formula;
        while (!body.empty() && (body.front() == u'=' || body.front() == u' ')) body.remove_prefix(1);
        FFuncHandler->StringToTokens(u"=(" + std::u16string(body) + u")", rec);
        FHandlerError = false;
      }
    }
    // Messages from the second attempt are dropped.
    if (rec.FuncTree.Empty())
      for (const TReportedMessage& message : failure) ReportMessage(message.Kind, message.Text);
    // What the engine cannot read gives #NAME! where the name is used.
    if (rec.FuncTree.Empty()) AppendErrorToken(rec.FuncTree.Tokens, ecName);
    def.Formula = std::move(rec.FuncTree);
  }
  return indexes;
}

// Page is the name's scope, or 0 for a workbook name. Col and Row stay 0.
TcxSSFuncRec TcxSSFormulasCache::NameFormulaRecord(const TcxSSNameDefinition& def) const {
  TcxSSFuncRec rec;
  rec.Page = std::max(def.Scope, 0);
  rec.States = fsSource;
  rec.FuncTree = def.Formula;
  return rec;
}

std::int32_t TcxSSFormulasCache::DefineName(const std::u16string& name, std::int32_t page,
                                            const TRect& area, bool validate) {
  return DefineName(std::u16string_view(name), page, area,
                    validate ? TNameValidation::Validate : TNameValidation::NoValidation);
}

// The first live entry in index order wins, whatever its scope.
std::int32_t TcxSSFormulasCache::FindName(const std::u16string& name) const {
  for (std::size_t i = 0; i < FDefinedNames.size(); ++i)
    if (!FDefinedNames[i].IsDeleted && SameTextIgnoreCase(FDefinedNames[i].Name, name))
      return static_cast<std::int32_t>(i);
  return -1;
}

// An index out of range gives an empty info. The formula text is printed from the tokens, so its
// form may differ from the text the name was defined with.
TcxSSDefinedNameInfo TcxSSFormulasCache::NameAt(std::int32_t index) const {
  if (index < 0 || index >= NameCount()) return {};
  const TcxSSNameDefinition& def = FDefinedNames[static_cast<std::size_t>(index)];
  TcxSSDefinedNameInfo info;
  info.Name = def.Name;
  info.Page = def.Definition.Page;
  info.Area = def.Definition.Area;
  info.IsDeleted = def.IsDeleted;
  info.Scope = def.Scope;
  info.Options = def.Options;
  if (!def.Formula.Empty()) info.Formula = FFuncHandler->TokensToString(NameFormulaRecord(def));
  return info;
}

bool TcxSSFormulasCache::NameFormula(std::int32_t index, TcxSSFuncRec& formula) const {
  if (index < 0 || index >= NameCount()) return false;
  const TcxSSNameDefinition& def = FDefinedNames[static_cast<std::size_t>(index)];
  if (def.Formula.Empty()) return false;
  formula = NameFormulaRecord(def);
  return true;
}

// Marks only the first live match, in any scope. The entry stays in the list, so the indexes that
// tcName tokens hold for later names keep their meaning.
bool TcxSSFormulasCache::DeleteName(const std::u16string& name) {
  for (TcxSSNameDefinition& def : FDefinedNames) {
    if (def.IsDeleted || !SameTextIgnoreCase(def.Name, name)) continue;
    def.IsDeleted = true;
    def.Definition.Area = TRange{-1, -1, -1, -1};
    return true;
  }
  return false;
}

TcxSSSheetsDef TcxSSFormulasCache::Sheets() const {
  TcxSSSheetsDef sheets;
  // Sheet indexes are 16-bit, so at most 0x10000 sheets are listed; a negative count lists none.
  int count = std::min(FOwner.PageCount(), 0x10000);
  sheets.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int page = 0; page < count; ++page) {
    const std::u16string caption = FOwner.PageCaption(page);
    sheets.push_back({SheetPrefixText(caption, caption), static_cast<std::uint16_t>(page)});
  }
  return sheets;
}

std::u16string TcxSSFormulasCache::FormulaText(const TcxSSFuncRec& function) {
  return FFuncHandler->TokensToString(function);
}

PcxSSFuncRec TcxSSFormulasCache::FormulaAt(int page, int col, int row) const {
  const TcxSSCellRec* cell = FOwner.GetCellRecPtr(page, col, row);
  return cell ? FormulaOf(*cell) : nullptr;
}

// A cell whose FuncRecPtr the cache no longer holds reads as having no formula.
PcxSSFuncRec TcxSSFormulasCache::FormulaOf(const TcxSSCellRec& cell) const {
  if (cell.DataType != dtFunction || !Contains(cell.FuncRecPtr)) return nullptr;
  return cell.FuncRecPtr;
}

// Cases in order: an external page reads the kept values, and a page out of range sets #REF! on
// the handler. A missing cell gives false with no error, and a plain cell gives its text. A
// formula without a result is evaluated first. Returns true when the text is non-empty.
bool TcxSSFormulasCache::ReadCellText(TcxSSFunctionHandler& handler, int page, int row, int col,
                                      std::u16string& text) {
  text.clear();
  if (IsExternalPage(page)) return ExternalCellText(handler, page, row, col, text);
  if (page < 0 || page >= FOwner.PageCount()) {
    handler.SetError(ecRefErr);
    return false;
  }
  const TcxSSCellRec* cell = FOwner.GetCellRecPtr(page, col, row);
  if (!cell) return false;
  PcxSSFuncRec function = FormulaOf(*cell);
  if (!function) {
    text = cell->Text;
    return !text.empty();
  }
  if (function->CalcResult.Empty()) Evaluate(function);
  return ResultText(*function, text);
}

bool TcxSSFormulasCache::PageReadable(std::int32_t page) const {
  // An external page number, counted from kExternalPages, holds the 0-based book index above bit
  // 16 and the sheet in the low 16 bits: kExternalPages + 0x10002 is book index 1, sheet 2.
  if (!IsExternalPage(page)) return page >= 0 && page < FOwner.PageCount();
  const std::size_t book = static_cast<std::size_t>((page - kExternalPages) >> 16);
  const std::size_t sheet = static_cast<std::size_t>((page - kExternalPages) & 0xFFFF);
  return book < FExternalBooks.size() && sheet < FExternalBooks[book].Sheets.size();
}

bool TcxSSFormulasCache::ExternalCellText(TcxSSFunctionHandler& handler, std::int32_t page, int row,
                                          int col, std::u16string& text) const {
  text.clear();
  const std::size_t book = static_cast<std::size_t>((page - kExternalPages) >> 16);
  const std::int32_t sheet = (page - kExternalPages) & 0xFFFF;
  // A sheet whose values Excel did not keep has none to give.
  if (book >= FExternalBooks.size() ||
      static_cast<std::size_t>(sheet) >= FExternalBooks[book].SheetCaches.size() ||
      FExternalBooks[book].SheetCaches[static_cast<std::size_t>(sheet)] == TcxSSSheetCache::scNone) {
    handler.SetError(ecRefErr);
    return false;
  }
  const std::vector<TcxSSExternalCell>& cells = FExternalBooks[book].Cells;
  const auto key = std::make_tuple(sheet, row, col);
  // A binary search by (sheet, row, column), which relies on the order SetExternalBooks sorted the
  // cells into.
  const auto found = std::lower_bound(cells.begin(), cells.end(), key, [](const TcxSSExternalCell& cell, const auto& k) {
    return std::make_tuple(cell.Sheet, cell.Row, cell.Col) < k;
  });
  // A cell missing from the kept table gives false without an error, as an empty cell does.
  if (found == cells.end() || std::make_tuple(found->Sheet, found->Row, found->Col) != key) return false;
  // A kept error is that error wherever the cell is read.
  if (const TcxSSCellError* error = std::get_if<TcxSSCellError>(&found->Value))
    handler.SetError(static_cast<TcxSSErrorCode>(error->Code));
  text = ValueText(found->Value);
  return !text.empty();
}

// Numbers use the general format with the book's decimal separator, and booleans the resource
// words. Any other alternative gives empty text.
std::u16string TcxSSFormulasCache::ValueText(const TcxSSCellValue& value) const {
  if (const double* number = std::get_if<double>(&value))
    return FloatToGeneralText(*number, FOwner.FormatSettings().DecimalSeparator);
  if (const bool* flag = std::get_if<bool>(&value))
    return ResString(*flag ? TResString::sTrue : TResString::sFalse);
  if (const std::u16string* text = std::get_if<std::u16string>(&value)) return *text;
  if (const TcxSSCellError* error = std::get_if<TcxSSCellError>(&value))
    return ErrorCodeToStr(static_cast<TcxSSErrorCode>(error->Code));
  return {};
}

void TcxSSFormulasCache::SetExternalBooks(std::vector<TcxSSExternalBook> books) {
  // Kept values are looked up by sheet, row and column.
  for (TcxSSExternalBook& book : books) {
    // Sorted once here, in the order ExternalCellText searches.
    std::sort(book.Cells.begin(), book.Cells.end(), [](const TcxSSExternalCell& a, const TcxSSExternalCell& b) {
      return std::make_tuple(a.Sheet, a.Row, a.Col) < std::make_tuple(b.Sheet, b.Row, b.Col);
    });
    // One cache state per sheet, scNone where the book gave none, so SheetCaches can be indexed by
    // any sheet of the book.
    book.SheetCaches.resize(book.Sheets.size(), TcxSSSheetCache::scNone);
  }
  FExternalBooks = std::move(books);
}

// Returns the 1-based number a token stores for the book, matching kind and path ignoring case,
// and adds the book when it is missing. Returns 0 once kMaxExternalBooks books are known.
std::uint16_t TcxSSFormulasCache::ExternalBook(TcxSSExternalKind kind, std::u16string_view path) {
  for (std::size_t i = 0; i < FExternalBooks.size(); ++i)
    if (FExternalBooks[i].Kind == kind && SameTextIgnoreCase(FExternalBooks[i].Path, path))
      return static_cast<std::uint16_t>(i + 1);
  if (FExternalBooks.size() >= kMaxExternalBooks) return 0;
  TcxSSExternalBook book;
  book.Kind = kind;
  book.Path = std::u16string(path);
  FExternalBooks.push_back(std::move(book));
  return static_cast<std::uint16_t>(FExternalBooks.size());
}

// Returns the sheet's 0-based index in the book, adding the sheet when it is missing. A sheet
// added here has no kept values, so its cells read as #REF!. Empty for book 0, an unknown book, an
// empty name or a full table.
std::optional<std::uint16_t> TcxSSFormulasCache::ExternalSheet(std::uint16_t book,
                                                               std::u16string_view sheet) {
  if (book == 0 || book > FExternalBooks.size() || sheet.empty()) return std::nullopt;
  TcxSSExternalBook& other = FExternalBooks[book - 1u];
  for (std::size_t i = 0; i < other.Sheets.size(); ++i)
    if (SameTextIgnoreCase(other.Sheets[i], sheet)) return static_cast<std::uint16_t>(i);
  if (other.Sheets.size() >= 0xFFFF) return std::nullopt;
  other.Sheets.emplace_back(sheet);
  other.SheetCaches.push_back(TcxSSSheetCache::scNone);
  return static_cast<std::uint16_t>(other.Sheets.size() - 1);
}

// Works as ExternalSheet does, for the book's names. The index is the one a tcNameX token stores
// after its book.
std::optional<std::uint16_t> TcxSSFormulasCache::ExternalName(std::uint16_t book,
                                                              std::u16string_view name) {
  if (book == 0 || book > FExternalBooks.size() || name.empty()) return std::nullopt;
  TcxSSExternalBook& other = FExternalBooks[book - 1u];
  for (std::size_t i = 0; i < other.Names.size(); ++i)
    if (SameTextIgnoreCase(other.Names[i].Name, name)) return static_cast<std::uint16_t>(i);
  if (other.Names.size() >= 0xFFFF) return std::nullopt;
  TcxSSExternalName added;
  added.Name = std::u16string(name);
  other.Names.push_back(std::move(added));
  return static_cast<std::uint16_t>(other.Names.size() - 1);
}

void TcxSSFormulasCache::KeepFileResult(TcxSSFuncRec* function, const TcxSSCellValue& value) {
  // Only for a held record whose body reads only a link, or that is a data table. The value
  // becomes one value token. Because the old value is cleared first, an alternative with no token
  // here leaves FileResult empty.
  if (!Contains(function) || !(ReadsOnlyALink(function->FuncTree) || IsDataTable(function))) return;
  TcxStackItem& result = function->FileResult;
  result.Clear();
  if (const double* number = std::get_if<double>(&value)) AppendNumberToken(result.Tokens, *number);
  else if (const bool* flag = std::get_if<bool>(&value)) AppendBooleanToken(result.Tokens, *flag);
  else if (const std::u16string* text = std::get_if<std::u16string>(&value))
    AppendStringToken(result.Tokens, *text);
  else if (const TcxSSCellError* error = std::get_if<TcxSSCellError>(&value))
    AppendErrorToken(result.Tokens, static_cast<TcxSSErrorCode>(error->Code));
}

bool TcxSSFormulasCache::ArrayRange(const TcxSSFuncRec* function, TRect& range) const {
  // Contains takes a non-const pointer, hence the const_cast; the record is not changed.
  if (!function || !function->InArray() || !Contains(const_cast<PcxSSFuncRec>(function))) return false;
  range = function->ArrayRange();
  return true;
}

bool TcxSSFormulasCache::IsDataTable(const TcxSSFuncRec* function) const {
  TRect range;
  return ArrayRange(function, range) && IsDataTableTokens(function->FuncTree.Tokens);
}

bool TcxSSFormulasCache::DataTableInputs(const TcxSSFuncRec* function, TcxSSDataTable& table) const {
  if (!IsDataTable(function)) return false;
  const std::vector<std::uint8_t>& tokens = function->FuncTree.Tokens;
  table = TcxSSDataTable{};
  // The tcTable token is the last 2 bytes, so the last byte is its options.
  table.Options = tokens.back();
  // The input cells, each a reference of one cell, before the table's token.
  std::vector<TPoint> inputs;
  // Steps by kCellRefSize over the tokens before the final tcTable. Anything there but a whole
  // tcCellRef makes the table unreadable.
  for (std::size_t pos = 0; pos + kTableSize < tokens.size(); pos += kCellRefSize) {
    const std::uint8_t* p = tokens.data() + pos;
    if (p[0] != tcCellRef || pos + kCellRefSize > tokens.size()) return false;
    const std::int32_t row = ReadTokenI32(p + 3);
    const std::int32_t col = ReadTokenI32(p + 7);
    // [1] and [2] mark the row and column as absolute, and a relative part adds the table cell's
    // position. A cell at C5 (column 2, row 4) holding offsets row -3 and column -1 gives the
    // input B2 (column 1, row 1).
    const TPoint input{p[2] ? col : function->Col + col, p[1] ? row : function->Row + row};
    if (input.X < 0 || input.Y < 0) return false;
    inputs.push_back(input);
  }
  const bool two = (table.Options & kTableTwoInputs) != 0;
  // There is one input without kTableTwoInputs and two with it. The first of two is the row input;
  // a single input is the row or the column input according to kTableRowInput.
  if (inputs.size() != (two ? 2u : 1u)) return false;
  if (two || (table.Options & kTableRowInput)) table.RowInput = inputs.front();
  if (two || !(table.Options & kTableRowInput)) table.ColInput = inputs.back();
  return true;
}

// Every cell of an array holds its own record with the same range, so the ranges are sorted by
// top-left corner and duplicates are removed. Detached copies are left out.
std::vector<TRect> TcxSSFormulasCache::ArrayRanges(std::int32_t page) const {
  std::vector<TRect> ranges;
  if (FArrayCells == 0) return ranges;
  for (const auto& function : FFuncList)
    if (function && function->InArray() && !function->Detached && function->Page == page)
      ranges.push_back(function->ArrayRange());
  auto order = [](const TRect& a, const TRect& b) {
    return std::tie(a.Top, a.Left, a.Bottom, a.Right) < std::tie(b.Top, b.Left, b.Bottom, b.Right);
  };
  std::sort(ranges.begin(), ranges.end(), order);
  ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
  return ranges;
}

void TcxSSFormulasCache::SetArrayRange(TcxSSFuncRec* function, const TRect& range) {
  // Ignored unless the record is held and its own cell lies in range. For B2:D5 and a cell at C3
  // (column 2, row 2) this stores 4 rows, 3 columns, ArrayRow 1 and ArrayCol 1.
  if (!Contains(function) || range.Left > function->Col || range.Right < function->Col ||
      range.Top > function->Row || range.Bottom < function->Row)
    return;
  // Counted only when the record was not already in an array.
  if (!function->InArray()) ++FArrayCells;
  function->ArrayRows = range.Bottom - range.Top + 1;
  function->ArrayCols = range.Right - range.Left + 1;
  function->ArrayRow = function->Row - range.Top;
  function->ArrayCol = function->Col - range.Left;
  // The result is dropped so that the next read evaluates the cell's own element.
  function->CalcResult.Tokens.clear();
}

// Works like AddFunction, but the tokens are built directly from the table rather than parsed.
// Refused when the cell is missing or lies outside range.
bool TcxSSFormulasCache::AddDataTable(std::int32_t page, std::int32_t col, std::int32_t row,
                                      const TRect& range, const TcxSSDataTable& table) {
  const TcxSSCellRec* stored = FOwner.GetCellRecPtr(page, col, row);
  if (!stored || col < range.Left || col > range.Right || row < range.Top || row > range.Bottom)
    return false;
  TcxSSCellRec cell = *stored;
  if (cell.DataType == dtFunction && Contains(cell.FuncRecPtr)) DestroyFunction(cell.FuncRecPtr);
  auto function = std::make_unique<TcxSSFuncRec>();
  function->Page = page;
  function->Col = col;
  function->Row = row;
  function->States = fsSource;
  // The inputs as references relative to the cell, so that they show as
  // typed (B1) and follow the sheet's edits.
  std::vector<std::uint8_t>& tokens = function->FuncTree.Tokens;
  auto input = [&](const TPoint& at) {
    // Both flags are 0, so both parts are relative offsets from the table cell.
    tokens.insert(tokens.end(), {tcCellRef, 0, 0});
    AppendTokenI32(tokens, at.Y - row);
    AppendTokenI32(tokens, at.X - col);
  };
  const bool two = (table.Options & kTableTwoInputs) != 0;
  // The row input comes before the column input, the order DataTableInputs reads them in.
  if (two || (table.Options & kTableRowInput)) input(table.RowInput);
  if (two || !(table.Options & kTableRowInput)) input(table.ColInput);
  tokens.insert(tokens.end(), {tcTable, table.Options});
  function->ArrayRows = range.Bottom - range.Top + 1;
  function->ArrayCols = range.Right - range.Left + 1;
  function->ArrayRow = row - range.Top;
  function->ArrayCol = col - range.Left;
  cell.Text = FFuncHandler->TokensToString(*function);
  cell.DataType = dtFunction;
  // Add counts the record as an array cell, since ArrayRows is set.
  cell.FuncRecPtr = Add(std::move(function));
  FOwner.SetCellRec(page, col, row, cell);
  return true;
}

// True only for a body of exactly one token: a tcNameX, or a sheet-qualified reference to another
// book.
bool TcxSSFormulasCache::ReadsOnlyALink(const TcxStackItem& tokens) const {
  const std::vector<std::uint8_t>& t = tokens.Tokens;
  const std::size_t size = TokenSize(t.data(), t.size());
  if (size == 0 || size != t.size()) return false;
  TcxSheetSpan span;
  return t[0] == tcNameX || (ReadSheetSpan(t.data(), span) && span.Book != kThisBook);
}

bool TcxSSFormulasCache::ResultText(const TcxSSFuncRec& function, std::u16string& text) const {
  const std::vector<std::uint8_t>& result = function.CalcResult.Tokens;
  // There is no value while a calculation error is set, the result is empty or the state is not
  // fsSource. In that case fsError gives the #VALUE! text, and other states leave text as the
  // caller passed it.
  if (FCalculationError || result.empty() || function.States != fsSource) {
    if (function.States == fsError) text = ErrorCodeToStr(ecValue);
    return !text.empty();
  }
  // Only a complete value token gives text; other tokens give none.
  if (TokenSize(result.data(), result.size()) != 0) {
    switch (result[0]) {
      case tcString:
      case tcLongString: text = ReadStringToken(result.data()); break;
      case tcBoolean: text = ResString(result[1] ? TResString::sTrue : TResString::sFalse); break;
      case tcNumber:
        text = FloatToGeneralText(ReadTokenDouble(result.data() + 1),
                                  FOwner.FormatSettings().DecimalSeparator);
        break;
      default: break;
    }
  }
  return !text.empty();
}

// True means value holds a usable number, 0 included, as for an empty or missing cell, a page out
// of range or an unkept external cell. False means the cell's content gives no number, and value
// is then 0.
bool TcxSSFormulasCache::ReadCellNumber(TcxSSFunctionHandler& handler, int page, int row, int col,
                                        double& value, TLiteralNumbers literals) {
  // The number of the cell's text as ReadCellText gives it, read from the
  // cell record in place.
  value = 0;
  std::u16string externalText;
  if (IsExternalPage(page)) {
    // The value Excel kept, read as a cell text of this book would be.
    if (!ExternalCellText(handler, page, row, col, externalText)) return true;
    // The resource words for TRUE and FALSE read as 1 and 0.
    if (externalText == ResString(TResString::sTrue) || externalText == ResString(TResString::sFalse)) {
      value = externalText == ResString(TResString::sTrue) ? 1 : 0;
      return true;
    }
    if (TryGeneralTextToFloat(externalText, FOwner.FormatSettings().DecimalSeparator, value))
      return true;
    value = 0;
    return false;
  }
  if (page < 0 || page >= FOwner.PageCount()) {
    handler.SetError(ecRefErr);
    return true;
  }
  const TcxSSCellRec* cell = FOwner.GetCellRecPtr(page, col, row);
  if (!cell) return true;
  PcxSSFuncRec function = FormulaOf(*cell);
  std::u16string resultText;
  std::u16string_view text;
  bool literal = false;
  if (function) {
    if (function->CalcResult.Empty()) Evaluate(function);
    const std::vector<std::uint8_t>& result = function->CalcResult.Tokens;
    // A number result is taken from the token itself rather than its text, and only in fsSource
    // with no calculation error set.
    if (!FCalculationError && function->States == fsSource && result.size() >= kNumberSize &&
        result[0] == tcNumber) {
      // A number result reads as the value of its general decimal text.
      if (TryRoundToGeneralDigits(ReadTokenDouble(result.data() + 1), value)) return true;
      value = 0;
      return false;
    }
    ResultText(*function, resultText);
    text = resultText;
  } else {
    text = cell->Text;
    // A string of a file is a number only where one operand needs one, and
    // never a boolean.
    literal = !text.empty() && cell->DataType == dtText && cell->LiteralText;
    // With TLiteralNumbers::Skip, such a string is not read at all.
    if (literal && literals == TLiteralNumbers::Skip) return false;
  }
  if (text.empty()) return true;
  if (!literal && (text == ResString(TResString::sTrue) || text == ResString(TResString::sFalse))) {
    value = text == ResString(TResString::sTrue) ? 1 : 0;
    return true;
  }
  // Text ending in E or e is never read as a number here.
  if (text.back() != u'E' && text.back() != u'e' &&
      TryGeneralTextToFloat(text, FOwner.FormatSettings().DecimalSeparator, value))
    return true;
  value = 0;
  return false;
}

// Returns true for the TRUE word or a non-zero number, whether it comes from text, a kept value or
// a formula result. Everything else gives false, errors and other strings included. A page out of
// range also sets #REF!.
bool TcxSSFormulasCache::ReadCellBoolean(TcxSSFunctionHandler& handler, int page, int row,
                                         int col) {
  if (IsExternalPage(page)) {
    std::u16string text;
    double value = 0;
    if (!ExternalCellText(handler, page, row, col, text)) return false;
    if (text == ResString(TResString::sTrue)) return true;
    return TryGeneralTextToFloat(text, FOwner.FormatSettings().DecimalSeparator, value) && value != 0;
  }
  if (page < 0 || page >= FOwner.PageCount()) {
    handler.SetError(ecRefErr);
    return false;
  }
  const TcxSSCellRec* cell = FOwner.GetCellRecPtr(page, col, row);
  if (!cell) return false;
  PcxSSFuncRec function = FormulaOf(*cell);
  if (!function) {
    // A literal string from a file is never true.
    if (cell->LiteralText) return false;
    if (cell->Text == ResString(TResString::sTrue)) return true;
    if (cell->Text == ResString(TResString::sFalse)) return false;
    double value = 0;
    return TryGeneralTextToFloat(cell->Text, FOwner.FormatSettings().DecimalSeparator, value) &&
           value != 0;
  }
  if (function->CalcResult.Empty()) Evaluate(function);
  const std::vector<std::uint8_t>& result = function->CalcResult.Tokens;
  if (result.empty() || function->States != fsSource) return false;
  if (TokenSize(result.data(), result.size()) == 0) return false;
  if (result[0] == tcBoolean) return result[1] != 0;
  if (result[0] == tcNumber) return ReadTokenDouble(result.data() + 1) != 0;
  return false;
}

// Clips only the right and bottom edges to the stored extent, and returns false when nothing is
// left. A1:Z1000 on a sheet stored to 10 columns and 20 rows becomes A1:J20.
bool TcxSSFormulasCache::StoredPart(int page, TRange& area) const {
  const TcxStoredExtent extent = FOwner.StoredExtent(page);
  area.Right = std::min(area.Right, extent.Columns - 1);
  area.Bottom = std::min(area.Bottom, extent.Rows - 1);
  return area.Left <= area.Right && area.Top <= area.Bottom;
}

// Collects into pending every formula without a result in the cells that the record's tokens refer
// to.
void TcxSSFormulasCache::PendingReferences(const TcxSSFuncRec& function,
                                           std::vector<PcxSSFuncRec>& pending) const {
  PendingReferences(function, function.FuncTree.Tokens, 0, pending);
}

// nameDepth counts the name formulas entered and is bounded by kMaxNameNesting, so names that use
// each other still end.
void TcxSSFormulasCache::PendingReferences(const TcxSSFuncRec& function,
                                           const std::vector<std::uint8_t>& tokens, int nameDepth,
                                           std::vector<PcxSSFuncRec>& pending) const {
  // Works in 64 bits so that a relative offset added to the formula's position cannot overflow.
  // Corners given in reverse are swapped. Ranges with a negative or beyond-int32 edge, or on a
  // page out of range, are skipped.
  auto addRange = [&](int page, std::int64_t left, std::int64_t top, std::int64_t right,
                      std::int64_t bottom) {
    if (page < 0 || page >= FOwner.PageCount()) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left < 0 || top < 0 || right > INT32_MAX || bottom > INT32_MAX) return;
    TRange area{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
    // Clipped to the stored part, so a whole-column reference visits only stored rows. A formula
    // found twice is pushed twice, and the walk skips the repeat.
    if (!StoredPart(page, area)) return;
    for (std::int32_t row = area.Top; row <= area.Bottom; ++row)
      for (std::int32_t col = area.Left; col <= area.Right; ++col) {
        PcxSSFuncRec target = FormulaAt(page, col, row);
        if (target && target->CalcResult.Empty()) pending.push_back(target);
      }
  };
  std::int64_t fc = function.Col, fr = function.Row;
  std::size_t pos = 0;
  while (pos < tokens.size()) {
    const std::uint8_t* p = tokens.data() + pos;
    std::size_t size = TokenSize(p, tokens.size() - pos);
    // A token that cannot be measured ends the scan.
    if (size == 0) break;
    switch (p[0]) {
      case tcCellRef: {
        // [1] and [2] flag the row and column as absolute, and a relative part adds the formula's
        // own position.
        std::int64_t row = ReadTokenI32(p + 3) + (p[1] ? 0 : fr);
        std::int64_t col = ReadTokenI32(p + 7) + (p[2] ? 0 : fc);
        addRange(function.Page, col, row, col, row);
        break;
      }
      case tcAreaRef:
        // Area layout: [1..4] hold the flags for first row, last row, first column and last
        // column; [5..8] and [9..12] the rows; [13..16] and [17..20] the columns.
        addRange(function.Page, ReadTokenI32(p + 13) + (p[3] ? 0 : fc),
                 ReadTokenI32(p + 5) + (p[1] ? 0 : fr), ReadTokenI32(p + 17) + (p[4] ? 0 : fc),
                 ReadTokenI32(p + 9) + (p[2] ? 0 : fr));
        break;
      case tcCellRef3D:
        // In the 3D forms the page is at [1..2], and the parts are read as stored, without adding
        // the formula's position.
        addRange(ReadTokenU16(p + 1), ReadTokenI32(p + 9), ReadTokenI32(p + 5),
                 ReadTokenI32(p + 9), ReadTokenI32(p + 5));
        break;
      case tcAreaRef3D:
        addRange(ReadTokenU16(p + 1), ReadTokenI32(p + 15), ReadTokenI32(p + 7),
                 ReadTokenI32(p + 19), ReadTokenI32(p + 11));
        break;
      case tcCellRefSheets:
      case tcAreaRefSheets: {
        TcxSheetSpan span;
        ReadSheetSpan(p, span);
        // References into other books have no cells here.
        if (span.Book != kThisBook) break;
        const bool cell = p[0] == tcCellRefSheets;
        // Visits each sheet of the span in turn; a span with First above Last visits none.
        for (std::int32_t page = span.First; page <= span.Last; ++page)
          addRange(page, ReadTokenI32(p + (cell ? 13 : 19)), ReadTokenI32(p + (cell ? 9 : 11)),
                   ReadTokenI32(p + (cell ? 13 : 23)), ReadTokenI32(p + (cell ? 9 : 15)));
        break;
      }
      case tcName: {
        std::uint16_t index = ReadTokenU16(p + 1);
        if (index >= FDefinedNames.size() || FDefinedNames[index].IsDeleted) break;
        const TcxSSNameDefinition& name = FDefinedNames[index];
        // A name's formula reads what it reads where the name is used.
        if (!name.Formula.Empty()) {
          if (nameDepth < kMaxNameNesting)
            PendingReferences(function, name.Formula.Tokens, nameDepth + 1, pending);
          break;
        }
        const Tcx3DArea& def = name.Definition;
        addRange(def.Page, def.Area.Left, def.Area.Top, def.Area.Right, def.Area.Bottom);
        break;
      }
      default:
        break;
    }
    pos += size;
  }
}

void TcxSSFormulasCache::EvaluateReferencedFirst(PcxSSFuncRec function) {
  // Depth-first over the formulas without a result, on an explicit stack:
  // each is evaluated after the ones it reads, so that evaluating it finds
  // their results in place instead of recursing. A formula met again while
  // it is still on the path closes a circle.
  struct TFrame {
    PcxSSFuncRec Function;
    std::vector<PcxSSFuncRec> Pending;
    std::size_t Next = 0;
  };
  std::vector<PcxSSFuncRec> pending;
  PendingReferences(*function, pending);
  // Usually everything the formula reads has its result already: no walk.
  if (pending.empty()) return;
  std::unordered_map<PcxSSFuncRec, bool> state;  // true: on the path, false: finished
  std::vector<TFrame> path;
  path.push_back({function, std::move(pending), 0});
  state[function] = true;
  while (!path.empty()) {
    // frame is not used after push_back, which may move the frames.
    TFrame& frame = path.back();
    if (frame.Next < frame.Pending.size()) {
      PcxSSFuncRec next = frame.Pending[frame.Next++];
      auto it = state.find(next);
      // A formula met again is left to the evaluation itself: the walk
      // follows every reference, also those whose values are never read
      // (ROWS(A1:D9) inside A1:D9, ROW(B5) in B5), which are no cycle; a true
      // cycle shows when the evaluation reads a formula still being evaluated.
      if (it != state.end()) continue;
      // Records that already have a result, bad records and records being evaluated are not
      // entered.
      if (!next->CalcResult.Empty() || next->IsBadFunction || next->IsBusy > 0) continue;
      state[next] = true;
      TFrame child{next, {}, 0};
      PendingReferences(*next, child.Pending);
      path.push_back(std::move(child));
      continue;
    }
    PcxSSFuncRec done = frame.Function;
    path.pop_back();
    state[done] = false;
    // Each formula is evaluated when it leaves the path, after the ones it reads. The starting
    // formula is left to Evaluate, which calls EvaluateRecord on it next.
    if (done != function) EvaluateRecord(done);
  }
}

void TcxSSFormulasCache::Evaluate(PcxSSFuncRec function) {
  // Nothing happens while the book is locked, or for a null or bad record.
  if (Lock() || !function || function->IsBadFunction) return;
  // Only an outermost call on a record not in progress walks its references first; calls made
  // during an evaluation go straight to EvaluateRecord. The depth is restored if the walk throws.
  if (FEvaluationDepth == 0 && function->IsBusy == 0) {
    ++FEvaluationDepth;
    try {
      EvaluateReferencedFirst(function);
    } catch (...) {
      --FEvaluationDepth;
      throw;
    }
    --FEvaluationDepth;
  }
  EvaluateRecord(function);
}

void TcxSSFormulasCache::EvaluateRecord(PcxSSFuncRec function) {
  if (Lock() || !function || function->IsBadFunction) return;
  if (function->IsBusy > 0) {
    // A formula still being evaluated further up: a circle. The reference
    // that closes it reads the record's missing result (empty, so 0 or the
    // empty text); only the formulas of the circle and those reading them
    // take the values this gives, every other formula computes as usual.
    FCycled = true;
    return;
  }
  // Undoes the three counters on every exit, the early return and exceptions included.
  struct TGuard {
    TcxSSFuncRec& Function;
    int& Depth;
    ~TGuard() {
      --Function.IterationCount;
      --Function.IsBusy;
      --Depth;
    }
  };
  ++function->IterationCount;
  ++function->IsBusy;
  ++FEvaluationDepth;
  TGuard guard{*function, FEvaluationDepth};
  // A record entered while already counted sets the calculation error, which makes the readers
  // above give no value, and a cycle is reported.
  if (function->IterationCount > 1) {
    FCalculationError = true;
    FFuncHandler->Report(ResString(TResString::sFormulaCycled));
    return;
  }
  // A handler per depth, so a nested evaluation does not reset the state of a handler still
  // working further up.
  TcxSSFunctionHandler& handler = EvaluationHandler(FEvaluationDepth);
  // A record without tokens is parsed again from its cell's text.
  if (function->FuncTree.Empty()) {
    const TcxSSCellRec* cell = FOwner.GetCellRecPtr(function->Page, function->Col, function->Row);
    if (cell) handler.StringToTokens(cell->Text, *function);
  }
  function->States = fsSource;
  if (!function->FuncTree.Empty()) handler.EvaluateExpression(*function);
}

TcxSSFunctionHandler& TcxSSFormulasCache::EvaluationHandler(int depth) {
  // Depth 1 uses slot 0. Handlers are made as needed and then kept; unique_ptr keeps the ones in
  // use in place when the vector grows.
  auto index = static_cast<std::size_t>(depth - 1);
  while (FEvaluationHandlers.size() <= index)
    FEvaluationHandlers.push_back(std::make_unique<TcxSSFunctionHandler>(*this));
  TcxSSFunctionHandler& handler = *FEvaluationHandlers[index];
  handler.Reset();
  return handler;
}

void TcxSSFormulasCache::ReCalc() {
  if (Lock() || FuncCount() == 0) return;
  FullReCalc();
}

void TcxSSFormulasCache::FullReCalc() {
  // Compaction happens before the loop. CloseGaps does nothing while FWalks is above zero, so
  // records keep their slots while i runs.
  CloseGaps();
  TWalkGuard walk(FWalks);
  FCycled = false;
  FCalculationError = false;
  // A recalculation that meets a circle says so once.
  auto finish = [&]() {
    if (FCycled) FFuncHandler->Report(ResString(TResString::sFormulaCycled));
    FCalculationError = false;
    // IsBusy, used below as a done mark, is set back to 0 for every record.
    for (const auto& function : FFuncList)
      if (function) function->IsBusy = 0;
  };
  try {
    // Results keep their buffers for the values about to be stored.
    for (const auto& function : FFuncList)
      if (function) function->CalcResult.Tokens.clear();
    for (std::size_t i = 0; i < FFuncList.size(); ++i) {
      PcxSSFuncRec function = FFuncList[i].get();
      // Busy here means already evaluated in this pass; detached undo copies are never calculated.
      if (!function || function->IsBusy != 0 || function->Detached) continue;
      Evaluate(function);
      // Marks the record as done, so neither this loop nor a later walk evaluates it again.
      ++function->IsBusy;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Declared const so it can run from const lookups; it changes only the list, the index and FHoles.
// Compaction keeps the order of the records, and each moved record's slot is rewritten in FIndex.
void TcxSSFormulasCache::CloseGaps() const {
  if (FHoles == 0 || FWalks > 0) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < FFuncList.size(); ++i) {
    if (!FFuncList[i]) continue;
    if (kept != i) {
      FFuncList[kept] = std::move(FFuncList[i]);
      *FIndex.Find(FFuncList[kept].get()) = kept;
    }
    ++kept;
  }
  FFuncList.resize(kept);
  FHoles = 0;
}

// A bad record shows the cell's stored text. So does a record whose printing sets an error when
// formulas are shown. Otherwise the result is evaluated when missing and then displayed.
std::u16string TcxSSFormulasCache::FuncRecToDisplayText(PcxSSFuncRec function,
                                                        std::uint16_t& color, bool hasFormat) {
  if (!Contains(function)) return {};
  auto rawText = [&]() -> std::u16string {
    const TcxSSCellRec* cell = FOwner.GetCellRecPtr(function->Page, function->Col, function->Row);
    return cell ? cell->Text : std::u16string();
  };
  if (function->IsBadFunction) return rawText();
  if (FOwner.ShowFormulas()) {
    std::u16string text = FFuncHandler->TokensToString(*function);
    if (FFuncHandler->ErrorCode() != ecNone) return rawText();
    return text;
  }
  if (function->CalcResult.Empty()) {
    try {
      Evaluate(function);
    } catch (const std::exception&) {
      // The result left behind may be a value token; the record shows an error.
      function->States = fsError;
      // One byte holding the error code, which is the CalcResult form for fsError.
      function->CalcResult.Tokens.assign(1, ecValue);
    }
  }
  return ResultToDisplayText(*function, color, hasFormat);
}

std::u16string TcxSSFormulasCache::ResultToDisplayText(const TcxSSFuncRec& function,
                                                       std::uint16_t& color,
                                                       bool hasFormat) const {
  // An empty result shows as 0, and under fsError the byte is the error code. A number goes
  // through the owner's format when the cell has one, which may also set color. Any other token
  // shows #VALUE!.
  const std::vector<std::uint8_t>& result = function.CalcResult.Tokens;
  const TFormatSettings& settings = FOwner.FormatSettings();
  if (result.empty()) return FloatToGeneralText(0, settings.DecimalSeparator);
  if (function.States == fsError) return ErrorCodeToStr(static_cast<TcxSSErrorCode>(result[0]));
  std::size_t size = TokenSize(result.data(), result.size());
  if (size != 0) {
    switch (result[0]) {
      case tcString:
      case tcLongString:
        return ReadStringToken(result.data());
      case tcBoolean:
        return ResString(result[1] ? TResString::sTrue : TResString::sFalse);
      case tcNumber: {
        double value = ReadTokenDouble(result.data() + 1);
        if (hasFormat)
          return FOwner.FormatCellNumber(function.Page, function.Col, function.Row, value, color);
        return FloatToGeneralText(value, settings.DecimalSeparator);
      }
      default:
        break;
    }
  }
  return ErrorCodeToStr(ecValue);
}

// A null record gives ecName. An empty result is integer 0 under fsSource and ecName otherwise.
// fsError gives the stored code, and an unknown token gives 0.0.
TcxFuncValue TcxSSFormulasCache::GetFuncValue(PcxSSFuncRec function) const {
  if (!function) return ecName;
  const std::vector<std::uint8_t>& result = function->CalcResult.Tokens;
  if (result.empty()) return function->States == fsSource ? TcxFuncValue(std::int32_t{0}) : ecName;
  if (function->States == fsError) return static_cast<TcxSSErrorCode>(result[0]);
  if (TokenSize(result.data(), result.size()) != 0) {
    switch (result[0]) {
      case tcBoolean: return result[1] != 0;
      case tcNumber: return ReadTokenDouble(result.data() + 1);
      case tcString:
      case tcLongString: return ReadStringToken(result.data());
      default: break;
    }
  }
  return 0.0;
}

TcxSSCellValue TcxSSFormulasCache::FuncValue(PcxSSFuncRec function) const {
  // Only the error alternative changes, into a TcxSSCellError; every other alternative passes
  // through unchanged.
  return std::visit(
      [](auto&& value) -> TcxSSCellValue {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, TcxSSErrorCode>)
          return TcxSSCellError{value};
        else
          return value;
      },
      GetFuncValue(function));
}


// Records on later sheets, and any still on the deleted one, move down one page. A record left on
// sheet 0 when sheet 0 is deleted throws ESpreadSheetError. References in the tokens are rewritten
// by DeleteSheetReferences.
void TcxSSFormulasCache::UpdateOnDeleteSheet(std::int32_t sheet) {
  if (sheet < 0) return;
  CloseGaps();
  for (const auto& function : FFuncList) {
    if (!function) continue;
    if (function->Page >= sheet) {
      if (function->Page - 1 < 0)
        throw ESpreadSheetError(ResString(TResString::sInvalidPageNumber));
      --function->Page;
    }
    DeleteSheetReferences(function->FuncTree.Tokens, sheet);
  }
  // A name of the deleted sheet goes with it, as does a name of an area on
  // it; a formula of a name follows the sheets like a cell's.
  for (TcxSSNameDefinition& def : FDefinedNames) {
    if (def.IsDeleted) continue;
    if (def.Scope == sheet || (def.Formula.Empty() && def.Definition.Page == sheet)) {
      def.IsDeleted = true;
      def.Definition.Area = TRange{-1, -1, -1, -1};
      continue;
    }
    if (def.Scope > sheet) --def.Scope;
    // 0xFF is the page byte of a workbook formula name (scope -1) and stays as it is.
    if (def.Definition.Page > sheet && def.Definition.Page != 0xFF) --def.Definition.Page;
    DeleteSheetReferences(def.Formula.Tokens, sheet);
  }
}

void TcxSSFormulasCache::UpdateOnExchangeSheets(std::int32_t sheet1, std::int32_t sheet2) {
  // Swaps the two indexes and leaves all others: with sheets 1 and 3, 1 becomes 3, 3 becomes 1 and
  // 2 stays 2.
  auto swapped = [sheet1, sheet2](std::int32_t index) {
    return index == sheet1 ? sheet2 : (index == sheet2 ? sheet1 : index);
  };
  CloseGaps();
  for (const auto& function : FFuncList) {
    if (!function) continue;
    function->Page = swapped(function->Page);
    ExchangeSheetReferences(function->FuncTree.Tokens, sheet1, sheet2);
  }
  for (TcxSSNameDefinition& def : FDefinedNames) {
    def.Definition.Page = static_cast<std::uint8_t>(swapped(def.Definition.Page));
    // Workbook names, with scope -1, keep their scope.
    if (def.Scope >= 0) def.Scope = swapped(def.Scope);
    ExchangeSheetReferences(def.Formula.Tokens, sheet1, sheet2);
  }
}

} // namespace tabulora
