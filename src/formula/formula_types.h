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
  tcListSeparator = 0x10,
  tcRange = 0x11,
  tcUnaryPlus = 0x12,
  tcUnaryMinus = 0x13,
  tcPercent = 0x14,
  tcParentheses = 0x15,
  tcString = 0x17,
  tcBoolean = 0x1D,
  tcNumber = 0x1F,
  tcName = 0x23,
  tcCellRef = 0x24,
  tcAreaRef = 0x25,
  tcCellRef3D = 0x3A,
  tcAreaRef3D = 0x3B,
  // The name of a function the table does not hold (an add-in, a user-defined
  // or a newer function): the first operand of a tcFunction call of function
  // 255. Layout: code, character count (1..255), UTF-16LE characters.
  tcFunctionName = 0x39,
  tcFunction = 0x42,
  tcLongString = 0xF7,
};

// Token sizes in bytes, code included.
inline constexpr std::size_t kCellRefSize = 11;
inline constexpr std::size_t kAreaRefSize = 21;
inline constexpr std::size_t kCellRef3DSize = 13;
inline constexpr std::size_t kAreaRef3DSize = 23;
inline constexpr std::size_t kNumberSize = 9;
inline constexpr std::size_t kBooleanSize = 2;
inline constexpr std::size_t kNameSize = 3;
inline constexpr std::size_t kFunctionSize = 4;
// The function index of a call by name: its first operand is a tcFunctionName.
inline constexpr std::uint16_t kNamedFunctionToken = 255;
inline constexpr std::size_t kMaxFunctionNameLength = 255;
// Strings of up to this many characters use tcString, longer ones tcLongString.
inline constexpr std::size_t kMaxShortString = 253;
inline constexpr std::size_t kMaxTokenBytes = 0xFFFF;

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
  // A copy kept by an undo step, in no cell until the step puts it back:
  // neither calculated nor changed by reference updates, since it returns to
  // a sheet laid out as it was when the copy was taken.
  bool Detached = false;
};
using PcxSSFuncRec = TcxSSFuncRec*;

// Left, Top, Right, Bottom: column, row, column, row, 0-based, inclusive.
using TRange = TRect;

struct Tcx3DArea {
  std::uint8_t Page = 0;
  TRange Area;
  bool operator==(const Tcx3DArea&) const = default;
};

struct TcxSSNameDefinition {
  std::u16string Name;
  Tcx3DArea Definition;
  bool IsDeleted = false;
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

// The value of a string token at p (tcString or tcLongString), which must be
// complete (TokenSize non-zero).
std::u16string ReadStringToken(const std::uint8_t* p);

} // namespace tabulora
