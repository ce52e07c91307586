// Script commands on cell styles: `style` applies attributes to every cell
// of a range the way the window's formatting toolbar does (ChangeCellsStyle);
// `getstyle` prints them.

#include "cli/script_command.h"

#include "cli/cli_text.h"
#include "editing/cells_style_change.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "styles/cell_style.h"

#include <array>
#include <charconv>
#include <optional>

namespace tabulora::cli {

namespace {

// A position in this array is a TcxHorzTextAlign value. Parsing casts the found index to the enum,
// and getstyle indexes the array by the enum, so the order must follow the enum; the same holds
// for kVertAligns and TcxVertTextAlign.
constexpr std::array<std::string_view, 6> kHorzAligns = {"general", "left", "center",
                                                         "right",   "fill", "justify"};
constexpr std::array<std::string_view, 4> kVertAligns = {"top", "center", "bottom", "justify"};
// Line style names in the order of TcxSSEdgeLineStyle.
constexpr std::array<std::string_view, 15> kLineStyles = {
    "default",  "thin",          "medium",     "dashed",          "dotted",
    "thick",    "double",        "hair",       "mediumdashed",    "dashdot",
    "mediumdashdot", "dashdotdot", "mediumdashdotdot", "slanteddashdot", "none"};
// A position in this array is the TcxSSEdgeBorder passed to Borders().Edges, both when a border is
// set and when it is printed.
constexpr std::array<std::string_view, 4> kBorderKeys = {"border-left", "border-top",
                                                         "border-right", "border-bottom"};

// The style object's format setter takes a position in its list of formats:
// 0..22 are the indexes 0..22, 23..35 the indexes 37..49, 36 and 37 the
// custom indexes 164 and 165.
std::optional<std::int32_t> FormatPosition(std::int64_t index) {
  // Worked values: 40 maps to 26 and 164 to 36, while 30 and 50 give nullopt.
  if (index >= 0 && index <= 22) return static_cast<std::int32_t>(index);
  if (index >= 37 && index <= 49) return static_cast<std::int32_t>(index - 14);
  if (index == 164 || index == 165) return static_cast<std::int32_t>(index - 128);
  return std::nullopt;
}

// The whole value must parse as a decimal integer within [minimum, maximum]. Trailing characters
// such as "12px", an empty value or an out-of-range number give an error that names the key and
// the expected range.
std::int64_t Number(std::string_view key, std::string_view value, std::int64_t minimum,
                    std::int64_t maximum) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < minimum ||
      number > maximum)
    throw EScriptError("bad value '" + std::string(value) + "' for " + std::string(key) +
                       " (expected " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                       ")");
  return number;
}

// Only "0" and "1" are accepted.
bool Flag(std::string_view key, std::string_view value) { return Number(key, value, 0, 1) == 1; }

template <std::size_t N>
std::size_t Named(std::string_view key, std::string_view value,
                  const std::array<std::string_view, N>& names) {
  // Returns the position of the matching name. On no match, the error lists every allowed name,
  // separated by commas.
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == value) return i;
  std::string expected;
  for (std::string_view name : names) expected += (expected.empty() ? "" : ", ") + std::string(name);
  throw EScriptError("bad value '" + std::string(value) + "' for " + std::string(key) +
                     " (expected " + expected + ")");
}

using TStyleSetter = std::function<void(TcxSSCellStyle&, TFontStyles&)>;

void SetFontStyleBit(TFontStyles& styles, TFontStyle bit, bool on) {
  // Sets or clears only the one bit for the given style and leaves the others as they are.
  styles = on ? static_cast<TFontStyles>(styles | FontStyleBit(bit))
              : static_cast<TFontStyles>(styles & ~FontStyleBit(bit));
}

