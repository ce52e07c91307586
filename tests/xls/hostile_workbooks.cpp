/*
 * Builds the crafted inputs for the hostile-file tests. ValidWorkbookStream makes a baseline BIFF
 * stream. HostileContainers wraps that stream with BuildWorkbookContainer and patches header, FAT,
 * mini FAT and directory bytes at the fixed offsets below, pairing each patch with the status the
 * reader must report. HostileWorkbooks instead wraps well-formed containers around crafted
 * records: zero-length, truncated, out-of-range, reversed or oversized. The offsets hold only for
 * the layout the project's writer gives a single sheet-sized stream, so changing the writer or the
 * baseline's size moves them.
 */
#include "hostile_workbooks.h"

#include "biff_workbook_builder.h"

#include "xls/compound_document_format.h"
#include "xls/compound_document_writer.h"

#include <functional>

namespace tabulora::testing {

namespace {

// Where the project's writer puts things for one sheet-sized stream: the FAT
// in sector 0, the directory in sector 1 with the Workbook entry second; a
// small stream has the mini FAT in sector 2 and the mini stream from sector
// 3, a regular stream its sectors from sector 2.
constexpr std::size_t kFAT = 512;
// Sector n begins at byte 512 * (n + 1) after the 512-byte header: sector 0 is at 512, sector 1 at
// 1024 and sector 2 at 1536.
constexpr std::size_t kDirectory = 1024;
constexpr std::size_t kMiniFAT = 1536;
constexpr std::size_t kRootEntry = kDirectory;
// Directory entries are 128 bytes each, so the root is entry 0 at 1024 and Workbook is entry 1 at
// 1152.
constexpr std::size_t kWorkbookEntry = kDirectory + 128;
// Byte offsets inside one 128-byte directory entry: left and right sibling, child, start sector,
// stream size, entry type and name length.
constexpr std::size_t kEntryLeft = 68, kEntryRight = 72, kEntryChild = 76, kEntryStart = 116,
                      kEntrySize = 120, kEntryType = 66, kEntryNameLength = 64;

// Writes little-endian values at absolute offsets with no bounds check, so every offset must leave
// room for the value inside bytes.
void Set32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  WriteUInt32LE(bytes.data() + offset, value);
}
void Set16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
  WriteUInt16LE(bytes.data() + offset, value);
}

// A directory entry of type stream named by one letter, at index 2 or 3 of
// the first directory sector.
void MakeStreamEntry(std::vector<std::uint8_t>& bytes, std::size_t index, char16_t letter) {
  // Index 2 lands at 1024 + 256. The name length of 4 bytes counts the one UTF-16 letter plus a
  // two-byte terminator. Siblings and child are NOSTREAM, which leaves the entry a leaf that the
  // caller must link into the tree itself.
  const std::size_t entry = kDirectory + 128 * index;
  Set16(bytes, entry, letter);
  Set16(bytes, entry + kEntryNameLength, 4);
  bytes[entry + kEntryType] = cOLETypeStream;
  Set32(bytes, entry + kEntryLeft, NOSTREAM);
  Set32(bytes, entry + kEntryRight, NOSTREAM);
  Set32(bytes, entry + kEntryChild, NOSTREAM);
}

std::vector<std::uint8_t> WithContinue(std::uint16_t id, const std::vector<std::uint8_t>& data) {
  // Records hold at most 8224 bytes; the rest follows in CONTINUE records.
  constexpr std::size_t kMaxRecord = 8224;
  TBiffBuilder b;
  // Example: 20000 bytes become a record of 8224, a CONTINUE of 8224 and a CONTINUE of 3552. Empty
  // data gives one empty record and no CONTINUE.
  std::size_t done = std::min(data.size(), kMaxRecord);
  b.Record(id, {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(done)});
  while (done < data.size()) {
    const std::size_t next = std::min(data.size(), done + kMaxRecord);
    b.Record(0x003C, {data.begin() + static_cast<std::ptrdiff_t>(done),
                      data.begin() + static_cast<std::ptrdiff_t>(next)});
    done = next;
  }
  return b.Data;
}

// Takes a by value, so the result is a new vector and neither argument is changed.
std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The end row and end column are one past the last, as the parameter names say; the final 16-bit
// zero completes the record body.
std::vector<std::uint8_t> Dimensions(std::uint32_t firstRow, std::uint32_t rowAfterLast,
                                     std::uint16_t firstCol, std::uint16_t colAfterLast) {
  std::vector<std::uint8_t> data;
  PutU32(data, firstRow);
  PutU32(data, rowAfterLast);
  PutU16(data, firstCol);
  PutU16(data, colAfterLast);
  PutU16(data, 0);
  return data;
}

struct TArea {
  // The bounds are inclusive, rows first and then columns: {0, 0xFFFF, 0, 0xFF} covers the whole
  // sheet.
  std::uint16_t Top, Bottom, Left, Right;
};

