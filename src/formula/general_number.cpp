#include "formula/general_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string_view>

#include "formula/formula_types.h"
#include "platform/unicode_text.h"

namespace tabulora {

namespace {

// The significant digits of |value| rounded to at most 15, trailing zeros
// dropped, and the exponent e of the form 0.d1d2... x 10^e.
struct TGeneralDigits {
  char Digits[24];
  int Count = 0;
  int Exponent = 0;
};

// Reads to_chars' scientific form "d[.ddd]e[+-]xx".
void ReadScientific(const char* first, const char* last, TGeneralDigits& result) {
  result.Count = 0;
  const char* p = first;
  for (; p < last && *p != 'e'; ++p)
    if (*p != '.') result.Digits[result.Count++] = *p;
  ++p;  // 'e'
  const bool negative = p < last && *p == '-';
  if (p < last && (*p == '-' || *p == '+')) ++p;
  int exponent = 0;
  for (; p < last; ++p) exponent = exponent * 10 + (*p - '0');
  result.Exponent = (negative ? -exponent : exponent) + 1;
  while (result.Count > 1 && result.Digits[result.Count - 1] == '0') --result.Count;
}

TGeneralDigits GeneralDigits(double magnitude) {
  // The shortest text that reads back as the value is cheap to find. When it
  // has at most 15 digits, rounding the value to 15 digits gives the same
  // digits: the value lies within half a unit in the last place of the
  // double from it, far less than half a step of the 15th digit. Longer
  // texts, and denormals (whose unit in the last place is no longer small
  // against them), are rounded to 15 digits (correctly, like printf's "%.14e").
  char buffer[40];
  TGeneralDigits result;
  std::to_chars_result written{};
  if (magnitude >= std::numeric_limits<double>::min()) {
    written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    ReadScientific(buffer, written.ptr, result);
    if (result.Count <= 15) return result;
  }
  written = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                          std::chars_format::scientific, 14);
  ReadScientific(buffer, written.ptr, result);
  return result;
}

} // namespace

std::u16string FloatToGeneralText(double value, char16_t decimalSeparator) {
  if (!std::isfinite(value)) return ErrorCodeToStr(ecNUM);
  if (value == 0) return u"0";
  if (std::fabs(value) < 1e15 && value == std::floor(value)) {
    // An integer of at most 15 digits written out is its own general form.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
    return std::u16string(buffer, end.ptr);
  }
  const TGeneralDigits general = GeneralDigits(std::fabs(value));
  const std::string_view digits(general.Digits, static_cast<std::size_t>(general.Count));
  const int exponent = general.Exponent;

  // At most sign, 15 digits, separator, 3 leading zeros or "E-324": 32 units.
  char16_t text[40];
  std::size_t length = 0;
  auto append = [&](char16_t c) { text[length++] = c; };
  auto appendDigits = [&](std::string_view part) {
    for (char c : part) append(static_cast<char16_t>(c));
  };
  if (value < 0) append(u'-');
  if (exponent >= -3 && exponent <= 15) {
    if (exponent <= 0) {
      append(u'0');
      append(decimalSeparator);
      for (int i = 0; i < -exponent; ++i) append(u'0');
      appendDigits(digits);
    } else if (static_cast<int>(digits.size()) <= exponent) {
      appendDigits(digits);
      for (std::size_t i = digits.size(); i < static_cast<std::size_t>(exponent); ++i) append(u'0');
    } else {
      appendDigits(digits.substr(0, static_cast<std::size_t>(exponent)));
      append(decimalSeparator);
      appendDigits(digits.substr(static_cast<std::size_t>(exponent)));
    }
  } else {
    appendDigits(digits.substr(0, 1));
    if (digits.size() > 1) {
      append(decimalSeparator);
      appendDigits(digits.substr(1));
    }
    append(u'E');
    char exponentText[8];
    const auto end = std::to_chars(exponentText, exponentText + sizeof exponentText, exponent - 1);
    appendDigits(std::string_view(exponentText, static_cast<std::size_t>(end.ptr - exponentText)));
  }
  return std::u16string(text, length);
}

bool TryGeneralTextToFloat(std::u16string_view text, char16_t decimalSeparator, double& value) {
  text = TrimText(text);
  std::string ascii;
  ascii.reserve(text.size());
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  bool anyDigit = false;
  bool separatorSeen = false;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      ascii += static_cast<char>(c);
      anyDigit = true;
    } else if (c == decimalSeparator && !separatorSeen) {
      ascii += '.';
      separatorSeen = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  if (i < text.size()) {
    if (text[i] != u'E' && text[i] != u'e') return false;
    ascii += 'e';
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
    bool exponentDigit = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
      ascii += static_cast<char>(text[i]);
      exponentDigit = true;
    }
    if (!exponentDigit || i != text.size()) return false;
  }
  // from_chars is correctly rounded; values out of its range go to strtod in
  // the "C" locale, which takes denormals and underflow to the nearest value
  // and gives an infinity on overflow.
  double parsed = 0;
  auto [ptr, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
  if (error == std::errc::result_out_of_range) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    parsed = strtod_l(ascii.c_str(), &end, cLocale);
    ptr = end;
  } else if (error != std::errc()) {
    return false;
  }
  if (ptr != ascii.data() + ascii.size() || !std::isfinite(parsed)) return false;
  value = negative ? -parsed : parsed;
  return true;
}

} // namespace tabulora
