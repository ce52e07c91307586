#pragma once
// The formula token stream and the records built on it. A formula is stored
// in postfix order as a plain byte buffer: operands first, then the operator
// or function that consumes them. Codes are the BIFF8 token codes where BIFF8
// has an equivalent; reference operands use the engine's own layout. The
// layout is part of the clipboard format and must not change.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/model_types.h"

namespace tabulora {

enum TcxTokenCode : std::uint8_t {
  tcAdd = 0x03,
  tcSub = 0x04,
  tcMul = 0x05,
  tcDiv = 0x06,
  tcPower = 0x07,
  tcConcat = 0x08,
  tcLess = 0x09,
  tcLessEqual = 0x0A,
  tcEqual = 0x0B,
  tcGreaterEqual = 0x0C,
  tcGreater = 0x0D,
  tcNotEqual = 0x0E,
  tcIntersect = 0x0F,
  // Between two references inside parentheses, the union of both
  // ((A1:B2,C3)); the parser stores it nowhere else.
  tcListSeparator = 0x10,
  tcRange = 0x11,
  tcUnaryPlus = 0x12,
  tcUnaryMinus = 0x13,
  tcPercent = 0x14,
  tcParentheses = 0x15,
  tcString = 0x17,
  // An error constant (#N/A!, #DIV/0! ...). Layout: code, the BIFF8 error
  // value (0x00 #NULL!, 0x07 #DIV/0!, 0x0F #VALUE!, 0x17 #REF!, 0x1D #NAME!,
  // 0x24 #NUM!, 0x2A #N/A!).
  tcError = 0x1C,
  tcBoolean = 0x1D,
  tcNumber = 0x1F,
  // An array constant ({1,2;3,4}). Layout: code; [1..2] size of the whole
  // token in bytes; [3..4] column count; [5..6] row count (both at least 1);
  // then the values row by row, each a kind byte and its data:
  // 0x00 empty (no data), 0x01 number (double), 0x02 string (unsigned 16-bit
  // character count, then the UTF-16 code units), 0x04 boolean (byte 0 or 1),
  // 0x10 error (the BIFF8 error value).
  tcArray = 0x20,
  tcName = 0x23,
  // A name of another book: a workbook's defined name, or a DDE or OLE
  // link's item. Layout: code; [1..2] book (1 for the first other book);
  // [3..4] the name's index in that book's names.
  tcNameX = 0x38,
  tcCellRef = 0x24,
  tcAreaRef = 0x25,
  tcCellRef3D = 0x3A,
  tcAreaRef3D = 0x3B,
  // A cell or an area on a span of sheets (Sheet2:Sheet3!A1), or on sheets
  // of another workbook. Layout of the cell: code; [1..2] book, 0 for this
  // workbook, n for the n-th other book; [3..4] first sheet; [5..6]
  // last sheet; [7] row absolute flag; [8] column absolute flag; [9..12]
  // row; [13..16] column. Of the area: code; [1..6] book, first and last
  // sheet; [7] first-row, [8] last-row, [9] first-column, [10] last-column
  // absolute flags; [11..14] first row; [15..18] last row; [19..22] first
  // column; [23..26] last column. As in the single-sheet forms every part
  // holds the 0-based index, whatever its flag.
  tcCellRefSheets = 0x3E,
  tcAreaRefSheets = 0x3F,
  // The name of a function the table does not hold (an add-in, a user-defined
  // or a newer function): the first operand of a tcFunction call of function
  // 255. Layout: code, character count (1..255), UTF-16LE characters.
  tcFunctionName = 0x39,
  tcFunction = 0x42,
  // The cell of a data table (what-if analysis): its value is the one the
  // file kept. Layout: code; [1] options as the file gives them (0x04 the
  // one input is the row input, 0x08 two inputs). Its operands are the
  // input cells: the row input, then the column input, or the one input.
  tcTable = 0x02,
  tcLongString = 0xF7,
};

// Token sizes in bytes, code included.
inline constexpr std::size_t kCellRefSize = 11;
inline constexpr std::size_t kAreaRefSize = 21;
inline constexpr std::size_t kCellRef3DSize = 13;
inline constexpr std::size_t kAreaRef3DSize = 23;
inline constexpr std::size_t kCellRefSheetsSize = 17;
inline constexpr std::size_t kAreaRefSheetsSize = 27;
// The book of a reference on sheets of this workbook.
inline constexpr std::uint16_t kThisBook = 0;
inline constexpr std::size_t kNumberSize = 9;
inline constexpr std::size_t kBooleanSize = 2;
inline constexpr std::size_t kNameSize = 3;
inline constexpr std::size_t kNameXSize = 5;
inline constexpr std::size_t kFunctionSize = 4;
inline constexpr std::size_t kTableSize = 2;
// Options of a data table (tcTable): the one input is the row input; two inputs.
inline constexpr std::uint8_t kTableRowInput = 0x04;
inline constexpr std::uint8_t kTableTwoInputs = 0x08;
inline constexpr std::size_t kErrorSize = 2;
inline constexpr std::size_t kArrayHeaderSize = 7;
// The function index of a call by name: its first operand is a tcFunctionName.
inline constexpr std::uint16_t kNamedFunctionToken = 255;
inline constexpr std::size_t kMaxFunctionNameLength = 255;
// Strings of up to this many characters use tcString, longer ones tcLongString.
inline constexpr std::size_t kMaxShortString = 253;
inline constexpr std::size_t kMaxTokenBytes = 0xFFFF;

// Whether a token is an operand that stands for cells: a defined name or a
// reference of any kind.
bool IsReferenceToken(std::uint8_t code);

// The sheets a sheet-qualified reference token (single sheet or span) at p
// refers to: the book (kThisBook for single sheets) and the first and last
// sheet; false for any other token.
struct TcxSheetSpan {
  std::uint16_t Book = kThisBook;
  std::uint16_t First = 0;
  std::uint16_t Last = 0;
};
bool ReadSheetSpan(const std::uint8_t* p, TcxSheetSpan& span);

// The size of the token at the start of [data, data + available): the code
// table's size, 1 for a code not in the table, and 0 when the token runs past
// the end of the buffer (or the buffer is empty).
std::size_t TokenSize(const std::uint8_t* data, std::size_t available);

// One token buffer: a formula body, a value on the evaluation stack or a
// result. Empty means no tokens.
struct TcxStackItem {
  std::vector<std::uint8_t> Tokens;

