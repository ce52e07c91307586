/*
 * Converts values between their BIFF8 record forms and the engine's forms. It turns RK numbers
 * into doubles, turns SUPBOOK paths between their control-character encoding and plain path text
 * in both directions, and maps built-in NAME codes to and from their English names. The functions
 * are independent of each other and share only the read-only kBuiltInNames table and the path
 * control characters.
 */
#include "xls/biff_values.h"

#include "platform/unicode_text.h"

#include <cstring>
#include <iterator>

namespace tabulora {

namespace {

// Indexed by built-in name code: an entry's position is its code, so reordering the entries
// changes the codes that are read and written. There are 14 entries, for codes 0 to 13.
constexpr std::u16string_view kBuiltInNames[] = {
    u"Consolidate_Area", u"Auto_Open",     u"Auto_Close",     u"Extract",      u"Database",
    u"Criteria",         u"Print_Area",    u"Print_Titles",   u"Recorder",     u"Data_Form",
    u"Auto_Activate",    u"Auto_Deactivate", u"Sheet_Title",  u"_FilterDatabase"};

} // namespace

namespace {

// The control characters of an encoded path.
constexpr char16_t kEncoded = 0x01;      // first: the path is encoded
constexpr char16_t kVolume = 0x01;       // a drive letter follows, or "@" and a server
constexpr char16_t kSameVolume = 0x02;   // the root of the same drive
constexpr char16_t kDownDir = 0x03;      // a folder separator
constexpr char16_t kUpDir = 0x04;        // the parent folder
constexpr char16_t kLongVolume = 0x05;   // a length and a volume name follow
constexpr char16_t kLastSpecial = 0x08;  // start-up and library folders: no text

} // namespace

std::u16string DecodeVirtualPath(std::u16string_view encoded) {
  // Text that does not start with the 0x01 marker is returned unchanged, and so is an empty
  // string.
  if (encoded.empty() || encoded[0] != kEncoded) return std::u16string(encoded);
  std::u16string path;
  for (std::size_t i = 1; i < encoded.size(); ++i) {
    const char16_t c = encoded[i];
    // Example: 0x01 0x01 'C' 0x03 'd' 'i' 'r' 0x03 'B' decodes to "C:\dir\B". A '@' after the
    // volume code gives the "\\" that starts a server path instead of a drive letter.
    if (c == kVolume && i + 1 < encoded.size()) {
      if (encoded[i + 1] == u'@') {
        path += u"\\\\";
        ++i;
      } else {
        path += encoded[++i];
        path += u':';
      }
    } else if (c == kSameVolume || c == kDownDir) {
      path += u'\\';
    } else if (c == kUpDir) {
      path += u"..\\";
    } else if (c == kLongVolume && i + 1 < encoded.size()) {
      // The character after 0x05 counts the volume-name characters, which are copied as they are;
      // `i += length` skips them before the loop's own ++i.
      const std::size_t length = encoded[++i];
      path += encoded.substr(i + 1, length);
      i += length;
    } else if (c > kLastSpecial) {
      path += c;
    }
  }
  return path;
}

std::u16string EncodeVirtualPath(std::u16string_view path) {
  std::u16string encoded(1, kEncoded);
  std::size_t i = 0;
  // Mirrors the decoding. "\\" becomes 0x01 '@', "C:" becomes 0x01 'C', and a leading "\" becomes
  // 0x02. After that, each "..\" becomes 0x04 and every other "\" becomes 0x03.
  if (path.substr(0, 2) == u"\\\\") {
    encoded += kVolume;
    encoded += u'@';
    i = 2;
  } else if (path.size() >= 2 && path[1] == u':') {
    encoded += kVolume;
    encoded += path[0];
    i = 2;
  } else if (!path.empty() && path[0] == u'\\') {
    encoded += kSameVolume;
    i = 1;
  }
  for (; i < path.size(); ++i) {
    if (path.substr(i, 3) == u"..\\") {
      encoded += kUpDir;
      i += 2;
    } else {
      encoded += path[i] == u'\\' ? kDownDir : path[i];
    }
  }
  return encoded;
}

std::u16string BuiltInNameText(std::uint8_t code) {
  return code < std::size(kBuiltInNames) ? std::u16string(kBuiltInNames[code]) : std::u16string();
}

std::optional<std::uint8_t> BuiltInNameCode(std::u16string_view name) {
  for (std::size_t i = 0; i < std::size(kBuiltInNames); ++i)
    if (SameTextIgnoreCase(name, kBuiltInNames[i])) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// Example: 0x0000000A has bit 1 set, so 8 / 4 gives 2. 0x3FF00000 has bit 1 clear, so its bits are
// the high half of the double 1.0.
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
