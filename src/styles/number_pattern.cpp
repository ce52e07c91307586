/*
 * Writes doubles as text in the general form or through a number pattern, both by way of TDecimal:
 * ToDecimal takes the absolute value to 15 significant digits and RoundAt trims further, rounding
 * half away from zero. FormatNumberPattern parses the pattern once into a TPatternLayout (literal
 * prefix and suffix, digit-place counts, grouping, exponent settings). It rounds, writes the sign
 * after the prefix and passes the digits to AppendFixed or AppendScientific, which share
 * AppendFraction for the decimals. Integers too long for a positional form go through
 * FloatToTextGeneral.
 */
#include "styles/number_pattern.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tabulora {

namespace {

// A non-negative decimal 0.Digits x 10^Exponent; no digits means zero.
struct TDecimal {
  std::string Digits;  // no leading or trailing zeros
  // 123.45 is stored as Digits "12345" with Exponent 3; 0.0005 as Digits "5" with Exponent -3.
  int Exponent = 0;

  bool IsZero() const { return Digits.empty(); }

  // The digit at an index of Digits; zero outside the stored digits (the
  // integer digits are the indexes 0..Exponent-1).
  char DigitAt(long index) const {
    // Negative indexes are the zeros between the point and the first digit: for 0.0005, indexes
    // -3, -2 and -1 give "000" and index 0 gives "5".
    return (index >= 0 && index < static_cast<long>(Digits.size())) ? Digits[index] : '0';
  }

  void StripTrailingZeros() {
    while (!Digits.empty() && Digits.back() == '0') Digits.pop_back();
  }

  // Keeps the first `keep` digits, rounding half away from zero.
  void RoundAt(long keep) {
    if (keep >= static_cast<long>(Digits.size())) return;
    // The rounding place lies above the first digit, so the value is under half a unit of it and
    // becomes zero; keep 0 still rounds, so 0.6 becomes 1.
    if (keep < 0) {
      Digits.clear();
      return;
    }
    const bool up = Digits[keep] >= '5';
    Digits.resize(keep);
    // A carry runs left through nines; when every kept digit was a nine, a new leading 1 raises
    // the exponent: "9995" with Exponent 3 kept at 3 gives "1000" with Exponent 4, stripped to
    // "1".
    if (up) {
      long i = keep - 1;
      while (i >= 0 && Digits[i] == '9') Digits[i--] = '0';
      if (i >= 0) {
        ++Digits[i];
      } else {
        Digits.insert(Digits.begin(), '1');
        ++Exponent;
      }
    }
    StripTrailingZeros();
  }
};

// |value| rounded to 15 significant digits.
TDecimal ToDecimal(double value) {
  TDecimal result;
  value = std::fabs(value);
  if (value == 0) return result;
  char buffer[40];
  // Precision 14 in scientific form gives 15 significant digits as "d.dddddddddddddde+XX": 123.45
  // becomes "1.23450000000000e+02".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::scientific, 14);
  (void)ec;  // cannot fail: the buffer holds any 15-digit double
  const std::string_view text(buffer, end - buffer);
  const std::size_t e = text.find('e');
  // The digit before the point, then the 14 after it, skipping the point at index 1.
  result.Digits.push_back(text[0]);
  result.Digits.append(text.substr(2, e - 2));
  // d.ddd x 10^x is 0.dddd x 10^(x+1), so "e+02" gives Exponent 3.
  result.Exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  result.StripTrailingZeros();
  return result;
}

void AppendAscii(std::u16string& out, std::string_view text) {
  for (char c : text) out += static_cast<char16_t>(c);
}

// Writes the sign (a "+" only when asked), then the digits zero-padded to minDigits: -5 with two
// digits is "-05", and 20 with a plus and no minimum is "+20".
void AppendExponent(std::u16string& out, int exponent, bool explicitPlus, int minDigits) {
  if (exponent < 0) out += u'-';
  else if (explicitPlus) out += u'+';
  const std::string digits = std::to_string(std::abs(exponent));
  out.append(minDigits > static_cast<int>(digits.size()) ? minDigits - digits.size() : 0, u'0');
  AppendAscii(out, digits);
}

struct TPatternLayout {
  std::u16string Prefix;
  std::u16string Suffix;
  int IntZeros = 0;   // '0' places before the point
  int IntPlaces = 0;  // '0' and '#' places before the point
  bool Grouping = false;
  // FracMin counts the places up to the last '0' after the point, so "0.0#" gives 1 and 2, while
  // "0.#0" gives 2 and 2.
  int FracMin = 0;
  int FracMax = 0;
  bool Scientific = false;
  bool ExponentPlus = false;
  int ExponentDigits = 0;
};

bool IsPlace(char16_t c) { return c == u'0' || c == u'#'; }

TPatternLayout ParsePattern(std::u16string_view pattern, const TFormatSettings& settings) {
  TPatternLayout layout;
  std::size_t start = 0;
  // The prefix ends at the first digit place, or at a point followed by one, so a pattern such as
  // ".00" keeps its point.
  while (start < pattern.size() && !IsPlace(pattern[start]) &&
         !(pattern[start] == u'.' && start + 1 < pattern.size() && IsPlace(pattern[start + 1])))
    ++start;
  layout.Prefix = ReplaceCurrencySymbol(pattern.substr(0, start), settings);
  std::size_t i = start;
  bool afterPoint = false;
  // Any character other than a place, a first point, a grouping comma or a full exponent ends the
  // digit section and starts the suffix; a second point or a bare 'E' does too. "#,##0.00 $" gives
  // four integer places with one zero, grouping, two to two decimals and the suffix " $".
  while (i < pattern.size()) {
    const char16_t c = pattern[i];
    if (IsPlace(c)) {
      if (afterPoint) {
        ++layout.FracMax;
        if (c == u'0') layout.FracMin = layout.FracMax;
      } else {
        ++layout.IntPlaces;
        if (c == u'0') ++layout.IntZeros;
      }
    } else if (c == u'.' && !afterPoint) {
      afterPoint = true;
    } else if (c == u',' && !afterPoint && i + 1 < pattern.size() && IsPlace(pattern[i + 1])) {
      layout.Grouping = layout.IntPlaces > 0;
    } else if ((c == u'E' || c == u'e') && i + 2 < pattern.size() &&
               (pattern[i + 1] == u'+' || pattern[i + 1] == u'-') && pattern[i + 2] == u'0') {
      layout.Scientific = true;
      layout.ExponentPlus = pattern[i + 1] == u'+';
      // Skips the 'E' and its sign, counts the exponent zeros, and the suffix starts after them.
      i += 2;
      while (i < pattern.size() && pattern[i] == u'0') {
        ++layout.ExponentDigits;
        ++i;
      }
      break;
    } else {
      break;
    }
    ++i;
  }
  layout.Suffix = ReplaceCurrencySymbol(pattern.substr(i), settings);
  return layout;
}

void AppendGrouped(std::u16string& out, const std::string& digits, bool grouping,
                   char16_t separator) {
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A separator goes before each digit that has a multiple of three digits to its right, so
    // "1234567" becomes "1,234,567"; a zero separator character writes none.
    if (grouping && separator && k > 0 && (digits.size() - k) % 3 == 0) out += separator;
    out += static_cast<char16_t>(digits[k]);
  }
}

