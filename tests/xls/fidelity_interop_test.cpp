// The hand-made fidelity fixtures, saved by the book, judged by independent
// readers: python3-xlrd reads every formula cell's value and every name with
// its sheet; gnumeric's ssconvert writes the file as .xls again and the book
// reads back the same formulas, sheet spans and other books included.

#include "fidelity_fixtures.h"
#include "peer_oracle.h"

#include "formula/formula_types.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "platform/unicode_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tabulora {
namespace {

using namespace testing;
namespace fs = std::filesystem;

void LoadBytes(TcxCustomSpreadSheetBook& book, const std::vector<std::uint8_t>& bytes) {
  std::istringstream stream(std::string(bytes.begin(), bytes.end()));
  book.LoadFromStream(stream);
}

// The fixture loaded and saved by the book.
fs::path SavedFixture(const TFidelityFixture& fixture, const TTempDirectory& folder) {
  TcxSpreadSheetBook book;
  LoadBytes(book, fixture.File);
  std::string name = fixture.Name;
  for (char& c : name)
    if (c == ' ') c = '_';
  const fs::path file = folder.Path() / (name + ".xls");
  book.SaveToFile(file.string());
  return file;
}

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// How xlrd prints a value: numbers in shortest form, texts, booleans as
// 1/0, errors by their Excel text.
std::string PeerValue(const TcxSSCellValue& value) {
  if (const double* number = std::get_if<double>(&value)) {
    std::ostringstream out;
    out.precision(15);
    out << *number;
    return out.str();
  }
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "1" : "0";
  if (const auto* text = std::get_if<std::u16string>(&value)) return Utf16ToUtf8(*text);
  if (const auto* error = std::get_if<TcxSSCellError>(&value)) {
    static const char* const kTexts[] = {"", "#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                         "#NAME?", "#NUM!", "#N/A"};
    return kTexts[error->Code];
  }
  return {};
}

const char* const kXlrdScript = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
out = open(sys.argv[2], 'w', encoding='utf-8')
for index in range(book.nsheets):
    sheet = book.sheet_by_index(index)
    for row in range(sheet.nrows):
        for col in range(sheet.ncols):
            cell = sheet.cell(row, col)
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                value = '%.15g' % value
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                value = '%d' % value
            elif cell.ctype == xlrd.XL_CELL_ERROR:
                value = xlrd.error_text_from_code[value]
            out.write('%d|%d|%d|%s\n' % (index, col, row, value))
for name in book.name_obj_list:
    out.write('name|%s|%d\n' % (name.name, name.scope))
)";

TEST(FidelityInterop, XlrdReadsTheSavedFixtures) {
  if (!PythonPeerAvailable()) GTEST_SKIP() << "/usr/bin/python3 with xlrd not available";
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  TTempDirectory folder;
  const fs::path script = folder.Path() / "read.py";
  std::ofstream(script) << kXlrdScript;
  for (const TFidelityFixture& fixture : FidelityFixtures()) {
    SCOPED_TRACE(fixture.Name);
    const fs::path file = SavedFixture(fixture, folder);
    const fs::path out = folder.Path() / "xlrd.txt";
    ASSERT_EQ(RunPython(script.string(), {file.string(), out.string()}), 0);
    const std::vector<std::string> lines = Lines(out);
    for (const TFixtureCell& cell : fixture.Cells) {
      const std::string expected = std::to_string(cell.Sheet) + '|' + std::to_string(cell.Col) +
                                   '|' + std::to_string(cell.Row) + '|' + PeerValue(cell.Value);
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
    // Names keep their sheet: xlrd counts sheets from 0, -1 for the book.
    TcxSpreadSheetBook book;
    LoadBytes(book, fixture.File);
    for (const TcxSSDefinedNameInfo& name : book.DefinedNames()) {
      if (name.IsDeleted) continue;
      const std::string expected = "name|" + Utf16ToUtf8(name.Name) + '|' + std::to_string(name.Scope);
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
  }
}

// ssconvert reads the saved file and writes it as .xls of its own making;
// the book reads that back with the same formula texts. Gnumeric reads no
// references to other workbooks ("external references not supported yet"):
// those fixtures are left to xlrd.
TEST(FidelityInterop, GnumericWritesTheFormulasBack) {
  if (std::system("ssconvert --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  TTempDirectory folder;
  for (const TFidelityFixture& fixture : FidelityFixtures()) {
    if (fixture.ReadsOtherBooks) continue;
    SCOPED_TRACE(fixture.Name);
    const fs::path file = SavedFixture(fixture, folder);
    const fs::path back = folder.Path() / "back.xls";
    const std::string command =
        "ssconvert '" + file.string() + "' '" + back.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    TcxSpreadSheetBook book;
    book.LoadFromFile(back.string());
    for (const TFixtureCell& cell : fixture.Cells) {
      SCOPED_TRACE(Utf16ToUtf8(cell.Text));
      ASSERT_LT(cell.Sheet, book.PageCount());
      const auto object = book.Pages(cell.Sheet).GetCellObject(cell.Col, cell.Row);
      EXPECT_EQ(object->DataType(), dtFunction);
      EXPECT_EQ(Utf16ToUtf8(object->Text()), Utf16ToUtf8(cell.Text));
    }
  }
}

} // namespace
} // namespace tabulora
