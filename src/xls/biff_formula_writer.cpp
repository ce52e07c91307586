// Writing the engine's token stream as BIFF8 tokens. The stream is walked
// three times, each in linear time: to find every token's operator or
// function and argument position, to give every token the operand class its
// place asks for (a parent follows its operands in postfix order, so a walk
// from the end meets parents first), and to write the tokens.

#include "xls/biff_formula_codec.h"

#include <algorithm>

#include "formula/function_table.h"
#include "platform/unicode_text.h"

namespace tabulora {

namespace {

constexpr std::int32_t kLastRow = 0xFFFF;
constexpr std::int32_t kLastColumn = 0xFF;
constexpr std::uint16_t kColumnRelative = 0x4000;
constexpr std::uint16_t kRowRelative = 0x8000;
// Operand tokens of a deleted reference, reference class.
constexpr std::uint8_t kPtgRefErr = 0x2A;
constexpr std::uint8_t kPtgAreaErr = 0x2B;
constexpr std::uint8_t kPtgRefErr3D = 0x3C;
constexpr std::uint8_t kPtgAreaErr3D = 0x3D;
constexpr std::uint8_t kPtgFunc = 0x21;
constexpr std::uint8_t kPtgFuncVar = 0x22;
constexpr std::uint8_t kMaxFuncVarArgs = 0x7F;
constexpr std::uint8_t kPtgNameX = 0x39;
// BIFF8 array constants span at most 256 columns (the count is a byte).
constexpr std::size_t kMaxArrayColumns = 256;

struct TNode {
  std::size_t Pos = 0;
  std::int32_t Parent = -1;
  std::uint8_t Arg = 0;  // argument position under the parent
  TBiffOperandClass Class = TBiffOperandClass::Value;
};

std::uint8_t WithClass(std::uint8_t code, TBiffOperandClass operandClass) {
  const std::uint8_t base = code & 0x1F;
  switch (operandClass) {
    case TBiffOperandClass::Reference: return base | 0x20;
    case TBiffOperandClass::Value: return base | 0x40;
    case TBiffOperandClass::Array: return base | 0x60;
  }
  return base | 0x40;
}

bool IsBinaryOperator(std::uint8_t code) { return code >= tcAdd && code <= tcRange; }

bool IsReferenceOperator(std::uint8_t code) {
  return code == tcIntersect || code == tcListSeparator || code == tcRange;
}

// The operand count a token takes from the stack, or -1 for a code the
// engine's streams do not hold.
int Arity(const std::uint8_t* token) {
  const std::uint8_t code = token[0];
  if (IsBinaryOperator(code)) return 2;
  switch (code) {
    case tcUnaryPlus: case tcUnaryMinus: case tcPercent: case tcParentheses: return 1;
    case tcFunction: return token[1];
    case tcString: case tcLongString: case tcBoolean: case tcNumber: case tcFunctionName:
    case tcError: case tcArray: case tcNameX:
      return 0;
    default: return IsReferenceToken(code) ? 0 : -1;
  }
}

// The class a function token takes where the expected class is asked for.
TBiffOperandClass FunctionClass(const TcxFuncDefinition& def, TBiffOperandClass expected) {
  switch (def.ReturnClass) {
    case TBiffOperandClass::Reference: return expected;
    case TBiffOperandClass::Value:
      return expected == TBiffOperandClass::Array ? TBiffOperandClass::Array
                                                  : TBiffOperandClass::Value;
    case TBiffOperandClass::Array:
      return expected == TBiffOperandClass::Value ? TBiffOperandClass::Value
                                                  : TBiffOperandClass::Array;
  }
  return TBiffOperandClass::Value;
}

// The class an operand is expected in, from its parent token.
TBiffOperandClass ExpectedClass(const std::uint8_t* parent, const TNode& parentNode,
                                std::uint8_t arg) {
  const std::uint8_t code = parent[0];
  if (IsReferenceOperator(code)) return TBiffOperandClass::Reference;
  if (code == tcParentheses) return parentNode.Class;
  if (code == tcFunction) {
    TcxFuncDefinition def;
    FuncDefByToken(ReadTokenU16(parent + 2), def);
    const TBiffOperandClass argClass = def.ArgClass(arg);
    // Inside an array context a value argument is evaluated as an array too.
    if (parentNode.Class == TBiffOperandClass::Array && argClass == TBiffOperandClass::Value)
      return TBiffOperandClass::Array;
    return argClass;
  }
  return parentNode.Class == TBiffOperandClass::Array ? TBiffOperandClass::Array
                                                      : TBiffOperandClass::Value;
}

bool InSheet(std::int64_t col, std::int64_t row) {
  return col >= 0 && col <= kLastColumn && row >= 0 && row <= kLastRow;
}

std::uint16_t ColumnWord(std::int64_t col, bool colAbsolute, bool rowAbsolute) {
  std::uint16_t word = static_cast<std::uint16_t>(col);
  if (!colAbsolute) word |= kColumnRelative;
  if (!rowAbsolute) word |= kRowRelative;
  return word;
}

class TExcelTokenWriter {
public:
  TExcelTokenWriter(const TcxSSFuncRec& formula, const TcxBiffWriteContext& context)
      : FIn(formula.FuncTree.Tokens), FCol(formula.Col), FRow(formula.Row),
        FSheetCount(context.SheetCount), FExternalBookCount(context.ExternalBookCount),
        FExternSheets(context.ExternSheets),
        FAddInNames(context.AddInNames), FArrayData(context.ArrayData) {}

