// Array formulas. Every cell of an array formula's range holds the formula
// and shows its own element of the result: where one value is needed, an
// operand standing for several values (an area, an array constant) gives
// the element at the cell's offset in the range, so that a function of one
// value and the operators apply element by element. A part of the formula
// that a function takes whole (the argument of SUM) is computed for each of
// its elements into an array constant first, which the function then reads
// as it reads any array.
//
// An operand of one row (one column) gives the same element to every row
// (column) of the range; an offset beyond the operand's size gives #N/A.

#include <algorithm>
#include <optional>

#include "formula/formulas_cache.h"
#include "formula/function_handler.h"
#include "formula/function_table.h"
#include "platform/resource_strings.h"

namespace tabulora {

namespace {

// Function indexes whose reference arguments pass through to the result
// (IF, CHOOSE) or stand for one value per cell (ROW, COLUMN): in an array
// formula they take those arguments element by element.
constexpr std::uint16_t kElementwiseReferenceFunctions[] = {1, 8, 9, 100};

// The most elements computed for a part of a formula taken whole; an array
// constant holds fewer in any case.
constexpr std::int64_t kMaxComputedElements = 8192;

enum class TNodeKind : std::uint8_t { Operand, Operator, ReferenceOperator, Function, Opaque };

// One token of the formula with the nodes of its operands.
struct TNode {
  std::size_t Pos = 0;
  std::size_t Size = 0;
  std::size_t Start = 0;  // first token of the node's part of the formula
  TNodeKind Kind = TNodeKind::Operand;
  std::vector<int> Args;
  // Of a function: which of its arguments it takes element by element.
  std::vector<bool> ElementArgs;
};

// Rows and columns of the values a part of a formula stands for.
struct TShape {
  std::int64_t Rows = 1;
  std::int64_t Cols = 1;
  bool Single() const { return Rows == 1 && Cols == 1; }
};

// The element at (row, col) of rows x cols values, an operand of one row or
// column serving every row or column; false beyond the values.
bool ElementIndex(std::int64_t rows, std::int64_t cols, std::int64_t& row, std::int64_t& col) {
  if (rows == 1) row = 0;
  if (cols == 1) col = 0;
  return row < rows && col < cols;
}

void AppendValueToken(std::vector<std::uint8_t>& out, const TcxArrayValue& value) {
  switch (value.Kind) {
    case TcxArrayValueKind::Number: AppendNumberToken(out, value.Number); break;
    case TcxArrayValueKind::String: AppendStringToken(out, value.Text); break;
    case TcxArrayValueKind::Boolean: AppendBooleanToken(out, value.Boolean); break;
    case TcxArrayValueKind::Error: AppendErrorToken(out, value.Error); break;
    case TcxArrayValueKind::Empty: AppendStringToken(out, {}); break;
  }
}

// A reference to one cell of a page (a page beyond this book's being a
// sheet of another book).
void AppendCellToken(std::vector<std::uint8_t>& out, std::int32_t page, std::int32_t row,
                     std::int32_t col) {
  if (TcxSSFormulasCache::IsExternalPage(page)) {
    const std::int32_t offset = page - TcxSSFormulasCache::kExternalPages;
    out.push_back(tcCellRefSheets);
    AppendTokenU16(out, static_cast<std::uint16_t>((offset >> 16) + 1));
    AppendTokenU16(out, static_cast<std::uint16_t>(offset & 0xFFFF));
    AppendTokenU16(out, static_cast<std::uint16_t>(offset & 0xFFFF));
  } else {
    out.push_back(tcCellRef3D);
    AppendTokenU16(out, static_cast<std::uint16_t>(page));
  }
  out.insert(out.end(), {1, 1});
  AppendTokenI32(out, row);
  AppendTokenI32(out, col);
}

} // namespace

class TcxArrayFormulaEvaluator {
public:
  explicit TcxArrayFormulaEvaluator(TcxSSFunctionHandler& handler) : H(handler) {}

