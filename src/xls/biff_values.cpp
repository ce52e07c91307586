#include "xls/biff_values.h"

#include "platform/unicode_text.h"

#include <cstring>
#include <iterator>

namespace tabulora {

namespace {

constexpr std::u16string_view kBuiltInNames[] = {
    u"Consolidate_Area", u"Auto_Open",     u"Auto_Close",     u"Extract",      u"Database",
    u"Criteria",         u"Print_Area",    u"Print_Titles",   u"Recorder",     u"Data_Form",
    u"Auto_Activate",    u"Auto_Deactivate", u"Sheet_Title",  u"_FilterDatabase"};

} // namespace

std::u16string BuiltInNameText(std::uint8_t code) {
  return code < std::size(kBuiltInNames) ? std::u16string(kBuiltInNames[code]) : std::u16string();
}

std::optional<std::uint8_t> BuiltInNameCode(std::u16string_view name) {
  for (std::size_t i = 0; i < std::size(kBuiltInNames); ++i)
    if (SameTextIgnoreCase(name, kBuiltInNames[i])) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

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