  bool Run() {
    if (!BuildNodes() || !NamedCallsAreWhole()) return false;
    AssignClasses();
    return Emit();
  }
  std::vector<std::uint8_t>& Out() { return FOut; }

private:
  bool BuildNodes() {
    std::vector<std::int32_t> stack;
    for (std::size_t pos = 0; pos < FIn.size();) {
      const std::size_t size = TokenSize(FIn.data() + pos, FIn.size() - pos);
      const int arity = size ? Arity(FIn.data() + pos) : -1;
      if (arity < 0 || stack.size() < static_cast<std::size_t>(arity)) return false;
      const auto index = static_cast<std::int32_t>(FNodes.size());
      for (int i = 0; i < arity; ++i) {
        TNode& child = FNodes[static_cast<std::size_t>(stack[stack.size() - static_cast<std::size_t>(arity) + static_cast<std::size_t>(i)])];
        child.Parent = index;
        child.Arg = static_cast<std::uint8_t>(i);
      }
      stack.resize(stack.size() - static_cast<std::size_t>(arity));
      stack.push_back(index);
      FNodes.push_back({pos, -1, 0, TBiffOperandClass::Value});
      pos += size;
    }
    return stack.size() == 1;
  }

  // Function 255 is written only for a call by name: a name operand is the
  // first argument of such a call, and such a call starts with one.
  bool NamedCallsAreWhole() const {
    std::vector<std::int32_t> firstChild(FNodes.size(), -1);
    for (std::size_t i = 0; i < FNodes.size(); ++i)
      if (FNodes[i].Parent >= 0 && FNodes[i].Arg == 0)
        firstChild[static_cast<std::size_t>(FNodes[i].Parent)] = static_cast<std::int32_t>(i);
    auto isName = [this](std::int32_t node) {
      return node >= 0 && FIn[FNodes[static_cast<std::size_t>(node)].Pos] == tcFunctionName;
    };
    auto isNamedCall = [this](std::int32_t node) {
      const std::uint8_t* p = FIn.data() + FNodes[static_cast<std::size_t>(node)].Pos;
      return p[0] == tcFunction && ReadTokenU16(p + 2) == kNamedFunctionToken;
    };
    for (std::size_t i = 0; i < FNodes.size(); ++i) {
      const auto node = static_cast<std::int32_t>(i);
      if (isNamedCall(node) && !isName(firstChild[i])) return false;
      if (isName(node) && (FNodes[i].Parent < 0 || FNodes[i].Arg != 0 ||
                           !isNamedCall(FNodes[i].Parent)))
        return false;
    }
    return true;
  }

  void AssignClasses() {
    for (std::size_t i = FNodes.size(); i-- > 0;) {
      TNode& node = FNodes[i];
      TBiffOperandClass expected = TBiffOperandClass::Value;  // a cell formula's result
      if (node.Parent >= 0) {
        const TNode& parent = FNodes[static_cast<std::size_t>(node.Parent)];
        expected = ExpectedClass(FIn.data() + parent.Pos, parent, node.Arg);
      }
      node.Class = expected;
      const std::uint8_t* token = FIn.data() + node.Pos;
      if (token[0] == tcFunction) {
        TcxFuncDefinition def;
        if (FuncDefByToken(ReadTokenU16(token + 2), def)) node.Class = FunctionClass(def, expected);
      }
    }
  }

