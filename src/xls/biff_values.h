#pragma once
// Cell values of BIFF8 records as the texts a cell receives: the RK number
// encoding, numbers in the general decimal form and the error codes.

#include <cstdint>
#include <string>

namespace tabulora {

// An RK value: bit 1 set means a signed 30-bit integer, clear the top 30 bits
// of an IEEE double; bit 0 set divides the value by 100.
double DecodeRK(std::uint32_t rk);

// The general decimal form: 15 significant digits, trailing zeros dropped,
// positional for decimal exponents -3..15 (0.0005, 123456789012345), otherwise
// scientific (1E15, 1E-5, -1.5E-7), with the given decimal separator. A value
// that is not finite gives "#NUM!".
std::u16string GeneralNumberText(double value, char16_t decimalSeparator);

// The engine's text of a BIFF8 error code (0x00 #NULL! ... 0x2A #N/A!), empty
// for an unknown code.
std::u16string BiffErrorText(std::uint8_t code);

} // namespace tabulora