  std::uint16_t Size() const { return static_cast<std::uint16_t>(Tokens.size()); }
  bool Empty() const { return Tokens.empty(); }
  void Clear() { Tokens.clear(); Tokens.shrink_to_fit(); }
  bool operator==(const TcxStackItem&) const = default;
};

enum TcxSSErrorCode : std::uint8_t {
  ecNone = 0,
  ecNull = 1,
  ecDivZero = 2,
  ecValue = 3,
  ecRefErr = 4,
  ecName = 5,
  ecNUM = 6,
  ecNA = 7,
};

// The text of an error value ("#DIV/0!" ...); empty for ecNone.
std::u16string ErrorCodeToStr(TcxSSErrorCode code);

enum TcxSSFuncStates : std::uint8_t { fsError = 0, fsBool = 1, fsSource = 2 };

struct TcxSSFuncRec {
  std::int32_t Page = 0;
  std::int32_t Col = 0;
  std::int32_t Row = 0;
  TcxStackItem FuncTree;
  // Empty when not evaluated; else one value token, or one byte holding a
  // TcxSSErrorCode when States is fsError.
  TcxStackItem CalcResult;
  std::int32_t IterationCount = 0;
  TcxSSFuncStates States = fsError;
  std::int32_t IsBusy = 0;
  bool IsBadFunction = false;
  // The result the file cached for a formula that only reads a link (one
  // value token), standing for the link's value when the file kept no other.
  TcxStackItem FileResult;
  // A copy kept by an undo step, in no cell until the step puts it back:
  // neither calculated nor changed by reference updates, since it returns to
  // a sheet laid out as it was when the copy was taken.
  bool Detached = false;
  // A cell of an array formula or a data table over ArrayRows x ArrayCols
  // cells, ArrayRow and ArrayCol below and right of its top-left cell; 0
  // rows for an ordinary formula. Every cell of the range holds the same
  // formula and shows its own element of the result.
  std::int32_t ArrayRows = 0;
  std::int32_t ArrayCols = 0;
  std::int32_t ArrayRow = 0;
  std::int32_t ArrayCol = 0;