  bool Emit() {
    for (const TNode& node : FNodes)
      if (!EmitToken(FIn.data() + node.Pos, node.Class)) return false;
    return FOut.size() <= kMaxTokenBytes;
  }

  void PutU16(std::uint16_t value) { AppendTokenU16(FOut, value); }

  void PutDeleted(std::uint8_t code, TBiffOperandClass operandClass, std::size_t zeros) {
    FOut.push_back(WithClass(code, operandClass));
    FOut.insert(FOut.end(), zeros, 0);
  }

  bool EmitToken(const std::uint8_t* p, TBiffOperandClass cls) {
    switch (p[0]) {
      case tcString:
      case tcLongString: {
        // A string constant of a file formula is cut to the engine's short
        // length, and always stored with 16-bit characters: the option byte is
        // written, not copied, so that it cannot disagree with them.
        const std::size_t length = p[0] == tcString ? p[1] : ReadTokenU16(p + 1);
        const std::size_t count = std::min<std::size_t>(length, kMaxShortString);
        FOut.push_back(tcString);
        FOut.push_back(static_cast<std::uint8_t>(count));
        FOut.push_back(count > 0 ? 1 : 0);
        FOut.insert(FOut.end(), p + 3, p + 3 + 2 * count);
        return true;
      }
      case tcName: {
        const std::uint32_t index = ReadTokenU16(p + 1) + 1u;
        if (index > 0xFFFF) return false;
        FOut.push_back(WithClass(tcName, cls));
        PutU16(static_cast<std::uint16_t>(index));
        PutU16(0);
        return true;
      }
      case tcCellRef: {
        const bool rowAbs = p[1] != 0, colAbs = p[2] != 0;
        const std::int64_t row = ReadTokenI32(p + 3) + (rowAbs ? 0 : std::int64_t{FRow});
        const std::int64_t col = ReadTokenI32(p + 7) + (colAbs ? 0 : std::int64_t{FCol});
        if (!InSheet(col, row)) {
          PutDeleted(kPtgRefErr, cls, 4);
          return true;
        }
        FOut.push_back(WithClass(tcCellRef, cls));
        PutU16(static_cast<std::uint16_t>(row));
        PutU16(ColumnWord(col, colAbs, rowAbs));
        return true;
      }
      case tcAreaRef: {
        const bool rowAbs1 = p[1] != 0, rowAbs2 = p[2] != 0, colAbs1 = p[3] != 0, colAbs2 = p[4] != 0;
        const std::int64_t row1 = ReadTokenI32(p + 5) + (rowAbs1 ? 0 : std::int64_t{FRow});
        const std::int64_t row2 = ReadTokenI32(p + 9) + (rowAbs2 ? 0 : std::int64_t{FRow});
        const std::int64_t col1 = ReadTokenI32(p + 13) + (colAbs1 ? 0 : std::int64_t{FCol});
        const std::int64_t col2 = ReadTokenI32(p + 17) + (colAbs2 ? 0 : std::int64_t{FCol});
        if (!InSheet(col1, row1) || !InSheet(col2, row2)) {
          PutDeleted(kPtgAreaErr, cls, 8);
          return true;
        }
        FOut.push_back(WithClass(tcAreaRef, cls));
        PutU16(static_cast<std::uint16_t>(row1));
        PutU16(static_cast<std::uint16_t>(row2));
        PutU16(ColumnWord(col1, colAbs1, rowAbs1));
        PutU16(ColumnWord(col2, colAbs2, rowAbs2));
        return true;
      }
      case tcCellRef3D:
      case tcCellRefSheets: {
        // Flags and parts follow the sheets: 2 bytes of them, or 6 for a span.
        const std::uint8_t* q = p + (p[0] == tcCellRef3D ? 2 : 6);
        const bool rowAbs = q[1] != 0, colAbs = q[2] != 0;
        const std::int64_t row = ReadTokenI32(q + 3), col = ReadTokenI32(q + 7);
        const std::optional<std::uint16_t> ixti = ExternSheetIndex(p);
        if (!ixti) return false;
        if (*ixti == kDeletedSheet || !InSheet(col, row)) {
          FOut.push_back(WithClass(kPtgRefErr3D, cls));
          PutU16(*ixti == kDeletedSheet ? 0 : *ixti);
          FOut.insert(FOut.end(), 4, 0);
          return true;
        }
        FOut.push_back(WithClass(tcCellRef3D, cls));
        PutU16(*ixti);
        PutU16(static_cast<std::uint16_t>(row));
        PutU16(ColumnWord(col, colAbs, rowAbs));
        return true;
      }
      case tcAreaRef3D:
      case tcAreaRefSheets: {
        const std::uint8_t* q = p + (p[0] == tcAreaRef3D ? 2 : 6);
        const bool rowAbs1 = q[1] != 0, rowAbs2 = q[2] != 0, colAbs1 = q[3] != 0, colAbs2 = q[4] != 0;
        const std::int64_t row1 = ReadTokenI32(q + 5), row2 = ReadTokenI32(q + 9);
        const std::int64_t col1 = ReadTokenI32(q + 13), col2 = ReadTokenI32(q + 17);
        const std::optional<std::uint16_t> ixti = ExternSheetIndex(p);
        if (!ixti) return false;
        if (*ixti == kDeletedSheet || !InSheet(col1, row1) || !InSheet(col2, row2)) {
          FOut.push_back(WithClass(kPtgAreaErr3D, cls));
          PutU16(*ixti == kDeletedSheet ? 0 : *ixti);
          FOut.insert(FOut.end(), 8, 0);
          return true;
        }
        FOut.push_back(WithClass(tcAreaRef3D, cls));
        PutU16(*ixti);
        PutU16(static_cast<std::uint16_t>(row1));
        PutU16(static_cast<std::uint16_t>(row2));
        PutU16(ColumnWord(col1, colAbs1, rowAbs1));
        PutU16(ColumnWord(col2, colAbs2, rowAbs2));
        return true;
      }
      case tcFunction: {
        const std::uint8_t count = p[1];
        const std::uint16_t index = ReadTokenU16(p + 2);
        TcxFuncDefinition def;
        if (!FuncDefByToken(index, def) || count > kMaxFuncVarArgs) return false;

        // BIFF8 writes a function of fixed argument count without the count.
        if (def.FixedArgs() && count == def.MinArgs) {
          FOut.push_back(WithClass(kPtgFunc, cls));
        } else {
          FOut.push_back(WithClass(kPtgFuncVar, cls));
          FOut.push_back(count);
        }
        PutU16(index);
        return true;
      }
      case tcArray: {
        TcxArrayConstant array;
        if (!FArrayData || !ReadArrayToken(p, TokenSize(p, FIn.data() + FIn.size() - p), array) ||
            array.Cols > kMaxArrayColumns)
          return false;
        // An array constant is an array operand, or a value where one is asked for.
        FOut.push_back(WithClass(tcArray, cls == TBiffOperandClass::Value ? cls : TBiffOperandClass::Array));
        FOut.insert(FOut.end(), 7, 0);
        AppendArrayData(array);
        return true;
      }
      case tcNameX: {
        // A name of another book, through an entry for the whole book.
        const std::uint16_t book = ReadTokenU16(p + 1);
        if (!FExternSheets || book == kThisBook || book > FExternalBookCount) return false;
        const std::optional<std::uint16_t> ixti =
            FExternSheets->IndexOf({book, TcxExternSheetTable::kWholeBook, TcxExternSheetTable::kWholeBook});
        if (!ixti) return false;
        FOut.push_back(WithClass(kPtgNameX, cls));
        PutU16(*ixti);
        PutU16(static_cast<std::uint16_t>(ReadTokenU16(p + 3) + 1));
        PutU16(0);
        return true;
      }
      case tcFunctionName: {
        if (!FAddInNames) return false;
        const std::uint16_t index = FAddInNames->IndexOf(ReadFunctionNameToken(p));
        const std::optional<std::uint16_t> book = FAddInNames->ExternSheetIndex();
        if (index == 0 || !book) return false;
        FOut.push_back(WithClass(kPtgNameX, cls));
        PutU16(*book);
        PutU16(index);
        PutU16(0);
        return true;
      }
      default: {
        // Operators, parentheses and constants: the engine's layout is BIFF8's.
        const std::size_t size = TokenSize(p, FIn.data() + FIn.size() - p);
        FOut.insert(FOut.end(), p, p + size);
        return true;
      }
    }
  }

