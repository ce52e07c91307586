// Arbitrary bytes as a Workbook stream through the BIFF8 reader into a book
// that takes everything and keeps nothing. Reading must end normally or in the
// engine's ESpreadSheetError; any other exception, crash or hang is a fault.

#include "model/loading_interfaces.h"
#include "platform/exceptions.h"
#include "xls/biff_reader.h"

#include <cstdint>
#include <deque>

namespace {

using namespace tabulora;

// Style sink that keeps nothing and only reads the lent font's name, so a font no longer alive
// during the call is caught by the trap or a sanitizer.
class TStyle : public IcxSpreadSheetCellStyle {
public:
  void AssignStyleRec(const TcxSSCellStyleRec& rec, bool) override {
    // The lent font must be readable during the call.
    if (rec.FontPtr && rec.FontPtr->Name.size() > 0xFFFF) __builtin_trap();
  }
};

// Every cell drops its text and results; each GetStyle hands out a new style, so nothing outlives
// one assignment.
class TCell : public IcxSpreadSheetCell {
public:
  std::unique_ptr<IcxSpreadSheetCellStyle> GetStyle() override { return std::make_unique<TStyle>(); }
  void AssignText(const std::u16string&, bool, bool) override {}
  void SetText(const std::u16string&) override {}
  void SetPlainText(const std::u16string&) override {}
  void SetFormulaResult(const TcxSSCellValue&) override {}
};

class TSheet : public IcxBookSheet {
public:
  void SetHeaderElement(TcxSSHeaderKind, std::int32_t, std::int32_t, std::int32_t, bool, bool) override {}
  void SetDefaultSize(TcxSSHeaderKind, std::int32_t, std::int32_t) override {}
  void MergeCells(const TRect&, bool) override {}
  // The reader's dimensions must fit the BIFF8 grid of 256 columns by 65536 rows; anything else
  // traps.
  void SetDimension(std::int32_t cols, std::int32_t rows) override {
    if (cols < 0 || cols > 255 || rows < 0 || rows > 65535) __builtin_trap();
  }
  void SetProtected(bool) override {}
  void SetViewOptions(const TRect&, bool, bool, bool, bool) override {}
  // A new cell per call, so writes never reach storage.
  std::unique_ptr<IcxSpreadSheetCell> GetCell(std::int32_t, std::int32_t) override {
    return std::make_unique<TCell>();
  }
};

// Book that adds sheets on request and checks the page numbers the reader passes back.
class TBook : public IcxSpreadSheetBook {
public:
  IcxBookSheet* AddSheet(const std::u16string&, bool) override { return &Sheets.emplace_back(); }
  void BeginUpdate() override {}
  void DefineNames(const std::vector<TcxSSDefinedNameInfo>&) override {}
  void SetExternalBooks(std::vector<TcxSSExternalBook>) override {}
  void EndUpdate() override {}
  IcxBookSheet* GetSheet(std::int32_t page) override {
    // Out-of-range pages give null rather than a trap, leaving that case to the reader.
    return page >= 0 && page < PageCount() ? &Sheets[static_cast<std::size_t>(page)] : nullptr;
  }
  std::int32_t PageCount() const override { return static_cast<std::int32_t>(Sheets.size()); }
  void SetProtected(bool) override {}
  void SetDefaultStyle(const TcxSSCellStyleRec&) override {}
  void SetPalette(const TcxPaletteColors&) override {}
  void SetPageVisible(std::int32_t page, bool) override {
    if (page < 0 || page >= PageCount()) __builtin_trap();
  }
  void SetDate1904(bool) override {}
  // A deque keeps each address AddSheet returned valid while later sheets are appended.
  std::deque<TSheet> Sheets;
};

class TConverter : public IcxBiffFormulaConverter {
public:
  std::u16string ConvertFormulas(std::int32_t, std::int32_t, std::span<const std::uint8_t> tokens,
                                 std::span<const std::uint8_t>, TcxBiffFormulaSource,
                                 const TcxBiffFormulaContext&) override {
    // Formula bytes are not decoded: any non-empty token run reads as =1, an empty one as no text.
    return tokens.empty() ? u"" : u"=1";
  }
  bool UnknownFunction() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TBook book;
  TConverter converter;
  TcxExcelFileReader reader(&book, converter, nullptr, TFormatSettings());
  // A stream the reader does not accept ends the input without reading.
  if (!reader.AssignWorkbookStream(std::span<const uint8_t>(AData, ASize))) return 0;
  try {
    reader.OpenStream();
  } catch (const ESpreadSheetError&) {
  }
  return 0;
}
