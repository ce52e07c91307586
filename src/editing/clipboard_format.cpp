#include "editing/clipboard_format.h"

#include "formula/formula_types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace tabulora {

namespace {

constexpr std::size_t kAreaBytes = 16;
constexpr std::size_t kBlockLengthBytes = 4;
// The CR LF that the sheet's Copy appends after the last block.
constexpr std::size_t kTrailerBytes = 2;
// The cells of one sheet of the file format (256 columns by 65536 rows): the
// merged areas of a real sheet never cover more together, and re-creating
// them visits every cell they cover.
constexpr std::int64_t kMaxMergedCells = std::int64_t{256} * 65536;

void AppendU8(TClipboardBytes& AData, std::uint8_t AValue) { AData.push_back(AValue); }

std::uint64_t Fnv1a64(std::span<const std::uint8_t> AData) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const std::uint8_t byte : AData) hash = (hash ^ byte) * 0x100000001B3u;
  return hash;
}

void AppendU64(TClipboardBytes& AData, std::uint64_t AValue) {
  AppendTokenI32(AData, static_cast<std::int32_t>(static_cast<std::uint32_t>(AValue)));
  AppendTokenI32(AData, static_cast<std::int32_t>(static_cast<std::uint32_t>(AValue >> 32)));
}

void AppendString(TClipboardBytes& AData, std::u16string_view AText) {
  AppendTokenI32(AData, static_cast<std::int32_t>(AText.size() * 2));
  for (char16_t c : AText) AppendTokenU16(AData, c);
}

void AppendRect(TClipboardBytes& AData, const TRect& ARect) {
  AppendTokenI32(AData, ARect.Left);
  AppendTokenI32(AData, ARect.Top);
  AppendTokenI32(AData, ARect.Right);
  AppendTokenI32(AData, ARect.Bottom);
}

// Reads fixed-size values from a span; once a read would run past the end,
// it fails for good and every later read gives zero.
class TBoundedReader {
public:
  explicit TBoundedReader(std::span<const std::uint8_t> AData) : FData(AData) {}

  bool Failed() const { return FFailed; }
  std::size_t Remaining() const { return FFailed ? 0 : FData.size() - FPos; }

  std::span<const std::uint8_t> Take(std::size_t ACount) {
    if (FFailed || FData.size() - FPos < ACount) {
      FFailed = true;
      return {};
    }
    const std::span<const std::uint8_t> part = FData.subspan(FPos, ACount);
    FPos += ACount;
    return part;
  }
  std::uint8_t U8() {
    const auto part = Take(1);
    return part.empty() ? 0 : part[0];
  }
  std::uint16_t U16() {
    const auto part = Take(2);
    return part.empty() ? 0 : ReadTokenU16(part.data());
  }
  std::int32_t I32() {
    const auto part = Take(4);
    return part.empty() ? 0 : ReadTokenI32(part.data());
  }
  std::uint32_t U32() { return static_cast<std::uint32_t>(I32()); }
  double F64() {
    const auto part = Take(8);
    return part.empty() ? 0.0 : ReadTokenDouble(part.data());
  }
  // A string of AByteCount bytes; an odd count fails.
  std::u16string Utf16(std::uint32_t AByteCount) {
    if (AByteCount % 2 != 0) FFailed = true;
    const auto part = Take(AByteCount);
    std::u16string text(part.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = ReadTokenU16(part.data() + 2 * i);
    return text;
  }
  void Fail() { FFailed = true; }

private:
  std::span<const std::uint8_t> FData;
  std::size_t FPos = 0;
  bool FFailed = false;
};

// An enumeration byte, failing the reader beyond its last value.
template <class TEnum>
TEnum EnumByte(TBoundedReader& AReader, TEnum ALast) {
  const std::uint8_t value = AReader.U8();
  if (value > ALast) AReader.Fail();
  return static_cast<TEnum>(value);
}

// Whether two of the areas (half-open) share a cell: a sweep down the rows
// that keeps the column spans of the areas it is inside of, so that each new
// area is compared with its two neighbours only.
bool AreasOverlap(const TcxSSRectsArray& AAreas) {
  struct TEvent {
    std::int32_t Row;
    bool IsStart;  // ends come first: an area ending at a row frees it for one starting there
    std::size_t Area;
  };
  std::vector<TEvent> events;
  events.reserve(AAreas.size() * 2);
  for (std::size_t i = 0; i < AAreas.size(); ++i) {
    events.push_back({AAreas[i].Top, true, i});
    events.push_back({AAreas[i].Bottom, false, i});
  }
  std::sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
    return a.Row != b.Row ? a.Row < b.Row : (!a.IsStart && b.IsStart);
  });
  std::map<std::int32_t, std::int32_t> spans;  // Left -> Right of the areas the sweep is inside of
  for (const TEvent& event : events) {
    const TRect& area = AAreas[event.Area];
    if (!event.IsStart) {
      spans.erase(area.Left);
      continue;
    }
    const auto next = spans.lower_bound(area.Left);
    if (next != spans.end() && next->first < area.Right) return true;
    if (next != spans.begin() && std::prev(next)->second > area.Left) return true;
    spans.emplace(area.Left, area.Right);
  }
  return false;
}