  // Cuts the tokens into nodes; false when they do not make one expression.
  bool Build(const std::vector<std::uint8_t>& tokens);
  // The tokens of the formula for the element at (row, col).
  std::vector<std::uint8_t> ElementTokens(std::int64_t row, std::int64_t col) {
    std::vector<std::uint8_t> out;
    EmitElement(FRoot, row, col, out);
    return out;
  }
  // Replaces a result standing for several values by its element.
  void PickResult(std::int64_t row, std::int64_t col);

private:
  // What an operand stands for when it stands for several values.
  struct TOperand {
    bool Range = false;  // an area of a page, else an array constant
    std::int32_t Page = 0;
    TRange Area;
    TcxArrayConstant Array;
    std::int64_t Rows() const { return Range ? Area.Bottom - Area.Top + 1 : Array.Rows; }
    std::int64_t Cols() const { return Range ? Area.Right - Area.Left + 1 : Array.Cols; }
  };

  void CopyTokens(const TNode& node, std::vector<std::uint8_t>& out) const {
    out.insert(out.end(), FTokens->begin() + static_cast<std::ptrdiff_t>(node.Start),
               FTokens->begin() + static_cast<std::ptrdiff_t>(node.Pos + node.Size));
  }
  void CopyOwnToken(const TNode& node, std::vector<std::uint8_t>& out) const {
    out.insert(out.end(), FTokens->begin() + static_cast<std::ptrdiff_t>(node.Pos),
               FTokens->begin() + static_cast<std::ptrdiff_t>(node.Pos + node.Size));
  }
  const std::optional<TOperand>& Operand(int index);
  TShape Shape(int index);
  void EmitElement(int index, std::int64_t row, std::int64_t col, std::vector<std::uint8_t>& out);
  void EmitWhole(int index, std::vector<std::uint8_t>& out);
  void EmitPick(const TOperand& operand, std::int64_t row, std::int64_t col,
                std::vector<std::uint8_t>& out) const;
  // The value of a complete expression of tokens, computed aside.
  TcxArrayValue ElementValue(const std::vector<std::uint8_t>& tokens);
  // The top value of the stack as an element, taken off.
  TcxArrayValue PopElement();

