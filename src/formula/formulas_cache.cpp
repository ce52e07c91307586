#include "formula/formulas_cache.h"

#include "formula/function_handler.h"
#include "formula/general_number.h"
#include "platform/format_settings.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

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
  FFuncList.push_back(std::move(function));
  FIndex.emplace(result, std::prev(FFuncList.end()));
  return result;
}

bool TcxSSFormulasCache::AddFunction(int page, int col, int row) {
  const TcxSSCellRec* stored = FOwner.GetCellRecPtr(page, col, row);
  if (!stored) return false;
  TcxSSCellRec cell = *stored;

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

PcxSSFuncRec TcxSSFormulasCache::Clone(PcxSSFuncRec function) {
  if (!function) return nullptr;
  return Add(std::make_unique<TcxSSFuncRec>(*function));
}

void TcxSSFormulasCache::DestroyFunction(PcxSSFuncRec function) {
  auto it = FIndex.find(function);
  if (it == FIndex.end()) return;
  FFuncList.erase(it->second);
  FIndex.erase(it);
}

void TcxSSFormulasCache::Clear() {
  FDefinedNames.clear();
  FIndex.clear();
  FFuncList.clear();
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

bool TcxSSFormulasCache::DeleteName(std::u16string_view name) {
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

void TcxSSFormulasCache::Evaluate(PcxSSFuncRec) {}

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
      function->States = fsError;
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
  if (function.States == fsError) return ErrorCodeToText(static_cast<TcxSSErrorCode>(result[0]));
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
  return ErrorCodeToText(ecValue);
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

} // namespace tabulora
