#include "formula/general_number.h"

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
  // "%.14e" rounds to 15 significant digits: d.dddddddddddddde[+-]x.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  std::string text(buffer);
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
  // strtod in the "C" locale is correctly rounded and takes denormals and
  // underflow to the nearest value; an overflow gives an infinity.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  double parsed = strtod_l(ascii.c_str(), &end, cLocale);
  if (end != ascii.c_str() + ascii.size() || !std::isfinite(parsed)) return false;
  value = negative ? -parsed : parsed;
  return true;
}

} // namespace tabulora