  bool InArray() const { return ArrayRows > 0; }
  // The range of the array the cell belongs to.
  TRect ArrayRange() const {
    return TRect{Col - ArrayCol, Row - ArrayRow, Col - ArrayCol + ArrayCols - 1,
                 Row - ArrayRow + ArrayRows - 1};
  }
};
using PcxSSFuncRec = TcxSSFuncRec*;

// Whether tokens are those of a data table's cell (input references, then tcTable).
bool IsDataTableTokens(const std::vector<std::uint8_t>& tokens);

// Left, Top, Right, Bottom: column, row, column, row, 0-based, inclusive.
using TRange = TRect;

struct Tcx3DArea {
  std::uint8_t Page = 0;
  TRange Area;
  bool operator==(const Tcx3DArea&) const = default;
};

struct TcxSSNameDefinition {
  std::u16string Name;
  // An area of a sheet; for a name defined by an expression or a constant,
  // Formula holds it instead and the area is (-1, -1, -1, -1).
  Tcx3DArea Definition;
  bool IsDeleted = false;
  // The sheet the name belongs to, -1 for the whole workbook: formulas of
  // that sheet find it before a workbook name of the same spelling.
  std::int32_t Scope = -1;
  // The tokens of an expression or constant definition, parsed with the
  // name's sheet (its scope, else the first) as page and A1 as cell.
  TcxStackItem Formula;
  // The option bits a file gave the name (hidden, built-in, macro ...),
  // kept for saving.
  std::uint16_t Options = 0;
};
using TcxSSNamesDef = std::vector<TcxSSNameDefinition>;

// One entry of the sheet list as the formula engine sees it.
struct TcxSSSheetDef {
  std::u16string SheetName;  // the caption, in apostrophes when it has a space
  std::uint16_t SheetIndex = 0;
};
using TcxSSSheetsDef = std::vector<TcxSSSheetDef>;

// Little-endian readers and writers of the token operands.
std::uint16_t ReadTokenU16(const std::uint8_t* p);
std::int32_t ReadTokenI32(const std::uint8_t* p);
double ReadTokenDouble(const std::uint8_t* p);
void AppendTokenU16(std::vector<std::uint8_t>& out, std::uint16_t value);
void AppendTokenI32(std::vector<std::uint8_t>& out, std::int32_t value);
void AppendTokenDouble(std::vector<std::uint8_t>& out, double value);

// Token builders; each appends one complete token.
void AppendNumberToken(std::vector<std::uint8_t>& out, double value);
void AppendBooleanToken(std::vector<std::uint8_t>& out, bool value);
// tcString or tcLongString by length; longer texts are cut at 65535 characters.
void AppendStringToken(std::vector<std::uint8_t>& out, std::u16string_view text);

// A tcFunctionName token; names longer than kMaxFunctionNameLength are cut.
void AppendFunctionNameToken(std::vector<std::uint8_t>& out, std::u16string_view name);
// The name of a complete tcFunctionName token at p.
std::u16string ReadFunctionNameToken(const std::uint8_t* p);

// The BIFF8 error value of an error code and back; ecNone for a value that
// names no error.
std::uint8_t ErrorCodeToBiff(TcxSSErrorCode code);
TcxSSErrorCode BiffToErrorCode(std::uint8_t value);
void AppendErrorToken(std::vector<std::uint8_t>& out, TcxSSErrorCode code);

// The values of an array constant, row by row.
enum class TcxArrayValueKind : std::uint8_t {
  Empty = 0x00,
  Number = 0x01,
  String = 0x02,
  Boolean = 0x04,
  Error = 0x10,
};
struct TcxArrayValue {
  TcxArrayValueKind Kind = TcxArrayValueKind::Empty;
  double Number = 0;
  bool Boolean = false;
  TcxSSErrorCode Error = ecNone;
  std::u16string Text;
  bool operator==(const TcxArrayValue&) const = default;
};
struct TcxArrayConstant {
  std::uint16_t Cols = 0;
  std::uint16_t Rows = 0;
  std::vector<TcxArrayValue> Values;  // Rows * Cols, row by row
  const TcxArrayValue& At(std::size_t row, std::size_t col) const { return Values[row * Cols + col]; }
};
// Appends a tcArray token; false (nothing appended) when the constant is
// empty, its values do not fill the rectangle, or the token would exceed
// kMaxTokenBytes.
bool AppendArrayToken(std::vector<std::uint8_t>& out, const TcxArrayConstant& array);
// Reads the tcArray token at p of the given size (TokenSize); false when its
// contents are damaged.
bool ReadArrayToken(const std::uint8_t* p, std::size_t size, TcxArrayConstant& array);

// The value of a string token at p (tcString or tcLongString), which must be
// complete (TokenSize non-zero).
std::u16string ReadStringToken(const std::uint8_t* p);

} // namespace tabulora
