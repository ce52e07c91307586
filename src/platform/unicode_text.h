#pragma once
// Conversions and comparisons of the engine's UTF-16 texts. The core keeps
// every text as std::u16string; UTF-8 appears only at the edges (file names,
// terminal output).

#include <string>
#include <string_view>

namespace tabulora {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Full Unicode case mapping (not only ASCII).
std::u16string UpperCase(std::u16string_view text);
std::u16string LowerCase(std::u16string_view text);

// ASCII-only upper casing, for identifiers such as column letters and function names.
std::u16string AsciiUpperCase(std::u16string_view text);

// Case-insensitive comparison by the collation of the current collation locale:
// negative, zero or positive like strcmp. Used wherever users' names are
// compared (sheet captions, defined names).
int CompareTextIgnoreCase(std::u16string_view a, std::u16string_view b);
inline bool SameTextIgnoreCase(std::u16string_view a, std::u16string_view b) {
  return CompareTextIgnoreCase(a, b) == 0;
}

// Selects the locale whose collation CompareTextIgnoreCase uses ("en-US", "de-DE", ...).
void SetCollationLocale(const std::string& localeName);

// Removes leading and trailing characters at or below the blank, like the
// platform's Trim.
std::u16string_view TrimText(std::u16string_view text);

} // namespace tabulora
