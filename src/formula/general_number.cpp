#include "formula/general_number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "formula/formula_types.h"
#include "platform/unicode_text.h"

namespace tabulora {

std::u16string FloatToGeneralText(double value, char16_t decimalSeparator) {
  if (!std::isfinite(value)) return ErrorCodeToStr(ecNUM);
  if (value == 0) return u"0";
  // Scientific form with 14 decimals rounds to 15 significant digits:
  // d.dddddddddddddde[+-]x (to_chars: correctly rounded, like printf's "%.14e",
  // and several times faster; every evaluated number passes through here).
  char buffer[40];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                               std::chars_format::scientific, 14);
  std::string text(buffer, written.ptr);
  std::size_t ePos = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, ePos - 2);
  int exponent = std::atoi(text.c_str() + ePos + 1) + 1;  // e of 0.d1d2... x 10^e
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::u16string result;
  if (value < 0) result += u'-';
  auto appendDigits = [&result](std::string_view part) {
    for (char c : part) result += static_cast<char16_t>(c);
  };
  if (exponent >= -3 && exponent <= 15) {
    if (exponent <= 0) {
      result += u'0';
      result += decimalSeparator;
      result.append(static_cast<std::size_t>(-exponent), u'0');
      appendDigits(digits);
    } else if (static_cast<int>(digits.size()) <= exponent) {
      appendDigits(digits);
      result.append(static_cast<std::size_t>(exponent) - digits.size(), u'0');
    } else {
      appendDigits(std::string_view(digits).substr(0, static_cast<std::size_t>(exponent)));
      result += decimalSeparator;
      appendDigits(std::string_view(digits).substr(static_cast<std::size_t>(exponent)));
    }
  } else {
    appendDigits(std::string_view(digits).substr(0, 1));
    if (digits.size() > 1) {
      result += decimalSeparator;
      appendDigits(std::string_view(digits).substr(1));
    }
    result += u'E';
    appendDigits(std::to_string(exponent - 1));
  }
  return result;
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
