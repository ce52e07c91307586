/*
 * Encodes and decodes the formula token stream at byte level. TokenSize measures one token from
 * its code and its length operands, and code that walks a buffer (as IsDataTableTokens does) steps
 * by it and stops at 0. Operands are little-endian, and builders append complete tokens so that a
 * buffer stays walkable. Array constants are parsed with every length checked against the token's
 * size.
 */
#include "formula/formula_types.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/resource_strings.h"

namespace tabulora {

// Fixed-size codes take their size from the table, and the four variable ones read their length
// from the operands. Unknown codes count as 1 byte. A tcString of 4 characters, for example, is 3
// + 2 * 4 = 11 bytes: the code, the count, a third header byte, then the UTF-16 units.
std::size_t TokenSize(const std::uint8_t* data, std::size_t available) {
  if (available == 0) return 0;
  std::size_t size = 1;
  switch (data[0]) {
    case tcString:
      // The count operand has to be present before it is read; the same holds for the 16-bit count
      // and size below.
      if (available < 2) return 0;
      size = 3 + 2 * static_cast<std::size_t>(data[1]);
      break;
    case tcLongString:
      if (available < 3) return 0;
      size = 3 + 2 * static_cast<std::size_t>(ReadTokenU16(data + 1));
      break;
    case tcFunctionName:
      if (available < 2) return 0;
      size = 2 + 2 * static_cast<std::size_t>(data[1]);
      break;
    case tcArray:
      if (available < kArrayHeaderSize) return 0;
      size = ReadTokenU16(data + 1);
      // The array's size operand covers the whole token. A value below the 7-byte header cannot
      // hold even the header, so it is treated as damage.
      if (size < kArrayHeaderSize) return 0;
      break;
    case tcError: size = kErrorSize; break;
    case tcBoolean: size = kBooleanSize; break;
    case tcNumber: size = kNumberSize; break;
    case tcName: size = kNameSize; break;
    case tcNameX: size = kNameXSize; break;
    case tcCellRef: size = kCellRefSize; break;
    case tcAreaRef: size = kAreaRefSize; break;
    case tcCellRef3D: size = kCellRef3DSize; break;
    case tcAreaRef3D: size = kAreaRef3DSize; break;
    case tcCellRefSheets: size = kCellRefSheetsSize; break;
    case tcAreaRefSheets: size = kAreaRefSheetsSize; break;
    case tcFunction: size = kFunctionSize; break;
    case tcTable: size = kTableSize; break;
    default: break;
  }
  // A token that runs past the buffer gives 0: a tcNumber with only 5 bytes left returns 0, not 9.
  return size <= available ? size : 0;
}

// The token that ends exactly at the buffer's end decides, and it must be tcTable. An empty
// buffer, or any token that cannot be measured, gives false. The operands before tcTable are not
// examined.
bool IsDataTableTokens(const std::vector<std::uint8_t>& tokens) {
  std::size_t pos = 0;
  while (pos < tokens.size()) {
    const std::size_t size = TokenSize(tokens.data() + pos, tokens.size() - pos);
    if (size == 0) return false;
    if (pos + size == tokens.size()) return tokens[pos] == tcTable;
    pos += size;
  }
  return false;
}

bool IsReferenceToken(std::uint8_t code) {
  switch (code) {
    // tcNameX, a name of another book, is not in the list.
    case tcName: case tcCellRef: case tcAreaRef: case tcCellRef3D: case tcAreaRef3D:
    case tcCellRefSheets: case tcAreaRefSheets:
      return true;
    default:
      return false;
  }
}

// p must point at a complete token. The single-sheet 3D forms carry one sheet at [1..2], which
// becomes both First and Last in this book; the spanned forms carry book, first and last sheet at
// [1..6].
bool ReadSheetSpan(const std::uint8_t* p, TcxSheetSpan& span) {
  switch (p[0]) {
    case tcCellRef3D:
    case tcAreaRef3D:
      span.Book = kThisBook;
      span.First = span.Last = ReadTokenU16(p + 1);
      return true;
    case tcCellRefSheets:
    case tcAreaRefSheets:
      span.Book = ReadTokenU16(p + 1);
      span.First = ReadTokenU16(p + 3);
      span.Last = ReadTokenU16(p + 5);
      return true;
    default:
      return false;
  }
}

std::u16string ErrorCodeToStr(TcxSSErrorCode code) {
  switch (code) {
    case ecNull: return ResString(TResString::sErrNull);
    case ecDivZero: return ResString(TResString::sErrDivZero);
    case ecValue: return ResString(TResString::sErrValue);
    case ecRefErr: return ResString(TResString::sErrRef);
    case ecName: return ResString(TResString::sErrName);
    case ecNUM: return ResString(TResString::sErrNum);
    case ecNA: return ResString(TResString::sErrNA);
    case ecNone: break;
  }
  return {};
}

// Low byte first: the bytes 0x34 0x12 give 0x1234.
std::uint16_t ReadTokenU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The value is assembled unsigned and then cast, so a set top bit gives a negative result: FF FF
// FF FF reads as -1.
std::int32_t ReadTokenI32(const std::uint8_t* p) {
  std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                    (static_cast<std::uint32_t>(p[2]) << 16) |
                    (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(v);
}

double ReadTokenDouble(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  // Starting from p[7] and shifting left leaves p[0] in the lowest byte. bit_cast then takes the
  // IEEE bits unchanged.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  return std::bit_cast<double>(bits);
}

// Tokens are appended whole, so that a new buffer is allocated once at its
// size instead of growing byte by byte.

void AppendTokenU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value & 0xFF),
                                static_cast<std::uint8_t>(value >> 8)};
  out.insert(out.end(), std::begin(bytes), std::end(bytes));
}