// Fraction digits from `first` (index into the decimal's digits), at least
// FracMin and at most FracMax of them, trailing zeros beyond FracMin dropped.
void AppendFraction(std::u16string& out, const TDecimal& dec, long first, const TPatternLayout& layout,
                    char16_t decimalSeparator) {
  std::string fraction;
  for (int k = 0; k < layout.FracMax; ++k) fraction += dec.DigitAt(first + k);
  // With FracMin 1 and FracMax 3, the digits "500" become "5"; with FracMin 0 and only zeros,
  // nothing is written, not even the separator.
  while (static_cast<int>(fraction.size()) > layout.FracMin && fraction.back() == '0')
    fraction.pop_back();
  if (fraction.empty()) return;
  out += decimalSeparator;
  AppendAscii(out, fraction);
}

void AppendFixed(std::u16string& out, const TDecimal& dec, const TPatternLayout& layout,
                 const TFormatSettings& settings) {
  std::string integer;
  // DigitAt supplies zeros past the stored digits, so 1.5E3 gives "1500". Below one the loop
  // writes nothing and only the IntZeros padding remains, so 0.5 shows as ".50" in "#.00" and as
  // "0.50" in "0.00".
  for (long k = 0; k < dec.Exponent; ++k) integer += dec.DigitAt(k);
  if (static_cast<int>(integer.size()) < layout.IntZeros)
    integer.insert(0, layout.IntZeros - integer.size(), '0');
  AppendGrouped(out, integer, layout.Grouping, settings.ThousandSeparator);
  AppendFraction(out, dec, dec.Exponent, layout, settings.DecimalSeparator);
}

