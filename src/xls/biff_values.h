#pragma once
// Values as BIFF8 records encode them: the RK numbers of cell records, and
// the built-in names of NAME records. Numbers become cell texts in the
// engine's general decimal form (formula/general_number.h), error codes
// their texts by ErrorCodeToText (styles/text_conversion.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulora {

// An RK value: bit 1 set means a signed 30-bit integer, clear the top 30 bits
// of an IEEE double; bit 0 set divides the value by 100.
double DecodeRK(std::uint32_t rk);

// The place of another workbook as a SUPBOOK record encodes it (control
// characters for the drive, the server, the folder separators ...) and as
// formula text shows it ("C:\dir\Book.xls", "\\server\share\Book.xls").
std::u16string DecodeVirtualPath(std::u16string_view encoded);
std::u16string EncodeVirtualPath(std::u16string_view path);
// A DDE or OLE link's application and topic are one path, split by 0x03 in
// the record and by "|" in formula text.
inline constexpr char16_t kLinkTopicSeparator = 0x0003;

// NAME option bits: a hidden name; a built-in name, whose name is one
// character, its code.
inline constexpr std::uint16_t kNameHidden = 0x0001;
inline constexpr std::uint16_t kNameBuiltIn = 0x0020;
// The English name of a built-in name's code (Print_Area for 6 ...); empty
// for a code outside the list.
std::u16string BuiltInNameText(std::uint8_t code);
// The code of a built-in name's English name (case-insensitive).
std::optional<std::uint8_t> BuiltInNameCode(std::u16string_view name);

} // namespace tabulora
