#pragma once
// Fonts and text measurement, in place of the platform's screen fonts. The
// GUI implements this with QFontMetrics; the core's default is a deterministic
// approximation so that tests and the command-line tool give stable results.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulora {

// A logical font as the styles ask for it: face name, character height in
// pixels (negative, as a screen font request), weight 400 or 700, and flags.
struct TFontAttributes {
  std::u16string Name;
  int Height = -13;
  int Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::uint8_t Charset = 1;

  bool operator==(const TFontAttributes&) const = default;
};

// Handle of a font realised by a measurer; 0 is no font.
using TFontHandle = std::uint32_t;

struct TTextExtent {
  int Width = 0;
  int Height = 0;
  bool operator==(const TTextExtent&) const = default;
};

class ITextMeasurer {
public:
  virtual ~ITextMeasurer() = default;

  // Vertical pixels per inch of the screen; the scale of file units is this / 96.
  virtual int PixelsPerInch() const = 0;

  virtual TFontHandle CreateFontHandle(const TFontAttributes& attributes) = 0;
  virtual void DeleteFontHandle(TFontHandle handle) = 0;

  // Size of one line of text in the font.
  virtual TTextExtent TextExtent(TFontHandle font, std::u16string_view text) = 0;

  // Breaks text into lines no wider than maxWidth at blanks and line breaks,
  // as a word-wrapping text painter does; a single word wider than maxWidth
  // stays whole on its own line.
  virtual std::vector<std::u16string> WrapText(TFontHandle font, std::u16string_view text,
                                               int maxWidth) = 0;
};

// The headless default: a glyph is 55% of the pixel height wide (upper-case
// letters and wide glyphs 70%, narrow punctuation 30%, bold adds 10%), a line
// is the pixel height plus 15% high, at 96 pixels per inch. A 10-point font
// therefore measures "Zq" as 15 pixels high, like DejaVu Sans on screen.
class TApproximateTextMeasurer : public ITextMeasurer {
public:
  explicit TApproximateTextMeasurer(int pixelsPerInch = 96);

  int PixelsPerInch() const override { return FPixelsPerInch; }
  TFontHandle CreateFontHandle(const TFontAttributes& attributes) override;
  void DeleteFontHandle(TFontHandle handle) override;
  TTextExtent TextExtent(TFontHandle font, std::u16string_view text) override;
  std::vector<std::u16string> WrapText(TFontHandle font, std::u16string_view text,
                                       int maxWidth) override;

  // Number of handles created and not yet deleted (for tests of font lifetime).
  size_t LiveFontCount() const;

private:
  const TFontAttributes& Font(TFontHandle handle) const;

  int FPixelsPerInch;
  std::vector<TFontAttributes> FFonts;  // index = handle - 1
  std::vector<bool> FLive;
};

} // namespace tabulora
