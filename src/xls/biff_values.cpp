#include "xls/biff_values.h"

#include <cstring>

namespace tabulora {

double DecodeRK(std::uint32_t rk) {
  double value;
  if (rk & 0x02) {
    // Arithmetic shift of the signed 30-bit integer.
    value = static_cast<double>(static_cast<std::int32_t>(rk & ~std::uint32_t{3}) / 4);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & ~std::uint32_t{3}) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value / 100.0 : value;
}

} // namespace tabulora