// MERGEDCELLS records of at most 1027 areas each, as writers split them.
void AddMergedCells(TBiffBuilder& body, const std::vector<TArea>& areas) {
  // 2500 areas become records of 1027, 1027 and 446. One full record is 2 + 8 * 1027 = 8218 bytes,
  // within the 8224-byte limit.
  for (std::size_t first = 0; first < areas.size(); first += 1027) {
    const std::size_t count = std::min<std::size_t>(1027, areas.size() - first);
    std::vector<std::uint8_t> data;
    PutU16(data, static_cast<std::uint16_t>(count));
    for (std::size_t i = first; i < first + count; ++i)
      for (std::uint16_t v : {areas[i].Top, areas[i].Bottom, areas[i].Left, areas[i].Right}) PutU16(data, v);
    body.Record(0x00E5, data);
  }
}

// Turns a brace list of bytes into a vector, so it can be passed to Concat and FormulaData.
std::vector<std::uint8_t> Tokens(std::initializer_list<std::uint8_t> bytes) { return bytes; }

// A NAME record of a global name whose formula is the tokens.
std::vector<std::uint8_t> NameData(std::string_view name, const std::vector<std::uint8_t>& tokens) {
  std::vector<std::uint8_t> data;
  PutU16(data, 0);  // options
  PutU8(data, 0);   // keyboard shortcut
  PutU8(data, static_cast<std::uint8_t>(name.size()));
  PutU16(data, static_cast<std::uint16_t>(tokens.size()));
  // Eight zero bytes fill the fields between the token length and the name; the name's length is
  // counted in characters and its tokens' length in bytes.
  data.resize(data.size() + 8, 0);
  PutCompressed(data, name);
  data.insert(data.end(), tokens.begin(), tokens.end());
  return data;
}

// References in tokens: a name (1-based), an area, a 3-D area.
std::vector<std::uint8_t> NameToken(std::uint16_t index) {
  // The index is 1-based: NameToken(1) refers to the first NAME record in the globals.
  std::vector<std::uint8_t> t{0x23};
  PutU16(t, index);
  PutU16(t, 0);
  return t;
}
std::vector<std::uint8_t> AreaToken(std::uint16_t top, std::uint16_t bottom, std::uint16_t left,
                                    std::uint16_t right, std::uint8_t code = 0x25) {
  // code defaults to 0x25; a caller can pass another code for the same area layout.
  std::vector<std::uint8_t> t{code};
  for (std::uint16_t v : {top, bottom, left, right}) PutU16(t, v);
  return t;
}
std::vector<std::uint8_t> Area3dToken(std::uint16_t ixti, std::uint16_t top, std::uint16_t bottom,
                                      std::uint16_t left, std::uint16_t right) {
  std::vector<std::uint8_t> t{0x3B};
  // ixti indexes the EXTERNSHEET entries; the case with ixti 40 points past a table of one entry.
  PutU16(t, ixti);
  for (std::uint16_t v : {top, bottom, left, right}) PutU16(t, v);
  return t;
}
const std::vector<std::uint8_t> kSumOfOne = {0x22, 1, 4, 0};  // SUM with one argument
const std::vector<std::uint8_t> kAbs = {0x21, 24, 0};         // ABS, fixed one argument

// A one-sheet workbook of the standard globals plus extra globals records.
std::vector<std::uint8_t> OneSheet(const TBiffBuilder& body, const TBiffBuilder& moreGlobals = {}) {
  // The extra records follow StandardGlobals, and the workbook gets a single sheet named "S".
  TBiffBuilder globals = StandardGlobals();
  globals.Data.insert(globals.Data.end(), moreGlobals.Data.begin(), moreGlobals.Data.end());
  TSheetLayout sheet{"S"};
  sheet.Body = body;
  return BuildWorkbookContainer(BuildWorkbook(globals, {sheet}));
}

TBiffBuilder Values() {
  TBiffBuilder body;
  // NUMBER cells A1:A10 hold 1 to 10 with XF 15; the whole-sheet sums expect their total, 55.
  for (std::uint16_t row = 0; row < 10; ++row) body.Record(0x0203, CellData(row, 0, 15, Double(row + 1)));
  return body;
}

} // namespace

// small picks 150 NUMBER rows against 400. The container cases rely on the small stream staying
// under the 4096-byte mini stream cut-off and the large one reaching regular sectors. B1 is a
// string-table cell, B2 a formula.
std::vector<std::uint8_t> ValidWorkbookStream(bool small) {
  TBiffBuilder globals = StandardGlobals();
  globals.Record(0x00FC, SstOf({"alpha", "beta"}));
  TSheetLayout sheet{"Data"};
  const std::uint16_t rows = small ? 150 : 400;
  for (std::uint16_t row = 0; row < rows; ++row) sheet.Body.Record(0x0203, CellData(row, 0, 15, Double(row)));
  sheet.Body.Record(0x00FD, CellData(0, 1, 15, Rk(1)))
      .Record(0x0006, FormulaData(1, 1, 15, Concat(Tokens({0x1E, 2, 0, 0x1E, 3, 0}), {0x05})));
  return BuildWorkbook(globals, {sheet});
}