void AppendTokenI32(std::vector<std::uint8_t>& out, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  std::uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
  out.insert(out.end(), std::begin(bytes), std::end(bytes));
}

void AppendTokenDouble(std::vector<std::uint8_t>& out, double value) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  out.insert(out.end(), std::begin(bytes), std::end(bytes));
}

void AppendNumberToken(std::vector<std::uint8_t>& out, double value) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  // The code and the 8 value bytes go into one 9-byte array, with the double at [1..8], where
  // readers take it from p + 1.
  std::uint8_t bytes[kNumberSize] = {tcNumber};
  for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  out.insert(out.end(), std::begin(bytes), std::end(bytes));
}

void AppendBooleanToken(std::vector<std::uint8_t>& out, bool value) {
  const std::uint8_t bytes[kBooleanSize] = {tcBoolean, static_cast<std::uint8_t>(value ? 1 : 0)};
  out.insert(out.end(), std::begin(bytes), std::end(bytes));
}

void AppendStringToken(std::vector<std::uint8_t>& out, std::u16string_view text) {
  // Texts longer than 65535 units are cut, because the long form's count is 16-bit. Up to
  // kMaxShortString units the short form is used: the code, a count byte, and a third byte of 1
  // for a non-empty text or 0 for an empty one. A text of 300 units instead takes 3 + 600 bytes as
  // tcLongString.
  std::size_t n = std::min<std::size_t>(text.size(), 0xFFFF);
  if (n <= kMaxShortString) {
    out.push_back(tcString);
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(n > 0 ? 1 : 0);
  } else {
    out.push_back(tcLongString);
    AppendTokenU16(out, static_cast<std::uint16_t>(n));
  }
  for (std::size_t i = 0; i < n; ++i) AppendTokenU16(out, static_cast<std::uint16_t>(text[i]));
}

void AppendFunctionNameToken(std::vector<std::uint8_t>& out, std::u16string_view name) {
  // The count is a single byte, so names are cut at kMaxFunctionNameLength units.
  std::size_t n = std::min(name.size(), kMaxFunctionNameLength);
  out.push_back(tcFunctionName);
  out.push_back(static_cast<std::uint8_t>(n));
  for (std::size_t i = 0; i < n; ++i) AppendTokenU16(out, static_cast<std::uint16_t>(name[i]));
}

std::u16string ReadFunctionNameToken(const std::uint8_t* p) {
  // The count is p[1] and the units start at p + 2. Nothing is checked against a buffer end, so p
  // must be a complete token.
  std::u16string name(p[1], u'\0');
  for (std::size_t i = 0; i < name.size(); ++i)
    name[i] = static_cast<char16_t>(ReadTokenU16(p + 2 + 2 * i));
  return name;
}

// ecNone has no BIFF8 value, so it falls back to 0x0F, the #VALUE! value.
std::uint8_t ErrorCodeToBiff(TcxSSErrorCode code) {
  switch (code) {
    case ecNull: return 0x00;
    case ecDivZero: return 0x07;
    case ecValue: return 0x0F;
    case ecRefErr: return 0x17;
    case ecName: return 0x1D;
    case ecNUM: return 0x24;
    case ecNA: return 0x2A;
    case ecNone: break;
  }
  return 0x0F;
}

// Any byte outside the seven listed values gives ecNone, which ReadArrayToken treats as damage.
TcxSSErrorCode BiffToErrorCode(std::uint8_t value) {
  switch (value) {
    case 0x00: return ecNull;
    case 0x07: return ecDivZero;
    case 0x0F: return ecValue;
    case 0x17: return ecRefErr;
    case 0x1D: return ecName;
    case 0x24: return ecNUM;
    case 0x2A: return ecNA;
    default: return ecNone;
  }
}

void AppendErrorToken(std::vector<std::uint8_t>& out, TcxSSErrorCode code) {
  out.push_back(tcError);
  out.push_back(ErrorCodeToBiff(code));
}