  // The EXTERNSHEET index of the sheets a reference token names: a sheet's
  // own entry, or an entry of the table for a span; kDeletedSheet for sheets
  // beyond those written, nothing when the entry cannot be made.
  static constexpr std::uint16_t kDeletedSheet = 0xFFFF;
  std::optional<std::uint16_t> ExternSheetIndex(const std::uint8_t* p) {
    TcxSheetSpan span;
    ReadSheetSpan(p, span);
    if (span.Book != kThisBook) {
      // Another book: its SUPBOOK follows this workbook's, in book order.
      if (!FExternSheets || span.Book > FExternalBookCount || span.First > span.Last)
        return std::nullopt;
      return FExternSheets->IndexOf({span.Book, span.First, span.Last});
    }
    if (span.First > span.Last || span.Last >= FSheetCount) return kDeletedSheet;
    if (span.First == span.Last) return span.First;
    if (!FExternSheets) return std::nullopt;
    return FExternSheets->IndexOf({0, span.First, span.Last});
  }

  // The constant's values as BIFF8 stores them behind the tokens: column
  // count - 1, row count - 1, then 9 bytes or a string per value.
  void AppendArrayData(const TcxArrayConstant& array) {
    std::vector<std::uint8_t>& out = *FArrayData;
    out.push_back(static_cast<std::uint8_t>(array.Cols - 1));
    AppendTokenU16(out, static_cast<std::uint16_t>(array.Rows - 1));
    for (const TcxArrayValue& value : array.Values) {
      out.push_back(static_cast<std::uint8_t>(value.Kind));
      switch (value.Kind) {
        case TcxArrayValueKind::Empty: out.insert(out.end(), 8, 0); break;
        case TcxArrayValueKind::Number: AppendTokenDouble(out, value.Number); break;
        case TcxArrayValueKind::String:
          AppendTokenU16(out, static_cast<std::uint16_t>(value.Text.size()));
          out.push_back(1);  // 16-bit characters
          for (char16_t c : value.Text) AppendTokenU16(out, static_cast<std::uint16_t>(c));
          break;
        case TcxArrayValueKind::Boolean:
          out.push_back(value.Boolean ? 1 : 0);
          out.insert(out.end(), 7, 0);
          break;
        case TcxArrayValueKind::Error:
          out.push_back(ErrorCodeToBiff(value.Error));
          out.insert(out.end(), 7, 0);
          break;
      }
    }
  }

