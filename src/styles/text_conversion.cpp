/*
 * Converts cell text to and from booleans, error codes, floating-point numbers, integers,
 * date-times and currency amounts. The fixed words come from resource strings, and the separators
 * and currency symbol come from the format settings. Each Try function clears its output first and
 * returns false for text it does not accept. TryTextToFloat tries an exact short-decimal path
 * first; otherwise it rewrites the text as an ASCII number for std::from_chars. Currency amounts
 * come back as whole ten-thousandths.
 */
#include "styles/text_conversion.h"

#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tabulora {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Scans digits into an ASCII buffer; returns how many were read.
std::size_t ScanDigits(std::u16string_view text, std::size_t& pos, std::string& out) {
  const std::size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) out += static_cast<char>(text[pos++]);
  return pos - start;
}

// Decimal exponent of the leading significant digit of a digit string with
// `integerDigits` digits before the point, times 10^exponent; used to tell an
// overflow from an underflow.
long LeadingExponent(std::string_view mantissa, std::size_t integerDigits, long exponent) {
  // Skipping zeros and the point finds the leading significant digit, and position counts it from
  // the point: "123.4" with 3 integer digits gives 3, and "0.005" with 1 gives -3, one above that
  // digit's power of ten. An all-zero mantissa gives the lowest long, which the caller reads as an
  // underflow.
  const std::size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string::npos) return std::numeric_limits<long>::min();
  const long position = first < integerDigits ? static_cast<long>(integerDigits - first)
                                              : -static_cast<long>(first - integerDigits);
  return position + exponent;
}

// The largest whole amount whose ten-thousandths (plus a rounding unit) fit a
// 64-bit currency value.
constexpr std::int64_t kMaxCurrencyInteger = std::numeric_limits<std::int64_t>::max() / 10000 - 1;

bool IsSpace(char16_t c) { return c == u' '; }

} // namespace

const std::u16string& BoolToText(bool flag) {
  return ResString(flag ? TResString::sTrue : TResString::sFalse);
}

// Codes without a case give an empty string.
std::u16string ErrorCodeToText(std::uint8_t code) {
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

// The comparison ignores case. flag is set only for the true word, and the result tells whether
// either word matched.
bool TryTextToBool(std::u16string_view text, bool& flag) {
  const std::u16string upper = UpperCase(text);
  flag = upper == UpperCase(BoolToText(true));
  return flag || upper == UpperCase(BoolToText(false));
}

// Accepts only digits with at most one decimal separator: no sign, blank or exponent. With at most
// 15 digits the mantissa is an exact integer in a double, so one division by an exact power of ten
// rounds correctly: "12.5" gives 125 / 10. Text with no digit, such as "" or ".", fails.
bool TryShortDecimalToFloat(std::u16string_view text, char16_t decimalSeparator, double& value) {
  std::uint64_t mantissa = 0;
  std::size_t digitCount = 0, decimals = 0;
  bool separatorSeen = false;
  for (const char16_t c : text) {
    if (IsDigit(c)) {
      if (++digitCount > 15) return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - u'0');
      if (separatorSeen) ++decimals;
    } else if (c == decimalSeparator && !separatorSeen) {
      separatorSeen = true;
    } else {
      return false;
    }
  }
  if (digitCount == 0) return false;
  value = static_cast<double>(mantissa) / kExactPowersOfTen[decimals];
  return true;
}

