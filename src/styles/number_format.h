#pragma once
// Number format indexes: the built-in format code table, the format
// categories the typing rules test, the mapping of a file's custom format
// codes onto a supported index, and the display text of a number in a format.
//
// There is no general format-code interpreter: every supported index has a
// fixed routine. Indexes 0..22 and 37..49 are the file format's built-in
// formats; 164 and 165 are the engine's own date formats, stored in files as
// custom codes.

#include "platform/format_settings.h"
#include "styles/style_types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulora {

inline constexpr TxlsDataFormat kGeneralFormat = 0;
inline constexpr TxlsDataFormat kTextFormat = 49;
inline constexpr TxlsDataFormat kDayMonthYearFormat = 164;       // "dd/mm/yy"
inline constexpr TxlsDataFormat kDayMonthNameYearFormat = 165;   // "dd\.mmmm\.yy"
// Palette index of red, the colour of negative numbers in formats 6, 8, 38 and 40.
inline constexpr TcxSSColor kNegativeNumberColor = 2;

// The format code of an index: "Default" for 0, the codes of 1..22, 37..49,
// 164 and 165, and an empty text for every other index.
std::u16string_view BuiltInFormatCode(TxlsDataFormat index);

// An index the category tests accept: 1..48, 164 or 165.
bool IsValidFormatIndex(TxlsDataFormat index);
// 14..22, 45, 46, 47, 164, 165
bool IsDateTimeFormat(TxlsDataFormat index);
// 5..8, 42, 43, 44
bool IsCurrencyFormat(TxlsDataFormat index);
// 1..4, 9..13, 37..41, 48
bool IsNumberFormat(TxlsDataFormat index);

// Maps a custom format code read from a file (with the file's index for it)
// onto the nearest supported index: the engine's own date codes, else a date,
// time or date-time format, a currency format, a number format, or General.
// Colour and locale sections ("[Red]", "[$-409]"), quoted and escaped literal
// text, "_x" and "*x" spacing and AM/PM markers are not mistaken for date,
// time or number characters; an "m" next to an "h" or "s" means minutes.
void ClassifyFormatCode(std::u16string_view code, TxlsDataFormat& index);

// The display text of a number in a format (see TcxSSUtils::FormatText).
std::u16string FormatNumberText(double value, TxlsDataFormat format, std::uint8_t precision,
                                TcxSSColor& textColor, const TFormatSettings& settings);

} // namespace tabulora
