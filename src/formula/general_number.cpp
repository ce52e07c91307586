#include "formula/general_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <limits>
#include <locale.h>
#include <string_view>

#include "formula/formula_types.h"
#include "platform/unicode_text.h"
#include "styles/text_conversion.h"

namespace tabulora {

namespace {

constexpr std::uint64_t kLargest15Digits = 999'999'999'999'999;

// Reads an ASCII number ("-" never included): correctly rounded by
// from_chars; values out of its range go to strtod in the "C" locale, which
// takes denormals and underflow to the nearest value and gives an infinity on
// overflow. False when characters are left over or the value is not finite.
bool ParseAsciiNumber(const char* begin, const char* end, double& value) {
  double parsed = 0;
  auto [ptr, error] = std::from_chars(begin, end, parsed);
  if (error == std::errc::result_out_of_range) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string text(begin, end);
    char* stop = nullptr;
    parsed = strtod_l(text.c_str(), &stop, cLocale);
    ptr = begin + (stop - text.c_str());
  } else if (error != std::errc()) {
    return false;
  }
  if (ptr != end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// The magnitude in scientific form with 14 decimals, which rounds to 15
// significant digits: d.dddddddddddddde[+-]x (to_chars: correctly rounded,
// like printf's "%.14e", and several times faster). Returns the end.
char* ScientificDigits(double magnitude, char* buffer, std::size_t size) {
  return std::to_chars(buffer, buffer + size, magnitude, std::chars_format::scientific, 14).ptr;
}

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

// Decimals tried for values of a few decimal places.
constexpr int kShortDecimalPlaces = 6;

// A magnitude of a few decimal places (cents, thousandths: what cells mostly
// hold) as m / 10^k with m of at most 15 digits: when that quotient, correctly
// rounded, is the magnitude itself, the magnitude lies within half a unit in
// the last place of m / 10^k, far less than half a step of its 15th digit, so
// m's digits are its 15-digit rounding. False for any other magnitude.
bool TryShortDecimalDigits(double magnitude, TGeneralDigits& result) {
  for (int k = 1; k <= kShortDecimalPlaces; ++k) {
    const double scaled = std::nearbyint(magnitude * kExactPowersOfTen[k]);
    if (scaled > static_cast<double>(kLargest15Digits)) return false;
    if (scaled == 0 || scaled / kExactPowersOfTen[k] != magnitude) continue;
    const auto end = std::to_chars(result.Digits, result.Digits + sizeof result.Digits,
                                   static_cast<std::uint64_t>(scaled));
    result.Count = static_cast<int>(end.ptr - result.Digits);
    result.Exponent = result.Count - k;
    while (result.Count > 1 && result.Digits[result.Count - 1] == '0') --result.Count;
    return true;
  }
  return false;
}

TGeneralDigits GeneralDigits(double magnitude) {
  TGeneralDigits result;
  if (TryShortDecimalDigits(magnitude, result)) return result;
  // The shortest text that reads back as the value is cheap to find. When it
  // has at most 15 digits, rounding the value to 15 digits gives the same
  // digits: the value lies within half a unit in the last place of the
  // double from it, far less than half a step of the 15th digit. Longer
  // texts, and denormals (whose unit in the last place is no longer small
  // against them), are rounded to 15 digits (correctly, like printf's "%.14e").
  char buffer[40];
  std::to_chars_result written{};
  if (magnitude >= std::numeric_limits<double>::min()) {
    written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    ReadScientific(buffer, written.ptr, result);
    if (result.Count <= 15) return result;
  }
  ReadScientific(buffer, ScientificDigits(magnitude, buffer, sizeof buffer), result);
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

bool TryRoundToGeneralDigits(double value, double& rounded) {
  if (!std::isfinite(value)) return false;
  if (value == 0) {
    rounded = 0;  // the text "0" has no sign
    return true;
  }
  double magnitude = std::fabs(value);
  // A value m / 2^k (m an integer) is written exactly by the m * 5^k of its
  // decimal form m * 5^k / 10^k; with at most 15 digits there the rounding
  // changes nothing. Most results (integers, halves, quarters...) end here.
  if (magnitude <= static_cast<double>(kLargest15Digits)) {
    double scaled = magnitude;
    std::uint64_t fiveToK = 1;
    for (int k = 0; k <= 12; ++k, scaled *= 2, fiveToK *= 5) {
      if (std::trunc(scaled) != scaled) continue;
      if (static_cast<std::uint64_t>(scaled) <= kLargest15Digits / fiveToK) {
        rounded = value;
        return true;
      }
      break;
    }
  }
  char buffer[40];
  char* end = ScientificDigits(magnitude, buffer, sizeof buffer);
  double parsed = 0;
  if (!ParseAsciiNumber(buffer, end, parsed)) return false;
  rounded = value < 0 ? -parsed : parsed;
  return true;
}

bool TryGeneralTextToFloat(std::u16string_view text, char16_t decimalSeparator, double& value) {
  text = TrimText(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Short plain decimals (the usual cell text) are read without building an
  // ASCII copy.
  if (double parsed = 0; TryShortDecimalToFloat(text.substr(i), decimalSeparator, parsed)) {
    value = negative ? -parsed : parsed;
    return true;
  }
  std::string ascii;
  ascii.reserve(text.size());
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
  double parsed = 0;
  if (!ParseAsciiNumber(ascii.data(), ascii.data() + ascii.size(), parsed)) return false;
  value = negative ? -parsed : parsed;
  return true;
}

} // namespace tabulora