bool TryTextToFloat(std::u16string_view text, double& value, const TFormatSettings& settings) {
  value = 0;
  // This check looks at the untrimmed text, before the sign is taken off.
  if (text.empty() || text.back() == u'E' || text.back() == u'e') return false;
  const std::u16string_view s = TrimText(text);
  std::size_t pos = 0;
  const bool negative = !s.empty() && s[0] == u'-';
  if (!s.empty() && (s[0] == u'+' || s[0] == u'-')) ++pos;
  double shortValue = 0;
  if (TryShortDecimalToFloat(s.substr(pos), settings.DecimalSeparator, shortValue)) {
    value = negative ? -shortValue : shortValue;
    return true;
  }
  // Text the short path refuses is rebuilt for from_chars from the minus sign, the digits, '.' in
  // place of the settings' decimal separator, and the exponent, so the local separator never
  // reaches the parser. A lone sign has no digits and fails at the count check.
  std::string buffer;
  if (negative) buffer += '-';
  const std::size_t signLength = buffer.size();
  const std::size_t integerDigits = ScanDigits(s, pos, buffer);
  std::size_t fractionDigits = 0;
  if (pos < s.size() && s[pos] == settings.DecimalSeparator) {
    ++pos;
    buffer += '.';
    fractionDigits = ScanDigits(s, pos, buffer);
  }
  if (integerDigits + fractionDigits == 0) return false;
  const std::size_t mantissaEnd = buffer.size();
  long exponent = 0;
  if (pos < s.size() && (s[pos] == u'E' || s[pos] == u'e')) {
    ++pos;
    buffer += 'e';
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
      negative = s[pos] == u'-';
      buffer += static_cast<char>(s[pos++]);
    }
    const std::size_t start = pos;
    if (!ScanDigits(s, pos, buffer)) return false;
    // Accumulation stops once the exponent reaches 100000, which keeps the long from overflowing;
    // the range test below needs only its size and sign.
    for (std::size_t k = start; k < pos && exponent < 100000; ++k) exponent = exponent * 10 + (s[k] - u'0');
    if (negative) exponent = -exponent;
  }
  if (pos != s.size()) return false;
  double result = 0;
  const auto [end, ec] = std::from_chars(buffer.data(), buffer.data() + buffer.size(), result);
  // On a range error the leading-digit exponent tells which way it went. "1e400" gives 1 + 400 > 0
  // and fails as an overflow, while "1e-400" gives 1 - 400 and becomes 0.
  if (ec == std::errc::result_out_of_range) {
    const std::string_view mantissa =
        std::string_view(buffer).substr(signLength, mantissaEnd - signLength);
    if (LeadingExponent(mantissa, integerDigits, exponent) > 0) return false;
    result = 0;  // too small for a double
  } else if (ec != std::errc() || end != buffer.data() + buffer.size()) {
    return false;
  }
  if (!std::isfinite(result)) return false;
  value = result;
  return true;
}

bool IsNumberText(std::u16string_view text, const TFormatSettings& settings) {
  double value = 0;
  return TryTextToFloat(text, value, settings);
}

