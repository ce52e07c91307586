/*
 * Wraps ICU for the engine's UTF-16 texts: conversions, case mapping in the root locale, and
 * case-insensitive comparison through one collator kept in a function-local static.
 * SetCollationLocale only stores the name and drops the collator; the next comparison builds the
 * collator again lazily.
 */
#include "platform/unicode_text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace tabulora {

namespace {

// This is ICU's read-only aliasing constructor, so the result refers to the caller's buffer and
// must not outlive text.
icu::UnicodeString ToIcu(std::u16string_view text) {
  return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

std::u16string FromIcu(const icu::UnicodeString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()),
                        static_cast<size_t>(text.length()));
}

struct TCollationState {
  std::string LocaleName = "en-US";
  std::unique_ptr<icu::Collator> Collator;
};

TCollationState& CollationState() {
  static TCollationState state;
  return state;
}

// Builds the collator on first use after start-up or after a locale change. An invalid tag falls
// back to the root locale; if that fails too, the result is null.
icu::Collator* CurrentCollator() {
  TCollationState& state = CollationState();
  if (!state.Collator) {
    UErrorCode status = U_ZERO_ERROR;
    state.Collator.reset(icu::Collator::createInstance(
        icu::Locale::forLanguageTag(state.LocaleName, status), status));
    if (U_FAILURE(status) || !state.Collator) {
      status = U_ZERO_ERROR;
      state.Collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // Secondary strength: accents count, case does not.
    if (state.Collator) state.Collator->setStrength(icu::Collator::SECONDARY);
  }
  return state.Collator.get();
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  return FromIcu(icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))));
}

std::string Utf16ToUtf8(std::u16string_view text) {
  // Plain ASCII, the bulk of cell texts, is the same in both forms.
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
    return std::string(text.begin(), text.end());
  std::string result;
  ToIcu(text).toUTF8String(result);
  return result;
}

// The root locale keeps results independent of the desktop. Full mapping can change the length, as
// when "ß" becomes "SS".
std::u16string UpperCase(std::u16string_view text) {
  icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
  return FromIcu(s.toUpper(icu::Locale::getRoot()));
}

std::u16string LowerCase(std::u16string_view text) {
  icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
  return FromIcu(s.toLower(icu::Locale::getRoot()));
}

// Only a–z change; letters such as "é" stay as they are.
std::u16string AsciiUpperCase(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return result;
}

// Without a collator, the upper-cased code units are compared, and the sign follows
// std::u16string::compare. The collator's result is -1, 0 or 1, and its status is not checked.
int CompareTextIgnoreCase(std::u16string_view a, std::u16string_view b) {
  icu::Collator* collator = CurrentCollator();
  if (!collator) return UpperCase(a).compare(UpperCase(b));
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult result = collator->compare(
      a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), status);
  return static_cast<int>(result);
}

void SetCollationLocale(const std::string& localeName) {
  TCollationState& state = CollationState();
  state.LocaleName = localeName;
  state.Collator.reset();
}

// Every code unit at or below 0x20 counts, including tab and CR. The result views the caller's
// text, and all-blank text gives an empty view.
std::u16string_view TrimText(std::u16string_view text) {
  size_t first = 0;
  while (first < text.size() && text[first] <= u' ') ++first;
  size_t last = text.size();
  while (last > first && text[last - 1] <= u' ') --last;
  return text.substr(first, last - first);
}

} // namespace tabulora