std::optional<TcxSSClipboardCell> ReadCell(std::span<const std::uint8_t> ABlock) {
  TBoundedReader r(ABlock);
  TcxSSClipboardCell cell;
  cell.FormatIndex = r.U16();
  cell.HorzAlign = EnumByte(r, haJUSTIFY);
  cell.VertAlign = EnumByte(r, vaJUSTIFY);
  cell.WordBreak = r.U8() != 0;
  cell.ShrinkToFit = r.U8() != 0;
  cell.BrushStyle = EnumByte(r, fsThinThickCrossHatch);
  cell.BrushFgColor = r.U16();
  cell.BrushBkColor = r.U16();
  cell.FontName = r.Utf16(r.U32());
  cell.FontColor = r.U16();
  cell.FontStyle = r.U8();
  cell.FontCharset = r.U8();
  cell.FontSize = static_cast<std::int8_t>(r.U8());
  for (TcxSSEdgeStyleRec& edge : cell.Borders) {
    edge.Style = EnumByte(r, lsNone);
    edge.Color = r.U16();
  }
  cell.CellState = r.U8();
  cell.DataType = EnumByte(r, dtControl);
  if (cell.DataType == dtDateTime) {
    cell.DateTime = r.F64();
    if (!std::isfinite(cell.DateTime)) r.Fail();
  } else if (cell.DataType == dtFunction) {
    const auto tokens = r.Take(r.U16());
    cell.Tokens.assign(tokens.begin(), tokens.end());
  }
  cell.Text = r.Utf16(r.U32());
  // Bytes after the text belong to the block and are passed over.
  if (r.Failed()) return std::nullopt;
  return cell;
}

} // namespace

void AppendClipboardHeader(TClipboardBytes& AData, const TRect& ASource,
                           const TcxSSRectsArray& AMergedAreas) {
  AppendRect(AData, ASource);
  AppendTokenI32(AData, static_cast<std::int32_t>(AMergedAreas.size()));
  for (const TRect& area : AMergedAreas) AppendRect(AData, area);
}

void AppendClipboardCell(TClipboardBytes& AData, const TcxSSClipboardCell& ACell) {
  const std::size_t lengthAt = AData.size();
  AppendTokenI32(AData, 0);  // the byte count, filled in below
  const std::size_t start = AData.size();
  AppendTokenU16(AData, ACell.FormatIndex);
  AppendU8(AData, ACell.HorzAlign);
  AppendU8(AData, ACell.VertAlign);
  AppendU8(AData, ACell.WordBreak ? 1 : 0);
  AppendU8(AData, ACell.ShrinkToFit ? 1 : 0);
  AppendU8(AData, ACell.BrushStyle);
  AppendTokenU16(AData, ACell.BrushFgColor);
  AppendTokenU16(AData, ACell.BrushBkColor);
  AppendString(AData, ACell.FontName);
  AppendTokenU16(AData, ACell.FontColor);
  AppendU8(AData, ACell.FontStyle);
  AppendU8(AData, ACell.FontCharset);
  AppendU8(AData, static_cast<std::uint8_t>(ACell.FontSize));
  for (const TcxSSEdgeStyleRec& edge : ACell.Borders) {
    AppendU8(AData, edge.Style);
    AppendTokenU16(AData, edge.Color);
  }
  AppendU8(AData, ACell.CellState);
  AppendU8(AData, ACell.DataType);
  if (ACell.DataType == dtDateTime) {
    AppendTokenDouble(AData, ACell.DateTime);
  } else if (ACell.DataType == dtFunction) {
    // The count is 16-bit; the engine's formulas never reach the limit.
    const std::size_t size = std::min(ACell.Tokens.size(), kMaxTokenBytes);
    AppendTokenU16(AData, static_cast<std::uint16_t>(size));
    AData.insert(AData.end(), ACell.Tokens.begin(), ACell.Tokens.begin() + size);
  }
  AppendString(AData, ACell.Text);
  TClipboardBytes length;
  AppendTokenI32(length, static_cast<std::int32_t>(AData.size() - start));
  std::memcpy(AData.data() + lengthAt, length.data(), length.size());
}