std::vector<THostileContainer> HostileContainers() {
  using TDamage = std::function<void(std::vector<std::uint8_t>&)>;
  struct TCase {
    const char* Name;
    bool Small;
    TDamage Damage;
    TcxContainerStatus Expected;
  };
  // Shorthands for the statuses each patch must end in.
  const auto loaded = TcxContainerStatus::csLoaded;
  const auto damaged = TcxContainerStatus::csDamaged;
  const auto noWorkbook = TcxContainerStatus::csNoWorkbookStream;
  // fat(5) is 512 + 20 = 532, the FAT entry that names the sector after sector 5; miniFat(3) is
  // 1536 + 12 = 1548.
  const auto fat = [](std::uint32_t sector) { return kFAT + 4 * sector; };
  // The header fields patched below are those of the compound file format: 30 sector shift, 32
  // mini sector shift, 44 FAT sector count, 56 mini stream cut-off, 60 mini FAT start, 64 mini FAT
  // sector count, 68 DIFAT start, 72 DIFAT sector count, and 76 the first FAT sector listed in the
  // header.
  const auto miniFat = [](std::uint32_t sector) { return kMiniFAT + 4 * sector; };
  // A regular stream takes sectors 2 to 16, a small one (about 3.3 KB) mini
  // sectors 0 to 51 in sectors 3 to 9.
  const std::vector<TCase> cases = {
      {"FAT entry links a sector to itself", false, [&](auto& b) { Set32(b, fat(5), 5); }, damaged},
      {"FAT entries in a two-cycle", false, [&](auto& b) { Set32(b, fat(5), 6); Set32(b, fat(6), 5); }, damaged},
      {"FAT chain runs into the FAT's own sector", false, [&](auto& b) { Set32(b, fat(5), 0); }, damaged},
      {"FAT chain runs into the directory", false, [&](auto& b) { Set32(b, fat(5), 1); }, damaged},
      {"free sector in the middle of a chain", false, [&](auto& b) { Set32(b, fat(5), FREESECT); }, damaged},
      {"sector number just below the special values", false,
       [&](auto& b) { Set32(b, fat(5), cOLEMaxRegularSector - 1); }, damaged},
      {"sector number past the end of the file", false, [&](auto& b) { Set32(b, fat(5), 40000); }, damaged},
      {"stream starts past the end of the file", false,
       [](auto& b) { Set32(b, kWorkbookEntry + kEntryStart, 0x00FFFFFF); }, damaged},
      {"stream starts at sector -1, the header's place", false,
       [](auto& b) { Set32(b, kWorkbookEntry + kEntryStart, FREESECT); }, damaged},
      {"FAT list of the header names the header's place", false, [](auto& b) { Set32(b, 76, FREESECT); }, damaged},
      {"stream size 0xFFFFFFFF", false, [](auto& b) { Set32(b, kWorkbookEntry + kEntrySize, 0xFFFFFFFF); }, damaged},
      {"regular stream cut to exactly 4096 bytes", false,
       [](auto& b) { Set32(b, kWorkbookEntry + kEntrySize, 4096); }, loaded},
      {"regular stream cut to 4095 bytes, below the mini stream cut-off", false,
       [](auto& b) { Set32(b, kWorkbookEntry + kEntrySize, 4095); }, damaged},
      {"small stream grown to exactly 4096 bytes", true,
       [](auto& b) { Set32(b, kWorkbookEntry + kEntrySize, 4096); }, damaged},
      {"small stream grown to 4095 bytes", true, [](auto& b) { Set32(b, kWorkbookEntry + kEntrySize, 4095); },
       damaged},
      {"header claims millions of FAT sectors", false, [](auto& b) { Set32(b, 44, 5000000); }, loaded},
      {"header claims millions of DIFAT sectors from sector 0", false,
       [](auto& b) { Set32(b, 72, 4000000); Set32(b, 68, 0); }, loaded},
      {"header claims millions of mini FAT sectors", true, [](auto& b) { Set32(b, 64, 0xFFFFFFFF); }, loaded},
      {"sector shift of 20", false, [](auto& b) { Set16(b, 30, 20); }, loaded},
      {"sector shift of 12 on 512-byte sectors", false, [](auto& b) { Set16(b, 30, 12); }, damaged},
      {"mini sector shift of 20 and a cut-off of 0", true,
       [](auto& b) { Set16(b, 32, 20); Set32(b, 56, 0); }, loaded},
      {"mini FAT entry links a mini sector to itself", true, [&](auto& b) { Set32(b, miniFat(3), 3); }, damaged},
      {"mini FAT entries in a two-cycle", true,
       [&](auto& b) { Set32(b, miniFat(3), 4); Set32(b, miniFat(4), 3); }, damaged},
      {"free mini sector in the middle of a chain", true, [&](auto& b) { Set32(b, miniFat(3), FREESECT); },
       damaged},
      {"mini sector past the mini stream", true, [&](auto& b) { Set32(b, miniFat(3), 100000); }, damaged},
      {"mini FAT's own chain links to itself", true, [&](auto& b) { Set32(b, fat(2), 2); }, loaded},
      {"mini stream chain in a two-cycle", true, [&](auto& b) { Set32(b, fat(4), 3); }, damaged},
      {"mini stream chain runs into the FAT", true, [&](auto& b) { Set32(b, fat(3), 0); }, damaged},
      {"mini FAT starts past the end of the file", true, [](auto& b) { Set32(b, 60, 0x7FFFFFFF); }, damaged},
      {"root claims a mini stream of 4 GB", true, [](auto& b) { Set32(b, kRootEntry + kEntrySize, 0xFFFFFFFF); },
       loaded},
      {"directory chain in a two-cycle through the mini FAT", true,
       [&](auto& b) { Set32(b, fat(1), 2); Set32(b, fat(2), 1); }, loaded},
      {"directory: the root's child is the root", true, [](auto& b) { Set32(b, kRootEntry + kEntryChild, 0); },
       noWorkbook},
      {"directory: three entries in a loop", true,
       [](auto& b) {
         // Entries 2 and 3 are named A and B in the free slots after Workbook.
         MakeStreamEntry(b, 2, u'A');
         MakeStreamEntry(b, 3, u'B');
         // The root's child becomes entry 2. This leaves Workbook, entry 1, unreachable from the
         // root, hence csNoWorkbookStream.
         Set32(b, kRootEntry + kEntryChild, 2);
         // kDirectory + 256 is entry 2 and kDirectory + 384 is entry 3: 2 points right to 3, 3
         // points left back to 2 and right to the root, so the tree walk meets two loops.
         Set32(b, kDirectory + 256 + kEntryRight, 3);
         Set32(b, kDirectory + 384 + kEntryLeft, 2);
         Set32(b, kDirectory + 384 + kEntryRight, 0);
       },
       noWorkbook},
      {"directory: the Workbook entry's siblings are itself", true,
       [](auto& b) { Set32(b, kWorkbookEntry + kEntryLeft, 1); Set32(b, kWorkbookEntry + kEntryRight, 1); },
       loaded},
      {"directory: a child index in the millions", true,
       [](auto& b) { Set32(b, kRootEntry + kEntryChild, 3000000); }, noWorkbook},
  };
  std::vector<THostileContainer> result;
  for (const TCase& c : cases) {
    // Each case starts from a fresh baseline container, so no patch carries over into the next
    // case.
    std::vector<std::uint8_t> bytes = BuildWorkbookContainer(ValidWorkbookStream(c.Small));
    c.Damage(bytes);
    result.push_back({c.Name, std::move(bytes), c.Expected});
  }
  return result;
}

