#pragma once
// The RK number encoding of BIFF8 cell records. Numbers become cell texts in
// the engine's general decimal form (formula/general_number.h), error codes
// their texts by ErrorCodeToText (styles/text_conversion.h).

#include <cstdint>

namespace tabulora {

// An RK value: bit 1 set means a signed 30-bit integer, clear the top 30 bits
// of an IEEE double; bit 0 set divides the value by 100.
double DecodeRK(std::uint32_t rk);

} // namespace tabulora