// One KEY=VALUE pair as a change of a cell style; bad keys and values fail here,
// before any cell changes.
TStyleSetter ParseStylePair(std::string_view key, std::string_view value) {
  // Each branch parses and checks the value now and returns a closure that holds only the parsed
  // result. This lets ParseStylePairs reject a bad pair before ChangeCellsStyle touches any cell.
  static constexpr std::array<std::pair<std::string_view, TFontStyle>, 4> kFontStyles = {
      {{"bold", fsBold}, {"italic", fsItalic}, {"underline", fsUnderline}, {"strike", fsStrikeOut}}};
  for (const auto& [name, fontStyle] : kFontStyles)
    if (key == name) {
      // A named copy for the lambda: clang before 16 cannot capture a structured binding.
      const TFontStyle bit = fontStyle;
      const bool on = Flag(key, value);
      return [bit, on](TcxSSCellStyle&, TFontStyles& styles) { SetFontStyleBit(styles, bit, on); };
    }
  if (key == "font") {
    if (value.empty()) throw EScriptError("empty font name");
    const std::u16string name = ToUtf16(value);
    return [name](TcxSSCellStyle& style, TFontStyles&) { style.Font().SetName(name); };
  }
  if (key == "size") {
    // The range 1..127 fits in int8, so the cast keeps the value.
    const auto size = static_cast<std::int8_t>(Number(key, value, 1, 127));
    return [size](TcxSSCellStyle& style, TFontStyles&) { style.Font().SetSize(size); };
  }
  if (key == "color" || key == "bg") {
    // color and bg share one range of palette indexes, 0 through kAutomaticColor; only the setter
    // each closure calls differs.
    const auto color = static_cast<TcxSSColor>(Number(key, value, 0, kAutomaticColor));
    if (key == "color")
      return [color](TcxSSCellStyle& style, TFontStyles&) { style.Font().SetFontColor(color); };
    return [color](TcxSSCellStyle& style, TFontStyles&) { style.Brush().SetBackgroundColor(color); };
  }
  if (key == "halign") {
    const auto align = static_cast<TcxHorzTextAlign>(Named(key, value, kHorzAligns));
    return [align](TcxSSCellStyle& style, TFontStyles&) { style.SetHorzTextAlign(align); };
  }
  if (key == "valign") {
    const auto align = static_cast<TcxVertTextAlign>(Named(key, value, kVertAligns));
    return [align](TcxSSCellStyle& style, TFontStyles&) { style.SetVertTextAlign(align); };
  }
  if (key == "wrap") {
    const bool on = Flag(key, value);
    return [on](TcxSSCellStyle& style, TFontStyles&) { style.SetWordBreak(on); };
  }
  if (key == "locked") {
    const bool on = Flag(key, value);
    return [on](TcxSSCellStyle& style, TFontStyles&) { style.SetLocked(on); };
  }
  if (key == "format") {
    // Number first accepts anything in 0..0xFFFF, and FormatPosition then narrows it to the
    // indexes a cell can hold, so 30 passes the range but is refused below.
    const auto position = FormatPosition(Number(key, value, 0, 0xFFFF));
    if (!position)
      throw EScriptError("format index " + std::string(value) +
                         " is not one a cell can take (0-22, 37-49, 164, 165)");
    return [position](TcxSSCellStyle& style, TFontStyles&) { style.SetFormat(*position); };
  }
  for (std::size_t edge = 0; edge < kBorderKeys.size(); ++edge) {
    if (key != kBorderKeys[edge]) continue;
    // The value is LINE or LINE:COLOUR. "thin:10" gives a thin line with colour 10; without a
    // colon, substr(0, npos) takes the whole value as the line name.
    const std::size_t colon = value.find(':');
    const auto line = static_cast<TcxSSEdgeLineStyle>(Named(key, value.substr(0, colon), kLineStyles));
    std::optional<TcxSSColor> color;
    if (colon != std::string_view::npos)
      color = static_cast<TcxSSColor>(Number(key, value.substr(colon + 1), 0, kAutomaticColor));
    const auto kind = static_cast<TcxSSEdgeBorder>(edge);
    return [kind, line, color](TcxSSCellStyle& style, TFontStyles&) {
      TcxSSEdgeStyle& edgeStyle = style.Borders().Edges(kind);
      // With a colour, the line and the colour are assigned together; without one, only SetStyle
      // is called with the line.
      if (color)
        edgeStyle.AssignInfo(line, *color);
      else
        edgeStyle.SetStyle(line);
    };
  }
  throw EScriptError("unknown style key '" + std::string(key) +
                     "' (font, size, bold, italic, underline, strike, color, bg, halign, valign, "
                     "wrap, format, locked, border-left, border-top, border-right, border-bottom)");
}