std::optional<TcxSSClipboardCells> ReadClipboardCells(std::span<const std::uint8_t> AData) {
  TBoundedReader r(AData);
  TcxSSClipboardCells result;
  result.Source.Left = r.I32();
  result.Source.Top = r.I32();
  result.Source.Right = r.I32();
  result.Source.Bottom = r.I32();
  const std::uint32_t areaCount = r.U32();
  if (r.Failed() || result.Source.Left < 0 || result.Source.Top < 0 ||
      result.Source.Right < result.Source.Left ||
      result.Source.Bottom < result.Source.Top || areaCount > r.Remaining() / kAreaBytes)
    return std::nullopt;

  std::int64_t mergedCells = 0;
  result.MergedAreas.reserve(areaCount);
  for (std::uint32_t i = 0; i < areaCount; ++i) {
    TRect area;
    area.Left = r.I32();
    area.Top = r.I32();
    area.Right = r.I32();
    area.Bottom = r.I32();
    if (area.Right <= area.Left || area.Bottom <= area.Top) return std::nullopt;
    mergedCells += (std::int64_t{area.Right} - area.Left) * (std::int64_t{area.Bottom} - area.Top);
    if (mergedCells > kMaxMergedCells) return std::nullopt;
    result.MergedAreas.push_back(area);
  }
  // The merged areas of a sheet never overlap; overlapping ones would be
  // merged into their common bounding rectangle.
  if (AreasOverlap(result.MergedAreas)) return std::nullopt;

  // Every cell has at least its byte count: a rectangle with more cells than
  // that allows cannot be complete, whatever its blocks hold.
  const std::uint64_t columns = std::uint64_t(std::int64_t{result.Source.Right} - result.Source.Left) + 1;
  const std::uint64_t rows = std::uint64_t(std::int64_t{result.Source.Bottom} - result.Source.Top) + 1;
  const std::uint64_t room = r.Remaining() / kBlockLengthBytes;
  if (columns > room || rows > room / columns) return std::nullopt;

  result.Cells.reserve(columns * rows);
  for (std::uint64_t i = 0; i < columns * rows; ++i) {
    const std::uint32_t length = r.U32();
    const std::span<const std::uint8_t> block = r.Take(length);
    if (r.Failed()) return std::nullopt;
    if (length == 0) {
      result.Cells.emplace_back();
      continue;
    }
    std::optional<TcxSSClipboardCell> cell = ReadCell(block);
    if (!cell) return std::nullopt;
    result.Cells.push_back(std::move(cell));
  }
  if (r.Remaining() < kTrailerBytes) return std::nullopt;
  return result;
}

TClipboardBytes LiteralTextsData(std::span<const std::uint8_t> AOwnFormat,
                                 std::span<const std::uint32_t> ACellIndexes) {
  TClipboardBytes data;
  AppendTokenI32(data, static_cast<std::int32_t>(AOwnFormat.size()));
  AppendU64(data, Fnv1a64(AOwnFormat));
  AppendTokenI32(data, static_cast<std::int32_t>(ACellIndexes.size()));
  for (const std::uint32_t index : ACellIndexes) AppendTokenI32(data, static_cast<std::int32_t>(index));
  return data;
}

std::optional<std::vector<std::uint32_t>> ReadLiteralTexts(std::span<const std::uint8_t> AData,
                                                          std::span<const std::uint8_t> AOwnFormat,
                                                          std::size_t ACellCount) {
  TBoundedReader r(AData);
  const std::uint32_t ownSize = r.U32();
  const std::uint64_t hashLow = r.U32();
  const std::uint64_t hash = hashLow | (std::uint64_t{r.U32()} << 32);
  const std::uint32_t count = r.U32();
  if (r.Failed() || ownSize > AOwnFormat.size() || Fnv1a64(AOwnFormat.first(ownSize)) != hash ||
      count > r.Remaining() / 4)
    return std::nullopt;
  std::vector<std::uint32_t> indexes(count);
  for (std::size_t i = 0; i < count; ++i) {
    indexes[i] = r.U32();
    if (indexes[i] >= ACellCount || (i > 0 && indexes[i] <= indexes[i - 1])) return std::nullopt;
  }
  return indexes;
}

} // namespace tabulora
