/*
 * Approximates font metrics without a screen. Each created font's attributes are appended to a
 * vector, and the handle is the element's position plus one; deleting a font only marks it dead.
 * TextExtent adds up per-character widths from GlyphWidth. WrapText splits the text into
 * paragraphs at line breaks and into words at blanks, then measures each growing line through
 * TextExtent, so wrapping uses the same widths as single-line measuring.
 */
#include "platform/text_measurer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tabulora {

namespace {

// Font returns this default font (13 pixels, weight 400) for handle 0 or any unknown handle, so
// measuring still yields sizes.
const TFontAttributes& FallbackFont() {
  static const TFontAttributes font;
  return font;
}

// Width of one UTF-16 code unit. At pixelHeight 13, 'a' is lround(7.15) = 7, 'A' is lround(9.1) =
// 9, and a bold 'A' is lround(10.01) = 10. Upper-case letters, 'm', 'w' and every code unit from
// 0x2E80 up are wide; the listed punctuation and the blank are narrow.
int GlyphWidth(char16_t c, int pixelHeight, bool bold) {
  double factor = 0.55;
  if ((c >= u'A' && c <= u'Z') || c == u'M' || c == u'W' || c == u'm' || c == u'w' || c >= 0x2E80)
    factor = 0.7;
  else if (c == u'i' || c == u'l' || c == u'.' || c == u',' || c == u':' || c == u';' ||
           c == u'!' || c == u'\'' || c == u'|' || c == u' ')
    factor = 0.3;
  if (bold) factor *= 1.1;
  // The minimum of 1 keeps every character visible in the sum, even at tiny heights.
  return std::max(1, static_cast<int>(std::lround(pixelHeight * factor)));
}

} // namespace

TApproximateTextMeasurer::TApproximateTextMeasurer(int pixelsPerInch)
    : FPixelsPerInch(pixelsPerInch) {}

// Handles are never reused: each call appends, so the first handle is 1, 0 stays free for "no
// font", and deleted fonts still resolve in Font.
TFontHandle TApproximateTextMeasurer::CreateFontHandle(const TFontAttributes& attributes) {
  FFonts.push_back(attributes);
  FLive.push_back(true);
  return static_cast<TFontHandle>(FFonts.size());
}

// Handle 0 and unknown handles are ignored, and deleting a handle twice changes nothing.
void TApproximateTextMeasurer::DeleteFontHandle(TFontHandle handle) {
  if (handle >= 1 && handle <= FLive.size()) FLive[handle - 1] = false;
}

size_t TApproximateTextMeasurer::LiveFontCount() const {
  return static_cast<size_t>(std::count(FLive.begin(), FLive.end(), true));
}

const TFontAttributes& TApproximateTextMeasurer::Font(TFontHandle handle) const {
  if (handle >= 1 && handle <= FFonts.size()) return FFonts[handle - 1];
  return FallbackFont();
}

TTextExtent TApproximateTextMeasurer::TextExtent(TFontHandle font, std::u16string_view text) {
  const TFontAttributes& attributes = Font(font);
  // Heights are negative screen requests, so the absolute value is used and 0 becomes 1. For
  // Height -13 the line height is 13 + ceil(1.95) = 15.
  const int pixelHeight = std::max(1, std::abs(attributes.Height));
  const bool bold = attributes.Weight >= 600;
  TTextExtent extent;
  for (char16_t c : text) extent.Width += GlyphWidth(c, pixelHeight, bold);
  extent.Height = pixelHeight + static_cast<int>(std::ceil(pixelHeight * 0.15));
  return extent;
}

std::vector<std::u16string> TApproximateTextMeasurer::WrapText(TFontHandle font,
                                                               std::u16string_view text,
                                                               int maxWidth) {
  std::vector<std::u16string> lines;
  size_t paragraphStart = 0;
  // The loop tests "<=" so that text ending in a line break gives a final empty line; empty text
  // gives one empty line.
  while (paragraphStart <= text.size()) {
    size_t paragraphEnd = text.find_first_of(u"\r\n", paragraphStart);
    if (paragraphEnd == std::u16string_view::npos) paragraphEnd = text.size();
    std::u16string_view paragraph = text.substr(paragraphStart, paragraphEnd - paragraphStart);

    std::u16string line;
    size_t pos = 0;
    bool emitted = false;
    while (pos < paragraph.size()) {
      size_t wordEnd = paragraph.find(u' ', pos);
      if (wordEnd == std::u16string_view::npos) wordEnd = paragraph.size();
      std::u16string_view word = paragraph.substr(pos, wordEnd - pos);
      std::u16string candidate = line.empty() ? std::u16string(word) : line + u' ' + std::u16string(word);
      // The first word of a line is always taken, so a word wider than maxWidth stands alone.
      // Measuring the joined candidate includes the blank's width.
      if (!line.empty() && TextExtent(font, candidate).Width > maxWidth) {
        lines.push_back(line);
        emitted = true;
        line.assign(word);
      } else {
        line = std::move(candidate);
      }
      // Steps over the blank. Consecutive blanks produce empty words, which join as extra blanks.
      pos = wordEnd + 1;
    }
    // An empty paragraph still yields one empty line, but an empty remainder after wrapped lines
    // is dropped.
    if (!line.empty() || !emitted) lines.push_back(line);

    if (paragraphEnd >= text.size()) break;
    // A CR LF pair is one line break.
    paragraphStart = paragraphEnd + 1;
    if (text[paragraphEnd] == u'\r' && paragraphStart < text.size() && text[paragraphStart] == u'\n')
      ++paragraphStart;
  }
  return lines;
}

} // namespace tabulora
