#include "xls/biff_values.h"

#include "platform/resource_strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

std::u16string GeneralNumberText(double value, char16_t decimalSeparator) {
  if (!std::isfinite(value)) return ResString(TResString::sErrNum);
  if (value == 0.0) return u"0";
  // d.dddddddddddddde+XX: the value rounded to 15 significant digits.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  std::string digits;
  for (const char* p = buffer; *p && *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p);
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1) + 1;  // 0.d1d2... x 10^exponent
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::u16string text;
  if (value < 0) text.push_back(u'-');
  if (exponent >= -3 && exponent <= 15) {
    if (exponent <= 0) {
      text += u"0";
      text.push_back(decimalSeparator);
      text.append(static_cast<std::size_t>(-exponent), u'0');
      for (char c : digits) text.push_back(static_cast<char16_t>(c));
    } else {
      for (int i = 0; i < static_cast<int>(std::max(digits.size(), static_cast<std::size_t>(exponent))); ++i) {
        if (i == exponent) text.push_back(decimalSeparator);
        text.push_back(i < static_cast<int>(digits.size()) ? static_cast<char16_t>(digits[i]) : u'0');
      }
    }
  } else {
    text.push_back(static_cast<char16_t>(digits[0]));
    if (digits.size() > 1) {
      text.push_back(decimalSeparator);
      for (std::size_t i = 1; i < digits.size(); ++i) text.push_back(static_cast<char16_t>(digits[i]));
    }
    text.push_back(u'E');
    for (char c : std::to_string(exponent - 1)) text.push_back(static_cast<char16_t>(c));
  }
  return text;
}

std::u16string BiffErrorText(std::uint8_t code) {
  switch (code) {
    case 0x00: return ResString(TResString::sErrNull);
    case 0x07: return ResString(TResString::sErrDivZero);
    case 0x0F: return ResString(TResString::sErrValue);
    case 0x17: return ResString(TResString::sErrRef);
    case 0x1D: return ResString(TResString::sErrName);
    case 0x24: return ResString(TResString::sErrNum);
    case 0x2A: return ResString(TResString::sErrNA);
    default: return {};
  }
}

} // namespace tabulora