bool TryTextToInt(std::u16string_view text, std::int32_t& value) {
  value = 0;
  const std::u16string_view s = TrimText(text);
  std::size_t pos = 0;
  const bool negative = !s.empty() && s[0] == u'-';
  if (!s.empty() && (s[0] == u'-' || s[0] == u'+')) ++pos;
  if (pos == s.size()) return false;
  std::int64_t result = 0;
  for (; pos < s.size(); ++pos) {
    if (!IsDigit(s[pos])) return false;
    result = result * 10 + (s[pos] - u'0');
    // Accumulation stops one above the int32 maximum, so "-2147483648" still fits after negation,
    // while "2147483648" is rejected by the check below.
    if (result > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
  }
  if (negative) result = -result;
  if (result > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(result);
  return true;
}

bool TryTextToDateTime(std::u16string_view text, TDateTime& value, const TFormatSettings& settings) {
  value = 0;
  TDateTime whole = 0;
  // The whole text is tried first as a plain date or a plain time.
  if (TryStrToDate(text, settings, whole) || TryStrToTime(text, settings, whole)) {
    value = whole;
    return true;
  }
  const std::u16string_view trimmed = TrimText(text);
  if (trimmed.empty()) return false;
  const std::size_t blank = trimmed.find(u' ');
  if (blank == std::u16string_view::npos) return false;
  // The first part keeps its blank; the rest is trimmed.
  const std::u16string_view first = trimmed.substr(0, blank + 1);
  const std::u16string_view rest = TrimText(trimmed.substr(blank + 1));
  if (rest.empty()) return false;
  TDateTime date = 0, time = 0;
  // A first part that reads as a date, or as a time of zero, must be followed by a time. A first
  // part that reads as any other time must be followed by a date.
  if (TryStrToDate(first, settings, date) || (TryStrToTime(first, settings, time) && time == 0)) {
    if (!TryStrToTime(rest, settings, time)) return false;
  } else if (TryStrToTime(first, settings, time)) {
    if (!TryStrToDate(rest, settings, date)) return false;
  } else {
    return false;
  }
  value = date + time;
  return true;
}

bool TryTextToCurrency(std::u16string_view text, std::int64_t& value, const TFormatSettings& settings) {
  value = 0;
  std::u16string_view s = text;
  bool negative = false;
  // Only enclosing parentheses mark a negative amount; a minus sign anywhere makes the text fail.
  if (s.size() >= 2 && s.front() == u'(' && s.back() == u')') {
    negative = true;
    s = s.substr(1, s.size() - 2);
  }
  const char16_t decimal = settings.DecimalSeparator;
  // A thousands separator equal to the decimal separator is replaced by a blank so the two never
  // clash. A zero separator turns grouping off.
  const char16_t thousand = settings.ThousandSeparator == decimal ? u' ' : settings.ThousandSeparator;
  const std::u16string_view symbol = settings.CurrencyString;
  const auto symbolAt = [&](std::size_t pos) {
    return !symbol.empty() && s.substr(pos, symbol.size()) == symbol;
  };

  std::int64_t integer = 0;
  int digits = 0;
  int groupDigits = 0;       // digits since the last thousands separator
  bool grouped = false;      // a thousands separator stood between digits
  bool lastSeparatorBlank = false;
  bool symbolSeen = false;
  std::size_t pos = 0;
  bool inFraction = false;
  while (pos < s.size()) {
    const char16_t c = s[pos];
    if (IsDigit(c)) {
      // This is checked before multiplying, so the whole part never exceeds kMaxCurrencyInteger,
      // and integer * 10000 plus one rounding unit still fits in 64 bits.
      if (integer > (kMaxCurrencyInteger - 9) / 10) return false;
      integer = integer * 10 + (c - u'0');
      ++digits;
      ++groupDigits;
      ++pos;
    } else if (!symbolSeen && symbolAt(pos)) {
      symbolSeen = true;
      pos += symbol.size();
    } else if (c == decimal) {
      inFraction = true;
      ++pos;
      break;
    } else if (thousand && c == thousand && digits > 0 && !(IsSpace(c) && groupDigits == 0)) {
      // Every group after the first has exactly three digits.
      if (grouped && groupDigits != 3) return false;
      // A separator counts only after a digit, and a blank counts only when its group already has
      // digits. A blank right after a blank separator is skipped as an ordinary blank.
      grouped = true;
      lastSeparatorBlank = IsSpace(c);
      groupDigits = 0;
      ++pos;
    } else if (IsSpace(c)) {
      ++pos;
    } else {
      return false;
    }
  }
  // The last group also needs three digits unless a blank separator ended it. With a blank
  // separator, "1 234 €" ends on that blank and passes, while a two-digit last group fails.
  if (grouped && groupDigits != 3 && !(groupDigits == 0 && lastSeparatorBlank)) return false;

  std::string fraction;
  if (inFraction) {
    while (pos < s.size()) {
      const char16_t c = s[pos];
      if (IsDigit(c)) {
        fraction += static_cast<char>(c);
        ++pos;
      } else if (IsSpace(c)) {
        ++pos;
      } else if (!symbolSeen && symbolAt(pos) && pos + symbol.size() == s.size()) {
        symbolSeen = true;
        pos = s.size();
      } else {
        return false;
      }
    }
  }
  if (digits + fraction.size() == 0) return false;
  // Plain digits such as "123" are not an amount. A currency symbol is needed, or digits grouped
  // by a thousands separator that the settings define.
  if (!symbolSeen && !(grouped && settings.ThousandSeparator)) return false;

  // Exact decimal rounding of the amount to ten-thousandths.
  std::int64_t units = integer * 10000;
  std::int64_t scale = 1000;
  for (std::size_t k = 0; k < fraction.size() && k < 4; ++k, scale /= 10)
    units += (fraction[k] - '0') * scale;
  // Digits beyond the fourth round half to even on the fifth. "1.00005" stays 10000 units,
  // "1.00015" goes from 10001 to 10002, and a 5 followed by any nonzero digit rounds up.
  if (fraction.size() > 4) {
    const char next = fraction[4];
    const bool beyondHalf = fraction.find_first_not_of('0', 5) != std::string::npos;
    if (next > '5' || (next == '5' && (beyondHalf || units % 2 != 0))) ++units;
  }
  value = negative ? -units : units;
  return true;
}

} // namespace tabulora