  TcxSSFunctionHandler& H;
  const std::vector<std::uint8_t>* FTokens = nullptr;
  std::vector<TNode> FNodes;
  int FRoot = -1;
  std::vector<std::optional<std::optional<TOperand>>> FOperands;
  std::vector<std::optional<TShape>> FShapes;
  std::vector<std::optional<std::vector<std::uint8_t>>> FWhole;
};

bool TcxArrayFormulaEvaluator::Build(const std::vector<std::uint8_t>& tokens) {
  FTokens = &tokens;
  std::vector<int> stack;
  for (std::size_t pos = 0; pos < tokens.size();) {
    const std::size_t size = TokenSize(tokens.data() + pos, tokens.size() - pos);
    if (size == 0) return false;
    TNode node;
    node.Pos = pos;
    node.Size = size;
    const std::uint8_t code = tokens[pos];
    std::size_t args = 0;
    if (code >= tcAdd && code <= tcNotEqual) {
      node.Kind = TNodeKind::Operator;
      args = 2;
    } else if (code == tcIntersect || code == tcListSeparator || code == tcRange) {
      node.Kind = TNodeKind::ReferenceOperator;
      args = 2;
    } else if (code == tcUnaryPlus || code == tcUnaryMinus || code == tcPercent ||
               code == tcParentheses) {
      node.Kind = TNodeKind::Operator;
      args = 1;
    } else if (code == tcFunction) {
      node.Kind = TNodeKind::Function;
      args = tokens[pos + 1];
      TcxFuncDefinition def;
      const bool known = FuncDefByToken(ReadTokenU16(tokens.data() + pos + 2), def);
      const bool all = known && std::find(std::begin(kElementwiseReferenceFunctions),
                                          std::end(kElementwiseReferenceFunctions),
                                          def.Token) != std::end(kElementwiseReferenceFunctions);
      for (std::size_t i = 0; i < args; ++i)
        node.ElementArgs.push_back(
            known && (all || def.ArgClass(static_cast<int>(i)) == TBiffOperandClass::Value));
    } else if (code == tcTable) {
      node.Kind = TNodeKind::Opaque;
      args = (tokens[pos + 1] & kTableTwoInputs) ? 2 : 1;
    } else if (code == tcFunctionName || IsReferenceToken(code) || code == tcNameX ||
               code == tcString || code == tcLongString || code == tcNumber ||
               code == tcBoolean || code == tcError || code == tcArray) {
      node.Kind = TNodeKind::Operand;
    } else {
      return false;
    }
    if (stack.size() < args) return false;
    node.Args.assign(stack.end() - static_cast<std::ptrdiff_t>(args), stack.end());
    stack.resize(stack.size() - args);
    node.Start = node.Args.empty() ? pos : FNodes[static_cast<std::size_t>(node.Args.front())].Start;
    stack.push_back(static_cast<int>(FNodes.size()));
    FNodes.push_back(std::move(node));
    pos += size;
  }
  if (stack.size() != 1) return false;
  FRoot = stack.front();
  FOperands.assign(FNodes.size(), std::nullopt);
  FShapes.assign(FNodes.size(), std::nullopt);
  FWhole.assign(FNodes.size(), std::nullopt);
  return true;
}

const std::optional<TcxArrayFormulaEvaluator::TOperand>& TcxArrayFormulaEvaluator::Operand(int index) {
  std::optional<std::optional<TOperand>>& known = FOperands[static_cast<std::size_t>(index)];
  if (known) return *known;
  known.emplace();
  const TNode& node = FNodes[static_cast<std::size_t>(index)];
  const std::uint8_t* p = FTokens->data() + node.Pos;
  TOperand operand;
  if (p[0] == tcArray) {
    if (!ReadArrayToken(p, node.Size, operand.Array)) return *known;
  } else if (p[0] == tcNameX) {
    // A name of another book: its area there, or a link's last values.
    const std::vector<TcxSSExternalBook>& books = H.FCache.ExternalBooks();
    const std::uint16_t book = ReadTokenU16(p + 1), item = ReadTokenU16(p + 3);
    if (book == kThisBook || book > books.size() || item >= books[book - 1u].Names.size())
      return *known;
    const TcxSSExternalName& name = books[book - 1u].Names[item];
    if (name.Sheet >= 0 && name.Area.Left >= 0) {
      operand.Range = true;
      operand.Page = TcxSSFormulasCache::ExternalPage(book - 1, name.Sheet);
      operand.Area = name.Area;
    } else {
      if (name.Cols <= 0 || name.Rows <= 0 ||
          name.Values.size() != static_cast<std::size_t>(name.Cols) * static_cast<std::size_t>(name.Rows))
        return *known;
      operand.Array.Cols = static_cast<std::uint16_t>(name.Cols);
      operand.Array.Rows = static_cast<std::uint16_t>(name.Rows);
      for (const TcxSSCellValue& value : name.Values) operand.Array.Values.push_back(ArrayValueOf(value));
    }
  } else if (IsReferenceToken(p[0])) {
    // A name defined by an expression stands for whatever its formula gives.
    if (p[0] == tcName && H.NameHasFormula(ReadTokenU16(p + 1))) return *known;
    const TcxSSErrorCode error = H.FErrorCode;
    TcxSSFunctionHandler::TRangeTarget target;
    const bool resolved = H.ResolveSheetsRange(TcxStackItem{std::vector<std::uint8_t>(p, p + node.Size)}, target);
    H.FErrorCode = error;
    if (!resolved || target.Page != target.LastPage) return *known;
    operand.Range = true;
    operand.Page = target.Page;
    operand.Area = target.Area;
  } else {
    return *known;
  }
  if (operand.Rows() == 1 && operand.Cols() == 1) return *known;
  *known = std::move(operand);
  return *known;
}

TShape TcxArrayFormulaEvaluator::Shape(int index) {
  std::optional<TShape>& known = FShapes[static_cast<std::size_t>(index)];
  if (known) return *known;
  const TNode& node = FNodes[static_cast<std::size_t>(index)];
  TShape shape;
  auto widen = [&shape](TShape part) {
    shape.Rows = std::max(shape.Rows, part.Rows);
    shape.Cols = std::max(shape.Cols, part.Cols);
  };
  switch (node.Kind) {
    case TNodeKind::Operand:
      if (const std::optional<TOperand>& operand = Operand(index))
        shape = TShape{operand->Rows(), operand->Cols()};
      break;
    case TNodeKind::Operator:
      for (int arg : node.Args) widen(Shape(arg));
      break;
    case TNodeKind::Function:
      for (std::size_t i = 0; i < node.Args.size(); ++i)
        if (node.ElementArgs[i]) widen(Shape(node.Args[i]));
      break;
    case TNodeKind::ReferenceOperator:
    case TNodeKind::Opaque:
      break;
  }
  known = shape;
  return shape;
}

void TcxArrayFormulaEvaluator::EmitPick(const TOperand& operand, std::int64_t row, std::int64_t col,
                                        std::vector<std::uint8_t>& out) const {
  if (!ElementIndex(operand.Rows(), operand.Cols(), row, col)) {
    AppendErrorToken(out, ecNA);
    return;
  }
  if (operand.Range)
    AppendCellToken(out, operand.Page, static_cast<std::int32_t>(operand.Area.Top + row),
                    static_cast<std::int32_t>(operand.Area.Left + col));
  else
    AppendValueToken(out, operand.Array.At(static_cast<std::size_t>(row), static_cast<std::size_t>(col)));
}

void TcxArrayFormulaEvaluator::EmitElement(int index, std::int64_t row, std::int64_t col,
                                           std::vector<std::uint8_t>& out) {
  const TNode& node = FNodes[static_cast<std::size_t>(index)];
  switch (node.Kind) {
    case TNodeKind::Operand:
      if (const std::optional<TOperand>& operand = Operand(index))
        EmitPick(*operand, row, col, out);
      else
        CopyOwnToken(node, out);
      return;
    case TNodeKind::Operator:
      for (int arg : node.Args) EmitElement(arg, row, col, out);
      CopyOwnToken(node, out);
      return;
    case TNodeKind::Function:
      for (std::size_t i = 0; i < node.Args.size(); ++i) {
        if (node.ElementArgs[i])
          EmitElement(node.Args[i], row, col, out);
        else
          EmitWhole(node.Args[i], out);
      }
      CopyOwnToken(node, out);
      return;
    case TNodeKind::ReferenceOperator:
    case TNodeKind::Opaque:
      CopyTokens(node, out);
      return;
  }
}

void TcxArrayFormulaEvaluator::EmitWhole(int index, std::vector<std::uint8_t>& out) {
  std::optional<std::vector<std::uint8_t>>& known = FWhole[static_cast<std::size_t>(index)];
  if (!known) {
    std::vector<std::uint8_t> tokens;
    const TNode& node = FNodes[static_cast<std::size_t>(index)];
    const TShape shape = Shape(index);
    if (node.Kind == TNodeKind::Operand || shape.Single()) {
      // Taken as it stands; only parts that functions take whole inside it
      // may need computing.
      if (node.Kind == TNodeKind::Operator || node.Kind == TNodeKind::Function) {
        for (int arg : node.Args) EmitWhole(arg, tokens);
        CopyOwnToken(node, tokens);
      } else {
        CopyTokens(node, tokens);
      }
    } else if (shape.Rows * shape.Cols > kMaxComputedElements) {
      AppendErrorToken(tokens, ecValue);
    } else {
      // Every element computed aside, the whole as an array constant.
      TcxArrayConstant array;
      array.Rows = static_cast<std::uint16_t>(shape.Rows);
      array.Cols = static_cast<std::uint16_t>(shape.Cols);
      array.Values.reserve(static_cast<std::size_t>(shape.Rows * shape.Cols));
      std::vector<std::uint8_t> element;
      for (std::int64_t r = 0; r < shape.Rows; ++r)
        for (std::int64_t c = 0; c < shape.Cols; ++c) {
          element.clear();
          EmitElement(index, r, c, element);
          array.Values.push_back(ElementValue(element));
        }
      if (!AppendArrayToken(tokens, array)) AppendErrorToken(tokens, ecValue);
    }
    known = std::move(tokens);
  }
  out.insert(out.end(), known->begin(), known->end());
}

TcxArrayValue TcxArrayFormulaEvaluator::ElementValue(const std::vector<std::uint8_t>& tokens) {
  const TcxSSErrorCode error = H.FErrorCode;
  const TcxSSResultType resultType = H.FResultType;
  const std::size_t before = H.FValueCount;
  H.FErrorCode = ecNone;
  H.FResultType = rtValue;
  H.EvaluateTokens(tokens, 0);
  TcxArrayValue value;
  if (H.FValueCount == before + 1) {
    value = PopElement();
  } else {
    value.Kind = TcxArrayValueKind::Error;
    value.Error = ecValue;
  }
  H.FValueCount = before;
  H.FErrorCode = error;
  H.FResultType = resultType;
  return value;
}

TcxArrayValue TcxArrayFormulaEvaluator::PopElement() {
  TcxArrayValue value;
  std::uint8_t type = 0;
  const std::u16string text = H.FErrorCode == ecNone ? H.GetStringParameter(type) : std::u16string();
  if (H.FErrorCode != ecNone) {
    value.Kind = TcxArrayValueKind::Error;
    value.Error = H.FErrorCode;
    return value;
  }
  double number = 0;
  if (type == tcString || type == tcLongString) {
    value.Kind = text.empty() ? TcxArrayValueKind::Empty : TcxArrayValueKind::String;
    value.Text = text;
  } else if (text == ResString(TResString::sTrue) || text == ResString(TResString::sFalse)) {
    value.Kind = TcxArrayValueKind::Boolean;
    value.Boolean = text == ResString(TResString::sTrue);
  } else if (text.empty()) {
    value.Kind = TcxArrayValueKind::Empty;
  } else if (H.TextToNumber(text, number)) {
    value.Kind = TcxArrayValueKind::Number;
    value.Number = number;
  } else {
    value.Kind = TcxArrayValueKind::String;
    value.Text = text;
  }
  return value;
}

void TcxArrayFormulaEvaluator::PickResult(std::int64_t row, std::int64_t col) {
  if (H.FErrorCode != ecNone || H.FValueCount == 0) return;
  const TcxStackItem& top = H.FValues[H.FValueCount - 1];
  const std::uint8_t* p = top.Tokens.data();
  if (top.Tokens.empty() || TokenSize(p, top.Tokens.size()) != top.Tokens.size()) return;
  std::vector<std::uint8_t> element;
  if (p[0] == tcArray) {
    TcxArrayConstant array;
    if (!ReadArrayToken(p, top.Tokens.size(), array)) return;
    if (!ElementIndex(array.Rows, array.Cols, row, col))
      AppendErrorToken(element, ecNA);
    else
      AppendValueToken(element, array.At(static_cast<std::size_t>(row), static_cast<std::size_t>(col)));
  } else if (IsReferenceToken(p[0])) {
    TcxSSFunctionHandler::TRangeTarget target;
    if (!H.ResolveSheetsRange(top, target) || target.Page != target.LastPage) {
      H.FErrorCode = ecNone;
      return;
    }
    const TRange& area = target.Area;
    if (area.Left == area.Right && area.Top == area.Bottom) return;
    if (!ElementIndex(area.Bottom - area.Top + 1, area.Right - area.Left + 1, row, col))
      AppendErrorToken(element, ecNA);
    else
      AppendCellToken(element, target.Page, static_cast<std::int32_t>(area.Top + row),
                      static_cast<std::int32_t>(area.Left + col));
  } else {
    return;
  }
  H.FValues[H.FValueCount - 1].Tokens.swap(element);
}

void TcxSSFunctionHandler::EvaluateArrayCell(const TcxSSFuncRec& formula) {
  TcxArrayFormulaEvaluator evaluator(*this);
  if (!evaluator.Build(formula.FuncTree.Tokens)) {
    EvaluateTokens(formula.FuncTree.Tokens, 0);
    return;
  }
  EvaluateTokens(evaluator.ElementTokens(formula.ArrayRow, formula.ArrayCol), 0);
  evaluator.PickResult(formula.ArrayRow, formula.ArrayCol);
}

} // namespace tabulora