// KEY=VALUE pairs separated by blanks; a value in double quotes may hold blanks.
std::vector<TStyleSetter> ParseStylePairs(std::string_view text) {
  std::vector<TStyleSetter> setters;
  std::size_t i = 0;
  while (true) {
    // Trace for `bold=1 font="Courier New"`: the first pass finds '=' at 4 and takes "1" up to the
    // blank at 6. The second pass starts at 7, sees a quote after '=' and takes Courier New up to
    // the closing quote.
    i = text.find_first_not_of(' ', i);
    if (i == std::string_view::npos) break;
    const std::size_t equals = text.find('=', i);
    const std::size_t blank = text.find(' ', i);
    // A blank before the '=', or no '=' at all, means the word is not a pair. The message quotes
    // the word up to its blank, or the rest of the text when no blank follows.
    if (equals == std::string_view::npos || (blank != std::string_view::npos && blank < equals))
      throw EScriptError("expected KEY=VALUE, found '" +
                         std::string(text.substr(i, blank == std::string_view::npos ? blank : blank - i)) + "'");
    const std::string_view key = text.substr(i, equals - i);
    std::size_t end;
    std::string_view value;
    // Only a quote directly after '=' opens a quoted value. There is no escape inside the quotes,
    // so such a value cannot hold a double quote.
    if (equals + 1 < text.size() && text[equals + 1] == '"') {
      const std::size_t close = text.find('"', equals + 2);
      if (close == std::string_view::npos) throw EScriptError("unterminated quote in the value of " + std::string(key));
      value = text.substr(equals + 2, close - equals - 2);
      end = close + 1;
    } else {
      // std::min turns npos, for a value running to the end of the text, into text.size().
      end = std::min(text.find(' ', equals), text.size());
      value = text.substr(equals + 1, end - equals - 1);
    }
    // The closures keep the order of the pairs, and a bad pair throws here, before any cell is
    // changed.
    setters.push_back(ParseStylePair(key, value));
    i = end;
  }
  // Text that is empty or only blanks gives no pairs and is refused.
  if (setters.empty()) throw EScriptError("missing KEY=VALUE pairs");
  return setters;
}

void ApplyStyle(TScriptContext& context, TScriptArguments& words) {
  const TRect range = words.Range();
  const std::vector<TStyleSetter> setters = ParseStylePairs(ToUtf8(words.Text()));
  // For each cell the setters run in the order written, so a key given twice ends with its last
  // value.
  ChangeCellsStyle(context.Book.ActiveSheet(), range, [&](TcxSSCellStyle& style, TFontStyles& fontStyles) {
    for (const TStyleSetter& setter : setters) setter(style, fontStyles);
  });
}

void PrintStyle(TScriptContext& context, TScriptArguments& words) {
  const TPoint point = words.Ref();
  words.End();
  // The reference's X is passed as the column and its Y as the row.
  const auto cell = context.Book.GetCellObject(point.X, point.Y);
  TcxSSCellStyle& style = cell->Style();
  TcxSSFont& font = style.Font();
  std::string fontName = ToUtf8(font.Name());
  // A name with blanks is put in quotes, the form the pair parser of style needs to keep it as one
  // value.
  if (fontName.find(' ') != std::string::npos) fontName = '"' + fontName + '"';
  auto bit = [&](TFontStyle b) { return (font.Style() & FontStyleBit(b)) ? "1" : "0"; };
  // The keys and value forms are the ones that style accepts: flags as 0/1, alignments by the same
  // array names, colours as palette numbers.
  std::string line = "font=" + fontName + " size=" + std::to_string(font.Size()) +
                     " bold=" + bit(fsBold) + " italic=" + bit(fsItalic) +
                     " underline=" + bit(fsUnderline) + " strike=" + bit(fsStrikeOut) +
                     " color=" + std::to_string(font.FontColor()) +
                     " bg=" + std::to_string(style.Brush().BackgroundColor()) +
                     " halign=" + std::string(kHorzAligns[style.HorzTextAlign()]) +
                     " valign=" + std::string(kVertAligns[style.VertTextAlign()]) +
                     " wrap=" + (style.WordBreak() ? "1" : "0") +
                     " format=" + std::to_string(style.StyleInfo.FormatIndex) +
                     " locked=" + (style.Locked() ? "1" : "0");
  for (std::size_t edge = 0; edge < kBorderKeys.size(); ++edge) {
    const TcxSSEdgeStyleRec& rec = style.Borders().Edges(static_cast<TcxSSEdgeBorder>(edge)).StoredRec();
    // rec.Style indexes kLineStyles, so line styles print under the names the parser accepts. The
    // colour is appended only when it is not kAutomaticColor, which gives the same LINE:COLOUR
    // form.
    line += " " + std::string(kBorderKeys[edge]) + "=" + std::string(kLineStyles[rec.Style]);
    if (rec.Color != kAutomaticColor) line += ":" + std::to_string(rec.Color);
  }
  WriteAnswer(line);
}

} // namespace

void RegisterStyleCommands(TScriptCommandTable& table) {
  table.Add({"style", "RANGE KEY=VALUE...",
             "set style attributes: font, size, bold, italic, underline, strike (0/1), color, bg "
             "(palette index), halign (general|left|center|right|fill|justify), valign "
             "(top|center|bottom|justify), wrap (0/1), format (format index), locked (0/1), "
             "border-left|top|right|bottom (thin, medium, dashed, dotted, thick, double, hair, "
             "none, default ...; optionally :COLOUR)",
             ApplyStyle});
  table.Add({"getstyle", "REF", "print the cell's style as KEY=VALUE pairs", PrintStyle});
}

} // namespace tabulora::cli
