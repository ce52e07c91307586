#include "formula/formulas_cache.h"

#include "formula/function_handler.h"
#include "formula/general_number.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

#include <type_traits>
#include <unordered_map>

namespace tabulora {

namespace {

// Characters a validated defined name may not contain.
constexpr std::u16string_view kNameForbiddenChars = u" ()&@#%^+-*/\\|,.;{}[]'\"?";

} // namespace

TcxSSFormulasCache::TcxSSFormulasCache(IcxFormulaBook& owner)
    : FFuncHandler(std::make_unique<TcxSSFunctionHandler>(*this)), FOwner(owner) {}

TcxSSFormulasCache::~TcxSSFormulasCache() = default;

PcxSSFuncRec TcxSSFormulasCache::Add(std::unique_ptr<TcxSSFuncRec> function) {
  if (!function) return nullptr;
  PcxSSFuncRec result = function.get();
  // Many records destroyed without a walk in between (edits while the book
  // is locked): their gaps are closed here so the list stays in proportion.
  if (FHoles > 64 && FHoles * 2 > FFuncList.size()) CloseGaps();
  FIndex.Insert(result, FFuncList.size());
  FFuncList.push_back(std::move(function));
  return result;
}

bool TcxSSFormulasCache::AddFunction(std::int32_t page, std::int32_t col, std::int32_t row) {
  const TcxSSCellRec* stored = FOwner.GetCellRecPtr(page, col, row);
  if (!stored) return false;
  TcxSSCellRec cell = *stored;
  // A formula the cell held before is replaced, not left behind in the list
  // where recalculation would still evaluate it.
  if (cell.DataType == dtFunction && Contains(cell.FuncRecPtr)) DestroyFunction(cell.FuncRecPtr);
  if (cell.DataType == dtFunction) cell.FuncRecPtr = nullptr;

  auto function = std::make_unique<TcxSSFuncRec>();
  function->Page = page;
  function->Col = col;
  function->Row = row;
  function->States = fsSource;
  bool wasCycled = FCycled;

  try {
    FFuncHandler->StringToTokens(cell.Text, *function);
  } catch (const std::exception&) {
    FHandlerError = true;
    function->FuncTree.Clear();
    function->IsBadFunction = true;
  }
  if (FHandlerError && !FIsLoading)
    FFuncHandler->Report(ResString(TResString::sErrorSyntax));

  bool result = false;
  if (!function->FuncTree.Empty() && !FHandlerError) {
    std::u16string text = FFuncHandler->TokensToString(*function);
    if (!text.empty()) cell.Text = std::move(text);
    result = function->States == fsSource;
    cell.DataType = dtFunction;
    cell.FuncRecPtr = Add(std::move(function));
  } else {
    cell.DataType = dtText;
    cell.FuncRecPtr = nullptr;
  }
  FHandlerError = false;
  FOwner.SetCellRec(page, col, row, cell);

  if (FCycled && !wasCycled) FFuncHandler->Report(ResString(TResString::sFormulaCycled));
  return result;
}

PcxSSFuncRec TcxSSFormulasCache::Clone(const TcxSSFuncRec* function) {
  if (!function) return nullptr;
  return Add(std::make_unique<TcxSSFuncRec>(*function));
}

void TcxSSFormulasCache::SetFunctionPage(TcxSSFuncRec* function, std::int32_t page) {
  if (Contains(function)) function->Page = page;
}

void TcxSSFormulasCache::SetFunctionRow(TcxSSFuncRec* function, std::int32_t row) {
  if (Contains(function)) function->Row = row;
}

void TcxSSFormulasCache::DestroyFunction(TcxSSFuncRec* function) {
  const std::size_t* at = FIndex.Find(function);
  if (!at) return;
  std::size_t position = *at;
  FIndex.Erase(function);
  FFuncList[position].reset();
  ++FHoles;
}

void TcxSSFormulasCache::Clear() {
  FDefinedNames.clear();
  FIndex.Clear();
  FFuncList.clear();
  FHoles = 0;
  FLockRef = 0;
}

int TcxSSFormulasCache::DefineName(std::u16string_view name, int page, const TRange& area,
                                   TNameValidation validation) {
  if (validation == TNameValidation::Validate) {
    if (name.find_first_of(kNameForbiddenChars) != std::u16string_view::npos) return -1;
    for (const TcxSSNameDefinition& def : FDefinedNames)
      if (!def.IsDeleted && SameTextIgnoreCase(def.Name, name)) return -1;
  }
  TcxSSNameDefinition def;
  def.Name = std::u16string(name);
  def.Definition.Page = static_cast<std::uint8_t>(page);
  def.Definition.Area = area;
  FDefinedNames.push_back(std::move(def));
  return static_cast<int>(FDefinedNames.size()) - 1;
}

std::int32_t TcxSSFormulasCache::DefineName(const std::u16string& name, std::int32_t page,
                                            const TRect& area, bool validate) {
  return DefineName(std::u16string_view(name), page, area,
                    validate ? TNameValidation::Validate : TNameValidation::NoValidation);
}

std::int32_t TcxSSFormulasCache::FindName(const std::u16string& name) const {
  for (std::size_t i = 0; i < FDefinedNames.size(); ++i)
    if (!FDefinedNames[i].IsDeleted && SameTextIgnoreCase(FDefinedNames[i].Name, name))
      return static_cast<std::int32_t>(i);
  return -1;
}

TcxSSDefinedNameInfo TcxSSFormulasCache::NameAt(std::int32_t index) const {
  if (index < 0 || index >= NameCount()) return {};
  const TcxSSNameDefinition& def = FDefinedNames[static_cast<std::size_t>(index)];
  return {def.Name, def.Definition.Page, def.Definition.Area, def.IsDeleted};
}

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
  int count = std::min(FOwner.PageCount(), 0x10000);
  sheets.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int page = 0; page < count; ++page) {
    std::u16string caption = FOwner.PageCaption(page);
    if (caption.find(u' ') != std::u16string::npos) caption = u'\'' + caption + u'\'';
    sheets.push_back({std::move(caption), static_cast<std::uint16_t>(page)});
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

PcxSSFuncRec TcxSSFormulasCache::FormulaOf(const TcxSSCellRec& cell) const {
  if (cell.DataType != dtFunction || !Contains(cell.FuncRecPtr)) return nullptr;
  return cell.FuncRecPtr;
}

bool TcxSSFormulasCache::ReadCellText(TcxSSFunctionHandler& handler, int page, int row, int col,
                                      std::u16string& text) {
  text.clear();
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

bool TcxSSFormulasCache::ResultText(const TcxSSFuncRec& function, std::u16string& text) const {
  const std::vector<std::uint8_t>& result = function.CalcResult.Tokens;
  if (FCalculationError || result.empty() || function.States != fsSource) {
    if (function.States == fsError) text = ErrorCodeToStr(ecValue);
    return !text.empty();
  }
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

bool TcxSSFormulasCache::ReadCellNumber(TcxSSFunctionHandler& handler, int page, int row, int col,
                                        double& value, TLiteralNumbers literals) {
  // The number of the cell's text as ReadCellText gives it, read from the
  // cell record in place.
  value = 0;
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
    if (literal && literals == TLiteralNumbers::Skip) return false;
  }
  if (text.empty()) return true;
  if (!literal && (text == ResString(TResString::sTrue) || text == ResString(TResString::sFalse))) {
    value = text == ResString(TResString::sTrue) ? 1 : 0;
    return true;
  }
  if (text.back() != u'E' && text.back() != u'e' &&
      TryGeneralTextToFloat(text, FOwner.FormatSettings().DecimalSeparator, value))
    return true;
  value = 0;
  return false;
}

bool TcxSSFormulasCache::ReadCellBoolean(TcxSSFunctionHandler& handler, int page, int row,
                                         int col) {
  if (page < 0 || page >= FOwner.PageCount()) {
    handler.SetError(ecRefErr);
    return false;
  }
  const TcxSSCellRec* cell = FOwner.GetCellRecPtr(page, col, row);
  if (!cell) return false;
  PcxSSFuncRec function = FormulaOf(*cell);
  if (!function) {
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

bool TcxSSFormulasCache::StoredPart(int page, TRange& area) const {
  const TcxStoredExtent extent = FOwner.StoredExtent(page);
  area.Right = std::min(area.Right, extent.Columns - 1);
  area.Bottom = std::min(area.Bottom, extent.Rows - 1);
  return area.Left <= area.Right && area.Top <= area.Bottom;
}

void TcxSSFormulasCache::PendingReferences(const TcxSSFuncRec& function,
                                           std::vector<PcxSSFuncRec>& pending) const {
  const std::vector<std::uint8_t>& tokens = function.FuncTree.Tokens;
  auto addRange = [&](int page, std::int64_t left, std::int64_t top, std::int64_t right,
                      std::int64_t bottom) {
    if (page < 0 || page >= FOwner.PageCount()) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left < 0 || top < 0 || right > INT32_MAX || bottom > INT32_MAX) return;
    TRange area{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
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
    if (size == 0) break;
    switch (p[0]) {
      case tcCellRef: {
        std::int64_t row = ReadTokenI32(p + 3) + (p[1] ? 0 : fr);
        std::int64_t col = ReadTokenI32(p + 7) + (p[2] ? 0 : fc);
        addRange(function.Page, col, row, col, row);
        break;
      }
      case tcAreaRef:
        addRange(function.Page, ReadTokenI32(p + 13) + (p[3] ? 0 : fc),
                 ReadTokenI32(p + 5) + (p[1] ? 0 : fr), ReadTokenI32(p + 17) + (p[4] ? 0 : fc),
                 ReadTokenI32(p + 9) + (p[2] ? 0 : fr));
        break;
      case tcCellRef3D:
        addRange(ReadTokenU16(p + 1), ReadTokenI32(p + 9), ReadTokenI32(p + 5),
                 ReadTokenI32(p + 9), ReadTokenI32(p + 5));
        break;
      case tcAreaRef3D:
        addRange(ReadTokenU16(p + 1), ReadTokenI32(p + 15), ReadTokenI32(p + 7),
                 ReadTokenI32(p + 19), ReadTokenI32(p + 11));
        break;
      case tcName: {
        std::uint16_t index = ReadTokenU16(p + 1);
        if (index < FDefinedNames.size() && !FDefinedNames[index].IsDeleted) {
          const Tcx3DArea& def = FDefinedNames[index].Definition;
          addRange(def.Page, def.Area.Left, def.Area.Top, def.Area.Right, def.Area.Bottom);
        }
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
    TFrame& frame = path.back();
    if (frame.Next < frame.Pending.size()) {
      PcxSSFuncRec next = frame.Pending[frame.Next++];
      auto it = state.find(next);
      // A formula met again is left to the evaluation itself: the walk
      // follows every reference, also those whose values are never read
      // (ROWS(A1:D9) inside A1:D9, ROW(B5) in B5), which are no cycle; a true
      // cycle shows when the evaluation reads a formula still being evaluated.
      if (it != state.end()) continue;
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
    if (done != function) EvaluateRecord(done);
  }
}

void TcxSSFormulasCache::Evaluate(PcxSSFuncRec function) {
  if (Lock() || !function || function->IsBadFunction) return;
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
  if (function->IterationCount > 1) {
    FCalculationError = true;
    FFuncHandler->Report(ResString(TResString::sFormulaCycled));
    return;
  }
  TcxSSFunctionHandler& handler = EvaluationHandler(FEvaluationDepth);
  if (function->FuncTree.Empty()) {
    const TcxSSCellRec* cell = FOwner.GetCellRecPtr(function->Page, function->Col, function->Row);
    if (cell) handler.StringToTokens(cell->Text, *function);
  }
  function->States = fsSource;
  if (!function->FuncTree.Empty()) handler.EvaluateExpression(*function);
}

TcxSSFunctionHandler& TcxSSFormulasCache::EvaluationHandler(int depth) {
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
  CloseGaps();
  TWalkGuard walk(FWalks);
  FCycled = false;
  FCalculationError = false;
  // A recalculation that meets a circle says so once.
  auto finish = [&]() {
    if (FCycled) FFuncHandler->Report(ResString(TResString::sFormulaCycled));
    FCalculationError = false;
    for (const auto& function : FFuncList)
      if (function) function->IsBusy = 0;
  };
  try {
    // Results keep their buffers for the values about to be stored.
    for (const auto& function : FFuncList)
      if (function) function->CalcResult.Tokens.clear();
    for (std::size_t i = 0; i < FFuncList.size(); ++i) {
      PcxSSFuncRec function = FFuncList[i].get();
      if (!function || function->IsBusy != 0 || function->Detached) continue;
      Evaluate(function);
      ++function->IsBusy;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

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
      function->CalcResult.Tokens.assign(1, ecValue);
    }
  }
  return ResultToDisplayText(*function, color, hasFormat);
}

std::u16string TcxSSFormulasCache::ResultToDisplayText(const TcxSSFuncRec& function,
                                                       std::uint16_t& color,
                                                       bool hasFormat) const {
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
  return std::visit(
      [](auto&& value) -> TcxSSCellValue {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, TcxSSErrorCode>)
          return TcxSSCellError{value};
        else
          return value;
      },
      GetFuncValue(function));
}


namespace {

// Calls visit(sheetIndexPointer) for the sheet index of every sheet-qualified
// reference token of a stream.
template <typename TVisit>
void ForEachSheetIndex(std::vector<std::uint8_t>& tokens, TVisit visit) {
  std::size_t pos = 0;
  while (pos < tokens.size()) {
    std::size_t size = TokenSize(tokens.data() + pos, tokens.size() - pos);
    if (size == 0) break;
    if (tokens[pos] == tcCellRef3D || tokens[pos] == tcAreaRef3D) visit(&tokens[pos + 1]);
    pos += size;
  }
}

void WriteSheetIndex(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value & 0xFF);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr std::uint16_t kNoSheet = 0xFFFF;

} // namespace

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
    // References to the deleted sheet itself become reference errors rather
    // than silently pointing at its neighbour.
    ForEachSheetIndex(function->FuncTree.Tokens, [sheet](std::uint8_t* p) {
      std::uint16_t index = ReadTokenU16(p);
      if (index == kNoSheet) return;
      if (index == sheet) {
        WriteSheetIndex(p, kNoSheet);
      } else if (index > sheet) {
        WriteSheetIndex(p, static_cast<std::uint16_t>(index - 1));
      }
    });
  }
  for (TcxSSNameDefinition& def : FDefinedNames) {
    if (def.IsDeleted) continue;
    if (def.Definition.Page == sheet) {
      def.IsDeleted = true;
      def.Definition.Area = TRange{-1, -1, -1, -1};
    } else if (def.Definition.Page > sheet) {
      --def.Definition.Page;
    }
  }
}

void TcxSSFormulasCache::UpdateOnExchangeSheets(std::int32_t sheet1, std::int32_t sheet2) {
  auto swapped = [sheet1, sheet2](std::int32_t index) {
    return index == sheet1 ? sheet2 : (index == sheet2 ? sheet1 : index);
  };
  CloseGaps();
  for (const auto& function : FFuncList) {
    if (!function) continue;
    function->Page = swapped(function->Page);
    ForEachSheetIndex(function->FuncTree.Tokens, [&](std::uint8_t* p) {
      WriteSheetIndex(p, static_cast<std::uint16_t>(swapped(ReadTokenU16(p))));
    });
  }
  for (TcxSSNameDefinition& def : FDefinedNames)
    def.Definition.Page = static_cast<std::uint8_t>(swapped(def.Definition.Page));
}

} // namespace tabulora
