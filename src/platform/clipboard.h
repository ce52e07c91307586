#pragma once
// The system clipboard. IClipboard is the platform's service: data under a
// named format and Unicode text, each access opening and closing the
// clipboard. The desktop program implements it on the desktop clipboard;
// the core's default keeps the contents in memory, so that the engine, the
// command-line tool and tests copy and paste without a display.
// TcxSSClipboard is the engine's clipboard object on top of it: the book's
// own format "Cellvane 1.0" and the Unicode text, with the conventions that
// other running instances of the program rely on.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulora {

using TClipboardBytes = std::vector<std::uint8_t>;

// Whether a write empties the clipboard first or adds a format to what it holds.
enum class TClipboardWrite { cwReplace, cwAdd };

class IClipboard {
public:
  virtual ~IClipboard() = default;

  // Puts the bytes under the named format (registered on first use). A write
  // to a clipboard that cannot be opened is lost without an error.
  virtual void SetFormatData(std::u16string_view AFormat, const TClipboardBytes& AData,
                             TClipboardWrite AWrite) = 0;
  // The bytes the clipboard holds under the named format; empty when there
  // are none or the clipboard cannot be opened. A platform may hand back more
  // than was put (its memory blocks are rounded), never less.
  virtual TClipboardBytes FormatData(std::u16string_view AFormat) = 0;
  virtual void SetUnicodeText(std::u16string_view AText, TClipboardWrite AWrite) = 0;
  // The clipboard's text, converted by the platform from plain text when no
  // Unicode text is there; empty when there is none.
  virtual std::u16string UnicodeText() = 0;
};

// The headless default: the contents live in this object.
class TMemoryClipboard : public IClipboard {
public:
  void SetFormatData(std::u16string_view AFormat, const TClipboardBytes& AData,
                     TClipboardWrite AWrite) override;
  TClipboardBytes FormatData(std::u16string_view AFormat) override;
  void SetUnicodeText(std::u16string_view AText, TClipboardWrite AWrite) override;
  std::u16string UnicodeText() override;

  void Clear();

private:
  std::map<std::u16string, TClipboardBytes, std::less<>> FFormats;
  std::optional<std::u16string> FText;
};

// The engine's clipboard object. It keeps nothing between calls: every read
// asks the installed clipboard service afresh.
class TcxSSClipboard {
public:
  // The name under which the own format is registered with the system.
  static constexpr std::u16string_view FormatName = u"Cellvane 1.0";
  // The companion format that marks the literal texts of an own-format block.
  static constexpr std::u16string_view LiteralTextsFormatName = u"Tabulora literal texts 1.0";

  // The own format's data as the clipboard holds it: what was written, its
  // terminating zero byte and any rounding of the platform's block; empty
  // when the clipboard holds no such data.
  TClipboardBytes DataAsVellFormat() const;
  // Empties the clipboard and puts AValue followed by one zero byte under the
  // own format; nothing for empty data.
  void SetDataAsVellFormat(const TClipboardBytes& AValue) const;
  // The clipboard's text; a text that does not end with CR or LF gets CR LF,
  // so that its last line is complete.
  std::u16string DataAsUnicode() const;
  // Adds the text to the clipboard's contents (after the own format); nothing
  // for an empty text.
  void SetDataAsUnicode(std::u16string_view AValue) const;
  // The companion format's data (empty when there is none), and adding it to
  // the clipboard's contents.
  TClipboardBytes DataAsLiteralTexts() const;
  void SetDataAsLiteralTexts(const TClipboardBytes& AValue) const;
};

} // namespace tabulora