bool AppendArrayToken(std::vector<std::uint8_t>& out, const TcxArrayConstant& array) {
  if (array.Cols == 0 || array.Rows == 0 ||
      array.Values.size() != static_cast<std::size_t>(array.Cols) * array.Rows)
    return false;
  // The token is built in its own buffer, so a refusal leaves out untouched. Bytes [1..2] stay
  // zero until the final size is known.
  std::vector<std::uint8_t> token{tcArray, 0, 0};
  AppendTokenU16(token, array.Cols);
  AppendTokenU16(token, array.Rows);
  for (const TcxArrayValue& value : array.Values) {
    token.push_back(static_cast<std::uint8_t>(value.Kind));
    switch (value.Kind) {
      case TcxArrayValueKind::Empty: break;
      case TcxArrayValueKind::Number: AppendTokenDouble(token, value.Number); break;
      case TcxArrayValueKind::String:
        if (value.Text.size() > 0xFFFF) return false;
        AppendTokenU16(token, static_cast<std::uint16_t>(value.Text.size()));
        for (char16_t c : value.Text) AppendTokenU16(token, static_cast<std::uint16_t>(c));
        break;
      case TcxArrayValueKind::Boolean: token.push_back(value.Boolean ? 1 : 0); break;
      case TcxArrayValueKind::Error: token.push_back(ErrorCodeToBiff(value.Error)); break;
    }
    // The check runs after each value because the size operand is 16 bits. A 2 x 1 array of
    // numbers is 7 + 2 * 9 = 25 bytes, but long texts can pass the limit.
    if (token.size() > kMaxTokenBytes) return false;
  }
  token[1] = static_cast<std::uint8_t>(token.size() & 0xFF);
  token[2] = static_cast<std::uint8_t>(token.size() >> 8);
  out.insert(out.end(), token.begin(), token.end());
  return true;
}

bool ReadArrayToken(const std::uint8_t* p, std::size_t size, TcxArrayConstant& array) {
  // The size the caller measured must equal the token's own size operand, so that a walk and this
  // parse agree on where the token ends.
  if (size < kArrayHeaderSize || p[0] != tcArray || ReadTokenU16(p + 1) != size) return false;
  // Cols, Rows and Values are overwritten from here on, so a false result can leave array partly
  // filled.
  array.Cols = ReadTokenU16(p + 3);
  array.Rows = ReadTokenU16(p + 5);
  array.Values.clear();
  const std::size_t count = static_cast<std::size_t>(array.Cols) * array.Rows;
  // Every value takes at least its kind byte: a count beyond the bytes is damage.
  if (count == 0 || count > size - kArrayHeaderSize) return false;
  // The resize comes only after the check, so the allocation is bounded by the token's byte count.
  array.Values.resize(count);
  std::size_t pos = kArrayHeaderSize;
  for (TcxArrayValue& value : array.Values) {
    if (pos >= size) return false;
    value.Kind = static_cast<TcxArrayValueKind>(p[pos++]);
    switch (value.Kind) {
      case TcxArrayValueKind::Empty: break;
      case TcxArrayValueKind::Number:
        if (size - pos < 8) return false;
        value.Number = ReadTokenDouble(p + pos);
        pos += 8;
        if (!std::isfinite(value.Number)) return false;
        break;
      case TcxArrayValueKind::String: {
        if (size - pos < 2) return false;
        const std::size_t n = ReadTokenU16(p + pos);
        pos += 2;
        // Halving the remaining bytes avoids doubling n: with 5 bytes left, at most 2 units fit.
        if ((size - pos) / 2 < n) return false;
        value.Text.resize(n);
        for (std::size_t i = 0; i < n; ++i, pos += 2)
          value.Text[i] = static_cast<char16_t>(ReadTokenU16(p + pos));
        break;
      }
      case TcxArrayValueKind::Boolean:
        if (pos >= size) return false;
        value.Boolean = p[pos++] != 0;
        break;
      case TcxArrayValueKind::Error:
        if (pos >= size) return false;
        value.Error = BiffToErrorCode(p[pos++]);
        if (value.Error == ecNone) return false;
        break;
      // A kind byte that is not in TcxArrayValueKind, such as 0x03, is damage.
      default: return false;
    }
  }
  return pos == size;
}

std::u16string ReadStringToken(const std::uint8_t* p) {
  // The short form keeps its count in p[1] and the long form in [1..2]. Both put the first unit at
  // offset 3, because the short form's third header byte fills [2].
  std::size_t n = p[0] == tcString ? p[1] : ReadTokenU16(p + 1);
  std::u16string text(n, u'\0');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>(ReadTokenU16(p + 3 + 2 * i));
  return text;
}

} // namespace tabulora