std::vector<THostileWorkbook> HostileWorkbooks() {
  std::vector<THostileWorkbook> result;
  // add leaves the third member of THostileWorkbook at its default; addAtABound sets it to true.
  auto add = [&result](std::string name, std::vector<std::uint8_t> bytes) {
    result.push_back({std::move(name), std::move(bytes)});
  };
  auto addAtABound = [&result](std::string name, std::vector<std::uint8_t> bytes) {
    result.push_back({std::move(name), std::move(bytes), true});
  };

  {
    TBiffBuilder body = Values();
    // The record header is an id and then a length, both little-endian: 0x1388 is 5000, but only
    // three bytes follow.
    body.Data.insert(body.Data.end(), {0x03, 0x02, 0x88, 0x13, 1, 2, 3});  // NUMBER of 5000 bytes
    add("record length past the end of the stream", OneSheet(body));
  }
  {
    struct TRecordKind {
      const char* Name;
      std::uint16_t Id;
      bool Global;
    };
    // One workbook per kind, 31 in all, each with an empty record body. Global marks whether the
    // record goes after the standard globals or into the sheet.
    const TRecordKind kinds[] = {
        {"NUMBER", 0x0203, false},      {"LABEL", 0x0204, false},     {"LABELSST", 0x00FD, false},
        {"RK", 0x027E, false},          {"MULRK", 0x00BD, false},     {"BLANK", 0x0201, false},
        {"MULBLANK", 0x00BE, false},    {"BOOLERR", 0x0205, false},   {"FORMULA", 0x0006, false},
        {"SHRFMLA", 0x04BC, false},     {"ARRAY", 0x0221, false},     {"ROW", 0x0208, false},
        {"COLINFO", 0x007D, false},     {"DIMENSIONS", 0x0200, false}, {"MERGEDCELLS", 0x00E5, false},
        {"WINDOW2", 0x023E, false},     {"DEFCOLWIDTH", 0x0055, false}, {"STANDARDWIDTH", 0x0099, false},
        {"DEFAULTROWHEIGHT", 0x0225, false}, {"FONT", 0x0031, true},  {"XF", 0x00E0, true},
        {"FORMAT", 0x041E, true},       {"SST", 0x00FC, true},        {"PALETTE", 0x0092, true},
        {"EXTERNSHEET", 0x0017, true},  {"SUPBOOK", 0x01AE, true},    {"EXTERNNAME", 0x0023, true},
        {"NAME", 0x0018, true},         {"DATEMODE", 0x0022, true},   {"PROTECT", 0x0012, true},
        {"BOUNDSHEET", 0x0085, true},
    };
    for (const TRecordKind& kind : kinds) {
      // The sheet keeps its ten values in every case, so the load has cells to read around the
      // empty record.
      TBiffBuilder body = Values(), globals;
      (kind.Global ? globals : body).Record(kind.Id, {});
      add(std::string("zero-length ") + kind.Name, OneSheet(body, globals));
    }
  }
  {
    // A CONTINUE header of length 2 with its two bytes comes before the globals' BOF, so the
    // stream does not open with a BOF.
    std::vector<std::uint8_t> stream{0x3C, 0x00, 0x02, 0x00, 1, 2};
    TSheetLayout sheet{"S"};
    sheet.Body = Values();
    const std::vector<std::uint8_t> workbook = BuildWorkbook(StandardGlobals(), {sheet});
    stream.insert(stream.end(), workbook.begin(), workbook.end());
    add("CONTINUE before the first record", BuildWorkbookContainer(stream));
    TBiffBuilder body;
    // This time the CONTINUE is the sheet body's first record, directly after the sheet's BOF.
    body.Record(0x003C, {1, 2, 3});
    body.Data.insert(body.Data.end(), sheet.Body.Data.begin(), sheet.Body.Data.end());
    add("CONTINUE right after a sheet's BOF", OneSheet(body));
  }
  {
    TBiffBuilder globals;
    std::vector<std::uint8_t> sst = SstOf({"a"});
    // Bytes 4 to 7 of the SST body, its second 32-bit count, claim 0xFFFFFFFF strings while only
    // one follows.
    Set32(sst, 4, 0xFFFFFFFF);
    globals.Record(0x00FC, sst);
    TBiffBuilder body = Values();
    body.Record(0x00FD, CellData(0, 1, 15, Rk(0)));
    add("SST count of 0xFFFFFFFF", OneSheet(body, globals));
  }
  {
    // "narrowWIDE": four 8-bit characters, then a CONTINUE whose option
    // byte switches to UTF-16 for the other six.
    std::vector<std::uint8_t> sst;
    PutU32(sst, 1);
    PutU32(sst, 1);
    // The string claims 10 characters: four 8-bit ones here and six UTF-16 ones in the CONTINUE,
    // whose first byte 0x01 is the new option byte.
    PutU16(sst, 10);
    PutCompressed(sst, "narr");
    std::vector<std::uint8_t> rest{0x01};
    for (char16_t ch : std::u16string(u"owWIDE")) PutU16(rest, ch);
    TBiffBuilder globals;
    globals.Record(0x00FC, sst).Record(0x003C, rest);
    TBiffBuilder body;
    body.Record(0x00FD, CellData(0, 0, 15, Rk(0)));
    add("SST string switching from 8-bit to UTF-16 across CONTINUE", OneSheet(body, globals));
  }
  {
    for (const bool phonetic : {false, true}) {
      std::vector<std::uint8_t> sst;
      PutU32(sst, 1);
      PutU32(sst, 1);
      PutU16(sst, 3);
      // The option byte announces rich-text runs or phonetic data, and the count that follows
      // claims 65535 runs or 50,000,000 bytes, yet only "abc" follows.
      PutU8(sst, phonetic ? 0x04 : 0x08);
      if (phonetic) PutU32(sst, 50000000); else PutU16(sst, 0xFFFF);
      sst.insert(sst.end(), {'a', 'b', 'c'});
      TBiffBuilder globals;
      globals.Record(0x00FC, sst);
      TBiffBuilder body;
      body.Record(0x00FD, CellData(0, 0, 15, Rk(0)));
      add(phonetic ? "phonetic data of 50 million bytes" : "65535 rich-text runs", OneSheet(body, globals));
      std::vector<std::uint8_t> label;
      PutU16(label, 3);
      // Offset 10 skips the two 32-bit counts and the 16-bit length (4 + 4 + 2), so the cell
      // record reuses the option byte, its claim and the characters.
      label.insert(label.end(), sst.begin() + 10, sst.end());
      TBiffBuilder cells;
      cells.Record(0x00D6, CellData(0, 0, 15, label));
      add(phonetic ? "LABEL with phonetic data of 50 million bytes" : "RSTRING with 65535 runs", OneSheet(cells));
    }
  }
  {
    TBiffBuilder body = Values();
    // B1 names XF 0xFFFF.
    body.Record(0x0203, CellData(0, 1, 0xFFFF, Double(1)));
    add("XF index 0xFFFF", OneSheet(body));
    TBiffBuilder globals;
    // The added XF names font 0xFFFF and format 0x1234. body still holds the XF 0xFFFF cell, so
    // this second workbook carries both faults.
    globals.Record(0x00E0, XfData(0xFFFF, 0x1234));
    body.Record(0x0203, CellData(1, 1, 16, Double(2)));
    add("font and format indexes out of range", OneSheet(body, globals));
    TBiffBuilder strings;
    strings.Record(0x00FC, SstOf({"a"}));
    TBiffBuilder cells = Values();
    // The string table holds one string while B1 asks for another index.
    cells.Record(0x00FD, CellData(0, 1, 15, Rk(7)));
    add("string index beyond the table", OneSheet(cells, strings));
  }
  {
    // A BOUNDSHEET offset past the stream, and formulas naming sheets that
    // do not exist.
    std::vector<std::uint8_t> stream;
    {
      TSheetLayout sheet{"S"};
      sheet.Body = Values();
      // C1 uses ixti 40 against a one-entry EXTERNSHEET; C2 sums a 3-D area through entry 0.
      sheet.Body.Record(0x0006, FormulaData(0, 2, 15, Area3dToken(40, 0, 3, 0, 0)))
          .Record(0x0006, FormulaData(1, 2, 15, Concat(Area3dToken(0, 0, 3, 0, 0), kSumOfOne)));
      TBiffBuilder globals = StandardGlobals();
      std::vector<std::uint8_t> externSheet;
      PutU16(externSheet, 1);
      // Entry 0 names book 7 and sheets 9000 to 9000, past the single sheet of this workbook.
      for (std::uint16_t v : {7, 9000, 9000}) PutU16(externSheet, v);
      globals.Record(0x0017, externSheet);
      stream = BuildWorkbook(globals, {sheet});
      // The first BOUNDSHEET follows the globals' BOF (4 + 16 bytes).
      Set32(stream, 20 + 4, 0x7FFFFFF0);
    }
    add("sheet offset and sheet indexes out of range", BuildWorkbookContainer(stream));
  }
  {
    // Cells beyond column IV: two NUMBERs, a LABEL, a FORMULA, a cell of a
    // shared formula and a MULRK that runs over the last column.
    TBiffBuilder body;
    // DIMENSIONS claims columns up to 0xFFFF.
    body.Record(0x0200, Dimensions(0, 5, 0, 0xFFFF));
    // A1 is inside the sheet. Five cells lie beyond column IV: the NUMBERs at columns 256 and
    // 0xFFFF, the LABEL at 0x4000, the FORMULA at 300, and the shared-formula cell at 257.
    body.Record(0x0203, CellData(0, 0, 15, Double(1)))
        .Record(0x0203, CellData(0, 256, 15, Double(2)))
        .Record(0x0203, CellData(1, 0xFFFF, 15, Double(3)))
        .Record(0x0204, CellData(2, 0x4000, 15, Label("far")))
        .Record(0x0006, FormulaData(3, 300, 15, Tokens({0x1E, 1, 0})))
        .Record(0x0006, FormulaData(4, 257, 15, Tokens({0x01, 4, 0, 0, 0})));
    // Row 4 from column 250, 20 values up to column 269: 250 to 255 (six cells up to IV5) stay and
    // 14 go. With the five single cells, 19 are left out, as the test counts.
    std::vector<std::uint8_t> mulrk = Bytes({4, 250});
    for (int i = 0; i < 20; ++i) {
      PutU16(mulrk, 15);
      PutU32(mulrk, 0x3FF00000);  // 1.0
    }
    PutU16(mulrk, 269);
    body.Record(0x00BD, mulrk);
    add("cells beyond column IV", OneSheet(body));
  }
  {
    const TBiffBuilder body = Values();
    TBiffBuilder reversed;
    // Rows 0xFFFFFFF0 to 0xFFFFFFFF and columns 200 down to 3.
    reversed.Record(0x0200, Dimensions(0xFFFFFFF0, 0xFFFFFFFF, 200, 3));
    reversed.Record(0x0208, Bytes({5, 200, 10, 300, 0, 0, 0x0100, 0x0F}));
    reversed.Record(0x007D, Bytes({200, 10, 2000, 15, 0, 0}));
    reversed.Record(0x04BC, Concat(Bytes({9, 2}), Concat({8, 1}, Concat(Bytes({0, 3}), Tokens({0x1E, 5, 0})))));
    // Rows 5 down to 2, columns 7 down to 4, and columns 300 to 400 beyond IV.
    AddMergedCells(reversed, {{5, 2, 0, 3}, {0, 3, 7, 4}, {1, 1, 300, 400}});
    // The values follow the reversed records, so the sheet still has cells to load.
    reversed.Data.insert(reversed.Data.end(), body.Data.begin(), body.Data.end());
    add("first greater than last in DIMENSIONS, ROW, COLINFO, SHRFMLA and MERGEDCELLS", OneSheet(reversed));
  }
  {
    TBiffBuilder body;
    body.Record(0x0200, Dimensions(0, 65536, 0, 256));
    body.Record(0x0203, CellData(0, 0, 15, Double(1)));
    // One area of 65536 * 256 = 16,777,216 cells.
    AddMergedCells(body, {{0, 0xFFFF, 0, 0xFF}});
    add("a merged area covering the whole sheet", OneSheet(body));
  }
  {
    TBiffBuilder body;
    body.Record(0x0200, Dimensions(0, 65536, 0, 256));
    std::vector<TArea> columns;
    // 256 areas of 65536 cells each, which fit in a single MERGEDCELLS record.
    for (std::uint16_t col = 0; col < 256; ++col) columns.push_back({0, 0xFFFF, col, col});
    AddMergedCells(body, columns);
    addAtABound("every column merged whole", OneSheet(body));
  }
  {
    // All of them contain A1: only the first can be kept.
    TBiffBuilder body = Values();
    std::vector<TArea> areas;
    for (std::uint16_t i = 0; i < 10000; ++i)
      areas.push_back({0, static_cast<std::uint16_t>(i / 256), 0, static_cast<std::uint16_t>(i % 256)});
    AddMergedCells(body, areas);
    addAtABound("ten thousand overlapping merged areas", OneSheet(body));
    // None overlaps: every one is kept, in time linear in their number.
    TBiffBuilder disjoint = Values();
    areas.clear();
    // Two areas per row, E:F and H:I, over 50,000 rows make 100,000 one-row areas: 97 records of
    // 1027 and one of 381.
    for (std::uint16_t row = 0; row < 50000; ++row)
      for (std::uint16_t left : {4, 7}) areas.push_back({row, row, left, static_cast<std::uint16_t>(left + 1)});
    AddMergedCells(disjoint, areas);
    addAtABound("a hundred thousand disjoint merged areas", OneSheet(disjoint));
  }
  {
    // Eleven codes are numbered from 164, each with its own XF. Column i holds four values that
    // use it.
    const std::vector<std::string> codes = {
        std::string(8000, '"'),
        std::string(8000, '['),
        std::string(4000, ';') + "0",
        "[Red][Blue][Green][>100]0.00;[<-5]\"x\"0;0;@;@;@;@",
        "\"unterminated;0",
        std::string(8000, '0') + "." + std::string(100, '#'),
        "0E+0E+0E+00;E-;e+",
        "[$-409]dddd\\ mmmm yyyy hh:mm:ss.000 AM/PM;[h]:mm;[mm]:ss;[ss].00",
        "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)" + std::string(3000, '?'),
        std::string(4000, '*') + std::string(4000, '\\'),
        "[" + std::string(7000, '$') + "]0",
    };
    TBiffBuilder globals, body;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      std::vector<std::uint8_t> format;
      PutU16(format, static_cast<std::uint16_t>(164 + i));
      // The length is the code's character count. WithContinue splits any record body longer than
      // 8224 bytes.
      PutU16(format, static_cast<std::uint16_t>(codes[i].size()));
      PutCompressed(format, codes[i]);
      globals.Data = Concat(globals.Data, WithContinue(0x041E, format));
      globals.Record(0x00E0, XfData(0, static_cast<std::uint16_t>(164 + i)));
      for (std::uint16_t row = 0; row < 4; ++row) {
        const double values[] = {1234.5678, -0.001, 45000.75, 0};
        // The cells address the i-th added XF as 16 + i, which assumes StandardGlobals supplies
        // XFs 0 to 15.
        body.Record(0x0203, CellData(row, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(16 + i),
                                     Double(values[row])));
      }
    }
    add("number formats full of quotes, brackets and sections", OneSheet(body, globals));
  }
  {
    TBiffBuilder body = Values();
    std::vector<std::uint8_t> cut = FormulaData(0, 1, 15, Tokens({0x1E, 1, 0}));
    // The token length sits after the cell's 6 bytes, the 8-byte result, 2 bytes of flags and 4
    // more bytes: 6 + 8 + 2 + 4 = 20.
    Set16(cut, 20, 40);  // forty token bytes announced, three there
    body.Record(0x0006, cut);
    add("formula tokens cut short of their length", OneSheet(body));
    const std::vector<std::vector<std::uint8_t>> broken = {
        Tokens({0x1E, 1}),                     // an integer cut in half
        Tokens({0x1F, 0, 0, 0}),               // a number cut
        Tokens({0x17, 200, 0, 'a'}),           // a string shorter than its count
        Tokens({0x25, 1, 0, 2, 0}),            // an area cut
        Tokens({0xFF}), Tokens({0x00}), Tokens({0x18, 0x40}), Tokens({0x3E, 1, 2}),  // unknown codes
        Tokens({0x22, 0, 4, 0}),               // SUM of no arguments on an empty stack
        Tokens({0x1E, 1, 0, 0x22, 127, 4, 0}), // SUM of 127 arguments with one there
        kAbs,                                   // ABS of nothing
        Tokens({0x1E, 1, 0, 0x1E, 2, 0}),      // two values and no operator
        Tokens({0x03}),                         // an operator without operands
        Tokens({0x1E, 1, 0, 0x21, 0xFF, 0x7F}), // a function index far beyond the table
        Tokens({0x1E, 1, 0, 0x19, 0x04, 0xFF, 0xFF}),  // CHOOSE jump table of 65535 entries
        Tokens({0x20, 0, 0, 0, 0, 0, 0, 0}),   // an array constant without its values
        Tokens({0x23, 0xFF, 0xFF, 0, 0}),      // a name index beyond the names
        Tokens({0x39, 0xFF, 0xFF, 1, 0, 0, 0}),  // an external name of no book
    };
    TBiffBuilder cells = Values();
    // Each of the 18 token lists gets its own FORMULA in column B, rows 1 to 18, beside the values
    // in column A.
    for (std::size_t i = 0; i < broken.size(); ++i)
      cells.Record(0x0006, FormulaData(static_cast<std::uint16_t>(i), 1, 15, broken[i]));
    add("truncated, unknown and miscounted formula tokens", OneSheet(cells));
  }
  {
    std::vector<std::uint8_t> functions = Tokens({0x1E, 1, 0});
    std::vector<std::uint8_t> parentheses = functions;
    // Ten thousand ABS calls give 3 + 30,000 = 30,003 token bytes, and ten thousand 0x15 bytes
    // give 10,003; both formulas are too long for one record, so WithContinue spreads them.
    for (int i = 0; i < 10000; ++i) {
      functions.insert(functions.end(), kAbs.begin(), kAbs.end());
      parentheses.push_back(0x15);
    }
    TBiffBuilder body = Values();
    body.Data = Concat(body.Data, WithContinue(0x0006, FormulaData(0, 1, 15, functions)));
    body.Data = Concat(body.Data, WithContinue(0x0006, FormulaData(1, 1, 15, parentheses)));
    addAtABound("formulas nested 10,000 deep", OneSheet(body));
  }
  {
    // Loop refers to itself; Ping and Pong to each other. Cells use them.
    TBiffBuilder globals;
    // Loop is name 1 and points to itself; Ping, name 2, points to 3; Pong, name 3, points to 2
    // before adding an integer and an operator.
    globals.Record(0x0018, NameData("Loop", NameToken(1)))
        .Record(0x0018, NameData("Ping", NameToken(3)))
        .Record(0x0018, NameData("Pong", Concat(NameToken(2), Tokens({0x1E, 1, 0, 0x03}))));
    TBiffBuilder body = Values();
    // B1 uses Loop, B2 uses Ping inside an expression, B3 sums Pong.
    body.Record(0x0006, FormulaData(0, 1, 15, NameToken(1)))
        .Record(0x0006, FormulaData(1, 1, 15, Concat(NameToken(2), Tokens({0x1E, 1, 0, 0x03}))))
        .Record(0x0006, FormulaData(2, 1, 15, Concat(NameToken(3), kSumOfOne)));
    add("names that refer to themselves", OneSheet(body, globals));
  }
  {
    // 1,000 cells sum the whole of the other sheet, and 1,000 the whole of
    // their own (each then meets itself: a cycle).
    TBiffBuilder globals = StandardGlobals();
    std::vector<std::uint8_t> supbook;
    PutU16(supbook, 2);
    PutU16(supbook, 0x0401);
    std::vector<std::uint8_t> externSheet;
    PutU16(externSheet, 1);
    // One EXTERNSHEET entry: book 0, sheets 1 to 1, which is Data, the second sheet passed to
    // BuildWorkbook.
    for (std::uint16_t v : {0, 1, 1}) PutU16(externSheet, v);
    globals.Record(0x01AE, supbook).Record(0x0017, externSheet);
    TSheetLayout sums{"Sums"}, data{"Data"};
    for (std::uint16_t i = 0; i < 1000; ++i) {
      // Column A sums all of Data through the 3-D area and gives 55. Column B sums all of Sums,
      // which includes its own cell and forms a cycle.
      sums.Body.Record(0x0006, FormulaData(i, 0, 15, Concat(Area3dToken(0, 0, 0xFFFF, 0, 0xFF), kSumOfOne)));
      sums.Body.Record(0x0006, FormulaData(i, 1, 15, Concat(AreaToken(0, 0xFFFF, 0, 0xFF), kSumOfOne)));
    }
    data.Body = Values();
    addAtABound("an area over the whole sheet summed in 1,000 cells", BuildWorkbookContainer(BuildWorkbook(globals, {sums, data})));
  }
  return result;
}

} // namespace tabulora::testing