  const std::vector<std::uint8_t>& FIn;
  std::int32_t FCol;
  std::int32_t FRow;
  int FSheetCount;
  int FExternalBookCount;
  TcxExternSheetTable* FExternSheets;
  TcxAddInFunctionNames* FAddInNames;
  std::vector<std::uint8_t>* FArrayData;
  std::vector<TNode> FNodes;
  std::vector<std::uint8_t> FOut;
};

} // namespace

std::optional<std::uint16_t> TcxExternSheetTable::IndexOf(const TEntry& entry) {
  const auto found = FIndexes.find(Key(entry));
  if (found != FIndexes.end()) return found->second;
  if (FFirstIndex + FEntries.size() >= kMaxEntries) return std::nullopt;
  const auto index = static_cast<std::uint16_t>(FFirstIndex + FEntries.size());
  FEntries.push_back(entry);
  FIndexes.emplace(Key(entry), index);
  return index;
}

std::optional<std::uint16_t> TcxAddInFunctionNames::ExternSheetIndex() {
  return FExternSheets.IndexOf(
      {TcxExternSheetTable::kAddInBook, TcxExternSheetTable::kWholeBook, TcxExternSheetTable::kWholeBook});
}

std::uint16_t TcxAddInFunctionNames::IndexOf(std::u16string_view name) {
  std::u16string key = UpperCase(name);
  auto found = FIndexes.find(key);
  if (found != FIndexes.end()) return found->second;
  if (FNames.size() >= 0xFFFF) return 0;
  FNames.emplace_back(name);
  const auto index = static_cast<std::uint16_t>(FNames.size());
  FIndexes.emplace(std::move(key), index);
  return index;
}

TcxStackItem TokensToExcelFormat(const TcxSSFuncRec& formula, const TcxBiffWriteContext& context) {
  TcxStackItem result;
  if (context.ArrayData) context.ArrayData->clear();
  if (formula.FuncTree.Empty()) return result;
  TExcelTokenWriter writer(formula, context);
  if (writer.Run()) result.Tokens = std::move(writer.Out());
  else if (context.ArrayData) context.ArrayData->clear();
  return result;
}

} // namespace tabulora