// Rounds toward minus infinity where '/' truncates: FloorDiv(-4, 3) is -2, not -1.
long FloorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Mantissa and exponent, the mantissa rounded to the pattern's digit places.
void AppendScientific(std::u16string& out, TDecimal dec, const TPatternLayout& layout,
                      const TFormatSettings& settings) {
  const bool engineering = layout.IntPlaces > layout.IntZeros;
  long intDigits = 0, exponent = 0;
  // Zero has no digits, so there are no integer digits and the exponent is 0; "0.00E+00" shows
  // zero as "0.00E+00".
  if (dec.IsZero()) {
    intDigits = 0;
  } else {
    // Rounding can carry into a new leading digit, which changes x, so a second pass recomputes
    // the split. With "0.0E+0", 9.99 rounds to 10 (Exponent 2), and the second pass gives
    // "1.0E+1".
    for (int pass = 0; pass < 2; ++pass) {
      const long x = dec.Exponent - 1;  // d.ddd x 10^x
      if (engineering) {
        // For "##0.0E+0" and 12345, x is 4, the exponent is FloorDiv(4, 3) * 3 = 3 and intDigits
        // is 2, giving "12.3E+3".
        exponent = FloorDiv(x, layout.IntPlaces) * layout.IntPlaces;
        intDigits = x - exponent + 1;
      } else {
        // For "0.00E+00" and 12345, there is one integer digit and the exponent is 4, giving
        // "1.23E+04".
        intDigits = layout.IntZeros > 0 ? layout.IntZeros : 1;
        exponent = x - intDigits + 1;
      }
      TDecimal rounded = dec;
      rounded.RoundAt(intDigits + layout.FracMax);
      const bool carried = rounded.Exponent != dec.Exponent;
      dec = rounded;
      if (!carried) break;
    }
  }
  std::string integer;
  for (long k = 0; k < intDigits; ++k) integer += dec.DigitAt(k);
  if (static_cast<int>(integer.size()) < layout.IntZeros)
    integer.insert(0, layout.IntZeros - integer.size(), '0');
  AppendAscii(out, integer);
  AppendFraction(out, dec, intDigits, layout, settings.DecimalSeparator);
  out += u'E';
  AppendExponent(out, static_cast<int>(exponent), layout.ExponentPlus, layout.ExponentDigits);
}

// Beyond this many integer digits a positional pattern falls back to the
// general form, as a 300-digit integer helps nobody.
constexpr int kMaxFixedIntegerDigits = 18;

} // namespace

std::u16string ReplaceCurrencySymbol(std::u16string_view text, const TFormatSettings& settings) {
  std::u16string result;
  for (char16_t c : text) {
    if (c == u'$') result += settings.CurrencyString;
    else result += c;
  }
  return result;
}

std::u16string FloatToTextGeneral(double value, int significantDigits, int minExponentDigits,
                                  char16_t decimalSeparator) {
  if (!std::isfinite(value)) return {};
  significantDigits = std::clamp(significantDigits, 1, 15);
  minExponentDigits = std::clamp(minExponentDigits, 0, 4);
  TDecimal dec = ToDecimal(value);
  dec.RoundAt(significantDigits);
  // Only zero arrives here, because a keep of one or more always leaves a digit; -0 also gives
  // "0", without a sign.
  if (dec.IsZero()) return u"0";
  std::u16string out;
  if (value < 0) out += u'-';
  const int e = dec.Exponent;
  // 0.0005 has e = -3 and stays positional; 0.00005 has e = -4 and becomes "5E-5"; with 15 digits,
  // 1E15 (e = 16) is written "1E15".
  if (e >= -3 && e <= significantDigits) {
    if (e <= 0) {
      out += u'0';
      out += decimalSeparator;
      out.append(-e, u'0');
      AppendAscii(out, dec.Digits);
    } else {
      for (long k = 0; k < e; ++k) out += static_cast<char16_t>(dec.DigitAt(k));
      if (static_cast<int>(dec.Digits.size()) > e) {
        out += decimalSeparator;
        AppendAscii(out, std::string_view(dec.Digits).substr(e));
      }
    }
  } else {
    out += static_cast<char16_t>(dec.Digits[0]);
    if (dec.Digits.size() > 1) {
      out += decimalSeparator;
      AppendAscii(out, std::string_view(dec.Digits).substr(1));
    }
    out += u'E';
    // Converts from 0.d x 10^e back to d.d x 10^(e-1).
    AppendExponent(out, e - 1, false, minExponentDigits);
  }
  return out;
}

std::u16string FormatNumberPattern(double value, std::u16string_view pattern,
                                   const TFormatSettings& settings) {
  if (!std::isfinite(value)) return {};
  const TPatternLayout layout = ParsePattern(pattern, settings);
  TDecimal dec = ToDecimal(value);
  // Rounds to FracMax decimals: 1.005 is Digits "1005" with Exponent 1, and keeping 3 digits gives
  // "101", shown as "1.01" by "0.00". Scientific patterns round inside AppendScientific, because
  // the number of kept digits there depends on the exponent.
  if (!layout.Scientific) dec.RoundAt(static_cast<long>(dec.Exponent) + layout.FracMax);
  std::u16string out = layout.Prefix;
  // The sign is left out when rounding gave zero: -0.004 in "0.00" shows "0.00".
  if (value < 0 && !dec.IsZero()) out += u'-';
  if (layout.Scientific) {
    AppendScientific(out, dec, layout, settings);
  } else if (dec.Exponent > kMaxFixedIntegerDigits) {
    // Passes the absolute value, because the sign is already written.
    out += FloatToTextGeneral(std::fabs(value), 15, 0, settings.DecimalSeparator);
  } else {
    AppendFixed(out, dec, layout, settings);
  }
  out += layout.Suffix;
  return out;
}

} // namespace tabulora
