// The book's load and save flows: workbooks written by an independent writer
// (python3-xlwt) are loaded into a real book; saved books are read back by
// the book itself, by xlrd and by ssconvert; failing loads and saves leave
// the book or the old file as they promise.

#include "biff_workbook_builder.h"
#include "book_snapshot.h"
#include "compound_file_builder.h"
#include "peer_oracle.h"

#include "formula/formula_types.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/text_measurer.h"
#include "platform/unicode_text.h"
#include "styles/cell_style.h"
#include "styles/style_types.h"
#include "xls/column_width_units.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tabulora {
namespace {

using namespace testing;

// The script builds three sheets, the second hidden and holding 42 in A1, and fills Values with
// one cell of each kind, formulas, a styled cell, a merge, a wide and a hidden column, a hidden
// row and a 600-unit row; argv[1] is the output path and argv[2] picks the 1904 calendar.
constexpr const char* kXlwtScript = R"PY(
import datetime, struct, sys, xlwt

class Book(xlwt.Workbook):
    # xlwt writes no defined names: two NAME records follow its link records.
    def _Workbook__all_links_rec(self):
        data = xlwt.Workbook._Workbook__all_links_rec(self)
        def name(text, tokens):
            body = struct.pack('<HBBHHHBBBB', 0, 0, len(text), len(tokens), 0, 0, 0, 0, 0, 0)
            body += b'\x00' + text.encode('latin-1') + tokens
            return struct.pack('<HH', 0x18, len(body)) + body
        data += name('Plain2D', struct.pack('<BHHHH', 0x25, 0, 9, 0, 1))
        return data

path = sys.argv[1]
book = Book()
book.dates_1904 = sys.argv[2] == '1904'
values = book.add_sheet('Values')
hidden = book.add_sheet('Hidden')
hidden.visibility = 1
hidden.write(0, 0, 42)
book.add_sheet('Shown').write(0, 0, 'last')
values.write(0, 0, 1.5)
values.write(0, 1, '00123')
values.write(0, 2, True)
values.row(0).set_cell_error(3, '#DIV/0!')
values.write(0, 4, datetime.date(2013, 2, 1), xlwt.easyxf(num_format_str='yyyy-mm-dd'))
values.write(1, 0, xlwt.Formula('A1*2'))
values.write(1, 1, xlwt.Formula('A1+Hidden!A1'))
values.write(2, 0, 'styled', xlwt.easyxf(
    'font: bold on, italic on, name Arial, height 280; align: horiz center'))
values.write_merge(4, 5, 0, 2, 'merged')
values.col(1).width = 5000
values.col(5).hidden = True
values.row(6).hidden = True
values.row(7).height_mismatch = True
values.row(7).height = 600
values.write(7, 0, 'tall')
book.save(path)
)PY";

// Writes the script into the temporary folder and runs it; the date mode is part of the file name
// so both variants can share one folder, and a non-zero exit gives nullopt.
std::optional<std::filesystem::path> WriteWithXlwt(const TTempDirectory& temp,
                                                   const std::string& dateMode = "1900") {
  const auto script = temp.Path() / "write.py";
  std::ofstream(script) << kXlwtScript;
  const auto file = temp.Path() / ("xlwt-" + dateMode + ".xls");
  if (RunPython(script.string(), {file.string(), dateMode}) != 0) return std::nullopt;
  return file;
}

std::u16string EditText(TcxSSBookSheet& sheet, int col, int row) {
  return sheet.GetCellObject(col, row)->Text();
}

TcxSSCellValue Value(TcxSSBookSheet& sheet, int col, int row) {
  return sheet.GetCellObject(col, row)->CellValue();
}

TEST(BookIo, LoadsAWorkbookOfAnIndependentWriter) {
  if (!PythonPeerAvailable(true)) GTEST_SKIP() << "/usr/bin/python3 with xlwt not available";
  TTempDirectory temp;
  const auto file = WriteWithXlwt(temp);
  ASSERT_TRUE(file) << "xlwt could not write the workbook";

  TcxSpreadSheetBook book;
  // J10 gets text before the load and is checked for emptiness after it, since the file holds
  // nothing there.
  book.GetCellObject(9, 9)->SetText(u"old content");
  std::vector<int> progress;
  // Each progress report is recorded, so the test can check below that reports exist, never
  // decrease and stay within 0 to 100.
  book.OnProgress = [&](TcxCustomSpreadSheetBook&, int percent) { progress.push_back(percent); };
  int calculations = 0;
  book.OnAfterCalculation = [&](TcxCustomSpreadSheetBook&) { ++calculations; };
  book.LoadFromFile(file->string());
  EXPECT_EQ(calculations, 1) << "loading recalculates the formulas once";

  ASSERT_EQ(book.PageCount(), 3);
  EXPECT_EQ(book.Pages(0).Caption(), u"Values");
  EXPECT_EQ(book.Pages(1).Caption(), u"Hidden");
  // Page 1 is the sheet xlwt hid; page 2, "Shown", stays visible.
  EXPECT_FALSE(book.PageVisible(1));
  EXPECT_TRUE(book.PageVisible(2));
  EXPECT_EQ(book.ActivePage(), 0);
  // After a load the book is unmodified and none of its loading states is left on, while automatic
  // recalculation stays enabled.
  EXPECT_FALSE(book.DocumentModified());
  EXPECT_FALSE(book.IsDataLoading());
  EXPECT_FALSE(book.IsLoaded());
  EXPECT_FALSE(book.FormulasCache().IsLoading());
  EXPECT_TRUE(book.AutoRecalc());

  TcxSSBookSheet& values = book.Pages(0);
  EXPECT_TRUE(values.DataStorage().IsEmptyCell(9, 9)) << "the old content stays";
  struct TCase {
    int Col, Row;
    std::u16string Text;
  } cases[] = {{0, 0, u"1.5"}, {1, 0, u"00123"}, {2, 0, u"TRUE"}, {3, 0, u"#DIV/0!"},
               {0, 1, u"=A1*2"}, {1, 1, u"=A1+Hidden!A1"}, {0, 2, u"styled"},
               {0, 4, u"merged"}, {0, 7, u"tall"}};
  // Texts compare as UTF-8 so that a failure prints readable strings.
  for (const auto& c : cases)
    EXPECT_EQ(Utf16ToUtf8(EditText(values, c.Col, c.Row)), Utf16ToUtf8(c.Text))
        << "cell " << c.Col << "," << c.Row;

  // Formulas are recalculated once loaded; the literal string is no number.
  EXPECT_EQ(Value(values, 0, 1), TcxSSCellValue(3.0));
  // A1 of Values is 1.5 and A1 of Hidden is 42, so =A1+Hidden!A1 gives 43.5, and =A1*2 gives 3.
  EXPECT_EQ(Value(values, 1, 1), TcxSSCellValue(43.5));
  // The date cell holds 41306, the 1900-based serial of 2013-02-01, as its value.
  EXPECT_EQ(Value(values, 4, 0), TcxSSCellValue(41306.0));
  TcxSSCellRec rec;
  values.DataStorage().GetCellRec(1, 0, rec);
  // "00123" loads as literal text, so its leading zeros are kept rather than read as 123.
  EXPECT_TRUE(rec.LiteralText);

  values.DataStorage().GetCellRec(0, 2, rec);
  ASSERT_NE(rec.StylePtr->FontPtr, nullptr);
  EXPECT_EQ(rec.StylePtr->FontPtr->Name, u"Arial");
  // xlwt's font height 280 is in twentieths of a point, giving size 14.
  EXPECT_EQ(rec.StylePtr->FontPtr->Size, 14);
  EXPECT_EQ(rec.StylePtr->FontPtr->Style, FontStyleBit(fsBold) | FontStyleBit(fsItalic));
  EXPECT_EQ(rec.StylePtr->HorzAlign, haCENTER);

  const TcxSSRectsArray merged = values.DataStorage().MergedCells().Rects();
  ASSERT_EQ(merged.size(), 1u);
  // write_merge(4, 5, 0, 2) covers rows 4 to 5 and columns 0 to 2, which as left, top, right,
  // bottom is {0, 4, 2, 5}.
  EXPECT_EQ(merged[0], (TRect{0, 4, 2, 5}));
  // Widths and heights from the file keep their file units in OriginalSize; the tall row's pixel
  // size must still exceed the default.
  EXPECT_EQ(values.Cols().Element(1).OriginalSize, 5000);
  EXPECT_FALSE(values.Cols().IsElementVisible(5));
  EXPECT_FALSE(values.Rows().IsElementVisible(6));
  EXPECT_TRUE(values.Rows().IsElementVisible(7));
  EXPECT_EQ(values.Rows().Element(7).OriginalSize, 600);
  EXPECT_GT(values.Rows().Element(7).Size, values.Rows().DefaultSize());

  // The NAME record the script appends is the book's only defined name.
  const auto names = book.DefinedNames();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].Name, u"Plain2D");
  EXPECT_EQ(names[0].Area, (TRect{0, 0, 1, 9}));

  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(progress.front(), 0);
  EXPECT_LE(progress.back(), 100);
}

// xlwt writes the date counted from 1904; the book converts it to its 1900 count, and a save
// writes a 1900 workbook in which xlrd finds the same 41306 marked as a date.
TEST(BookIo, DatesOfA1904WorkbookKeepTheirCalendarDays) {
  if (!PythonPeerAvailable(true)) GTEST_SKIP() << "/usr/bin/python3 with xlwt not available";
  TTempDirectory temp;
  const auto file = WriteWithXlwt(temp, "1904");
  ASSERT_TRUE(file) << "xlwt could not write the workbook";
  TcxSpreadSheetBook book;
  book.LoadFromFile(file->string());
  // 2013-02-01 as the book counts days (from 1900).
  EXPECT_EQ(Value(book.Pages(0), 4, 0), TcxSSCellValue(41306.0));

  const auto saved = temp.Path() / "saved.xls";
  book.SaveToFile(saved.string());
  const auto oracle = LoadOracle(saved);
  ASSERT_TRUE(oracle) << "xlrd could not read the saved book";
  EXPECT_EQ(oracle->DateMode, 0);
  auto it = std::find_if(oracle->Cells.begin(), oracle->Cells.end(), [](const TOracleCell& c) {
    return c.Sheet == 0 && c.Col == 4 && c.Row == 0;
  });
  ASSERT_NE(it, oracle->Cells.end());
  EXPECT_EQ(it->Type, "date");
  EXPECT_EQ(std::stod(it->Value), 41306.0);
}

// A workbook stream with one sheet whose body is the records given.
std::vector<std::uint8_t> WorkbookFile(TBiffBuilder body) {
  // Builds one sheet named "Data" after the standard globals and wraps the stream as "Workbook" in
  // a compound file, the form LoadFromStream reads.
  TSheetLayout sheet("Data");
  sheet.Body = std::move(body);
  const auto stream = BuildWorkbook(StandardGlobals(), {sheet});
  return BuildCompoundFile({{u"Workbook", stream}}).Bytes;
}

// After the cell header comes the BIFF8 FORMULA layout: an 8-byte cached result, 16-bit options, a
// 32-bit field, then the token count and tokens; the cached result is 0, so any other value after
// loading comes from recalculation.
std::vector<std::uint8_t> FormulaRecord(std::uint16_t row, std::uint16_t col,
                                        const std::vector<std::uint8_t>& tokens) {
  std::vector<std::uint8_t> data = CellData(row, col, 15);
  PutDouble(data, 0);
  PutU16(data, 0);
  PutU32(data, 0);
  PutU16(data, static_cast<std::uint16_t>(tokens.size()));
  data.insert(data.end(), tokens.begin(), tokens.end());
  return data;
}

// A NUMBER record: the cell header followed by the 8-byte value.
std::vector<std::uint8_t> NumberRecord(std::uint16_t row, std::uint16_t col, double value) {
  std::vector<std::uint8_t> data = CellData(row, col, 15);
  PutDouble(data, value);
  return data;
}

void LoadBytes(TcxCustomSpreadSheetBook& book, const std::vector<std::uint8_t>& bytes) {
  std::istringstream stream(std::string(bytes.begin(), bytes.end()));
  book.LoadFromStream(stream);
}

TEST(BookIo, FailedLoadsEndAsTheyPromise) {
  // Every load failure message starts with this text, whatever the case.
  const std::u16string invalidStream = ResString(TResString::sInvalidStreamFormat);
  // An encrypted workbook: the reader stops at FILEPASS, after the sheets were added.
  TSheetLayout encryptedSheet("Data");
  encryptedSheet.Body.Record(0x0203, NumberRecord(0, 0, 7));
  TBiffBuilder encryptedGlobals = StandardGlobals();
  encryptedGlobals.Record(0x002F, {0, 0});
  const auto damaged =
      BuildCompoundFile({{u"Workbook", BuildWorkbook(encryptedGlobals, {encryptedSheet})}}).Bytes;
  // The message says what was wrong (and where, for a record).
  const std::u16string encrypted =
      u"Invalid stream format: " + ResString(TResString::sStreamEncrypted) + u" (record 0x002F at offset ";
  struct TCase {
    const char* What;
    std::vector<std::uint8_t> Bytes;
    bool KeepsOldBook;  // refused before anything was cleared
    std::u16string Message;  // the message starts with it
  } cases[] = {
      {"not a compound document", std::vector<std::uint8_t>(600, 0x41), true,
       FormatResString(TResString::sStreamRefused, {ResString(TResString::sStreamNotCompoundFile)})},
      {"no workbook stream", BuildCompoundFile({{u"Other", std::vector<std::uint8_t>(100, 1)}}).Bytes,
       true, FormatResString(TResString::sStreamRefused, {ResString(TResString::sStreamNoWorkbook)})},
      {"empty workbook stream", BuildCompoundFile({{u"Workbook", {}}}).Bytes, true,
       FormatResString(TResString::sStreamRefused, {ResString(TResString::sStreamEmpty)})},
      {"encrypted records", damaged, false, encrypted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TcxSpreadSheetBook book;
    // Each case starts from a book of two pages with "kept" in B2 of the first, so a refusal that
    // comes before clearing is visible.
    book.AddSheetPage(u"Second");
    book.GetCellObject(1, 1)->SetText(u"kept");
    try {
      LoadBytes(book, c.Bytes);
      ADD_FAILURE() << "the load did not fail";
    } catch (const EdxException& e) {
      EXPECT_EQ(Utf16ToUtf8(e.Message().substr(0, c.Message.size())), Utf16ToUtf8(c.Message));
      EXPECT_EQ(e.Message().substr(0, invalidStream.size()), invalidStream);
      // The exception type tells the two outcomes apart: it is an ESpreadSheetError exactly when
      // the old book is kept.
      EXPECT_EQ(dynamic_cast<const ESpreadSheetError*>(&e) != nullptr, c.KeepsOldBook);
    }
    if (c.KeepsOldBook) {
      ASSERT_EQ(book.PageCount(), 2);
      EXPECT_EQ(EditText(book.Pages(0), 1, 1), u"kept");
    } else {
      ASSERT_EQ(book.PageCount(), 1);
      EXPECT_EQ(book.Pages(0).Caption(), u"Sheet1");
      EXPECT_EQ(book.Pages(0).DataStorage().MaxColumn(), 0) << "the sheet is empty";
    }
    // Whatever failed, no loading state is left on and automatic recalculation is back.
    EXPECT_FALSE(book.IsDataLoading());
    EXPECT_FALSE(book.FormulasCache().IsLoading());
    EXPECT_TRUE(book.AutoRecalc());
  }
}

TEST(BookIo, MissingFileIsNamedInTheMessage) {
  TcxSpreadSheetBook book;
  const std::string path = "/nonexistent/dir/book.xls";
  try {
    book.LoadFromFile(path);
    ADD_FAILURE() << "no error";
  } catch (const ESpreadSheetError& e) {
    // The message names the path that could not be opened.
    EXPECT_EQ(Utf16ToUtf8(e.Message()), "Invalid file " + path + " name");
  }
}

TEST(BookIo, UnknownFunctionIsReportedAfterTheBookIsFilled) {
  TBiffBuilder body;
  // A2 calls a function the reader does not know and A3 adds 2 to A1; the load still fills the
  // sheet and throws only at the end.
  body.Record(0x0203, NumberRecord(0, 0, 5))
      .Record(0x0006, FormulaRecord(1, 0, {0x41, 0xF0, 0x03}))  // function index 1008: none
      .Record(0x0006, FormulaRecord(2, 0, {0x24, 0, 0, 0, 0xC0, 0x1E, 2, 0, 0x03}));  // A1+2
  TcxSpreadSheetBook book;
  // The book starts with two pages; the file's single page "Data" must replace both.
  book.AddSheetPage();
  try {
    LoadBytes(book, WorkbookFile(body));
    ADD_FAILURE() << "no error";
  } catch (const ESpreadSheetError& e) {
    EXPECT_EQ(e.Message(), ResString(TResString::sStreamHasUnknownFunction));
  }
  ASSERT_EQ(book.PageCount(), 1);
  EXPECT_EQ(book.Pages(0).Caption(), u"Data");
  EXPECT_EQ(book.ActivePage(), 0);
  EXPECT_EQ(EditText(book.Pages(0), 0, 0), u"5");
  // A1 is 5, so A3 =A1+2 calculates to 7, which shows that recalculation ran before the error was
  // thrown.
  EXPECT_EQ(Value(book.Pages(0), 0, 2), TcxSSCellValue(7.0)) << "formulas were calculated";
}

TEST(BookIo, FunctionsCalledByNameSurviveASave) {
  TcxSpreadSheetBook book;
  book.AddSheetPage();
  book.AddSheetPage();
  // These formulas call functions by name, one of them with the _xlfn. prefix and one referring to
  // another sheet; each must read back with the same text.
  const std::u16string formulas[] = {u"=ISODD(5)", u"=_xlfn.IFERROR(A1,0)+1", u"=1+ISODD(Sheet2!B1)"};
  for (int i = 0; i < 3; ++i) book.Pages(0).GetCellObject(1, i)->SetText(formulas[i]);
  book.Pages(1).GetCellObject(0, 0)->SetText(u"=ISODD(3)");

  std::stringstream file;
  book.SaveToStream(file);
  TcxSpreadSheetBook loaded;
  loaded.LoadFromStream(file);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(EditText(loaded.Pages(0), 1, i), formulas[i]);
  EXPECT_EQ(EditText(loaded.Pages(1), 0, 0), u"=ISODD(3)");
  EXPECT_EQ(Value(loaded.Pages(0), 1, 0), TcxSSCellValue(TcxSSCellError{ecName}))
      << "a function the engine cannot evaluate gives #NAME!";
}

// A book holding every kind of value the save flow has to recognise.
void FillKinds(TcxCustomSpreadSheetBook& book) {
  // Column A is typed and parsed into numbers, booleans, errors and text; column B keeps text that
  // would otherwise parse; column C holds formulas of each result kind.
  TcxSSBookSheet& sheet = book.Pages(0);
  const std::u16string typed[] = {u"1.5", u"TRUE", u"FALSE", u"#DIV/0!", u"#N/A!", u"plain",
                                  u"-2000.5"};
  for (int i = 0; i < 7; ++i) sheet.GetCellObject(0, i)->SetText(typed[i]);
  sheet.GetCellObject(1, 0)->SetPlainText(u"00123");
  sheet.GetCellObject(1, 1)->SetPlainText(u"TRUE");
  auto textFormat = sheet.GetCellObject(1, 2);
  textFormat->Style().SetFormat(35);  // the text format, 49
  // The cell's format makes the typed "42" stay text, which the readers then report as text.
  textFormat->SetText(u"42");
  // C1 is 1.5*2 = 3; A6 is "plain", so C2 gives "plain!"; C3 is #DIV/0! and C4 is TRUE.
  sheet.GetCellObject(2, 0)->SetText(u"=A1*2");
  sheet.GetCellObject(2, 1)->SetText(u"=A6&\"!\"");
  sheet.GetCellObject(2, 2)->SetText(u"=1/0");
  sheet.GetCellObject(2, 3)->SetText(u"=A1>1");
}

TEST(BookIo, SavedValuesKeepTheirKindsForIndependentReaders) {
  if (!PythonPeerAvailable()) GTEST_SKIP() << "/usr/bin/python3 with xlrd not available";
  TTempDirectory temp;
  TcxSpreadSheetBook book;
  FillKinds(book);
  book.AddSheetPage(u"Hidden one");
  // Page 1 is hidden, so xlrd must see visibility 1 for it.
  book.SetPageVisible(1, false);
  // The merge {4, 4, 5, 6} is E5:F7; column D and row 10 are hidden next.
  book.Pages(0).DataStorage().MergedCells().ApplyMerge({4, 4, 5, 6}, true);
  book.Pages(0).Cols().SetElementVisible(3, false);
  book.Pages(0).Rows().SetElementVisible(9, false);
  const auto file = temp.Path() / "kinds.xls";
  book.SaveToFile(file.string());
  // Saving to a file clears the modified flag.
  EXPECT_FALSE(book.DocumentModified());

  const auto oracle = LoadOracle(file);
  ASSERT_TRUE(oracle) << "xlrd could not read the saved book";
  ASSERT_EQ(oracle->SheetNames.size(), 2u);
  EXPECT_EQ(oracle->SheetNames[1], u"Hidden one");
  EXPECT_EQ(oracle->SheetVisibility[1], 1);
  struct TExpected {
    int Col, Row;
    std::string Type, Value;
  } expected[] = {
      {0, 0, "number", "1.5"}, {0, 1, "bool", "1"}, {0, 2, "bool", "0"},
      {0, 3, "error", "7"},    {0, 4, "error", "42"}, {0, 5, "text", "plain"},
      {0, 6, "number", "-2000.5"}, {1, 0, "text", "00123"}, {1, 1, "text", "TRUE"},
      {1, 2, "text", "42"},    {2, 0, "number", "3.0"}, {2, 1, "text", "plain!"},
      {2, 2, "error", "7"},    {2, 3, "bool", "1"},
  };
  // xlrd reports errors by their BIFF codes, 7 for #DIV/0! and 42 for #N/A, and booleans as 1 or
  // 0.
  for (const auto& e : expected) {
    SCOPED_TRACE("cell " + std::to_string(e.Col) + "," + std::to_string(e.Row));
    auto it = std::find_if(oracle->Cells.begin(), oracle->Cells.end(), [&](const TOracleCell& c) {
      return c.Sheet == 0 && c.Col == e.Col && c.Row == e.Row;
    });
    ASSERT_NE(it, oracle->Cells.end());
    EXPECT_EQ(it->Type, e.Type);
    std::string value = it->Value;
    // Numbers are normalised through std::stod and std::to_string, so "3.0" and "3" both compare
    // as "3.000000".
    if (e.Type == "number") value = std::to_string(std::stod(value));
    EXPECT_EQ(value, e.Type == "number" ? std::to_string(std::stod(e.Value)) : e.Value);
  }
  EXPECT_NE(std::find(oracle->Merged.begin(), oracle->Merged.end(),
                      std::make_pair(0, TRect{4, 4, 5, 6})),
            oracle->Merged.end());
  using THidden = std::pair<int, std::pair<TcxSSHeaderKind, int>>;
  // Hidden entries pair the sheet index with the header kind and the element index.
  EXPECT_NE(std::find(oracle->Hidden.begin(), oracle->Hidden.end(), THidden{0, {hkColumns, 3}}),
            oracle->Hidden.end());
  EXPECT_NE(std::find(oracle->Hidden.begin(), oracle->Hidden.end(), THidden{0, {hkRows, 9}}),
            oracle->Hidden.end());

  // The book reads its own file back into the same content (rows take the
  // height their font needs when a file loads, so sizes are left out).
  TcxSpreadSheetBook again;
  again.LoadFromFile(file.string());
  // The false argument leaves sizes out of both snapshots.
  EXPECT_EQ(SnapshotDifferences(BookSnapshot(book, false), BookSnapshot(again, false)),
            std::vector<std::string>{});
  EXPECT_FALSE(again.Pages(0).Cols().IsElementVisible(3));
  // The hidden column's width survives to within one pixel.
  EXPECT_NEAR(again.Pages(0).Cols().Element(3).Size, book.Pages(0).Cols().Element(3).Size, 1);
}

TEST(BookIo, GnumericReadsTheSavedBook) {
  if (access("/usr/bin/ssconvert", X_OK) != 0) GTEST_SKIP() << "ssconvert not available";
  TTempDirectory temp;
  TcxSpreadSheetBook book;
  FillKinds(book);
  book.Pages(0).SetCaption(u"Kinds");
  const auto file = temp.Path() / "kinds.xls";
  const auto csv = temp.Path() / "kinds.csv";
  book.SaveToFile(file.string());
  // ssconvert writes the first sheet as CSV; the test needs exit status 0.
  const std::string command = "/usr/bin/ssconvert '" + file.string() + "' '" + csv.string() +
                              "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(csv);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  ASSERT_GE(rows.size(), 4u);
  // The CSV rows are the first four rows of columns A to C: A1 1.5, B1 "00123", C1 3; row 4 has
  // #DIV/0! in A, nothing in B and TRUE in C.
  EXPECT_EQ(rows[0], "1.5,00123,3");
  EXPECT_EQ(rows[1], "TRUE,TRUE,plain!");
  EXPECT_EQ(rows[2], "FALSE,42,#DIV/0!");
  EXPECT_EQ(rows[3], "#DIV/0!,,TRUE");
}

TEST(BookIo, CellsBeyondTheSheetLimitsAreLeftOutAndReported) {
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  TcxSpreadSheetBook book;
  book.GetCellObject(0, 0)->SetText(u"in");
  // BIFF8 holds columns 0 to 255 and rows 0 to 65535; this cell and the next two lie outside those
  // limits, and only A1 lies inside.
  book.GetCellObject(300, 0)->SetText(u"column 300");
  book.GetCellObject(0, 70000)->SetText(u"row 70000");
  book.GetCellObject(256, 65536)->SetText(u"=1+1");
  std::ostringstream out;
  book.SaveToStream(out);

  const auto messages = reporter.Take();
  // The save reports the left-out cells once, with their count.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, FormatResString(TResString::sCellsBeyondSheetLimits, {u"3"}));

  TcxSpreadSheetBook again;
  std::istringstream in(out.str());
  again.LoadFromStream(in);
  EXPECT_EQ(EditText(again.Pages(0), 0, 0), u"in");
  // After reloading, only column A has cells.
  EXPECT_EQ(again.Pages(0).DataStorage().MaxColumn(), 1);
}

// Sizes the user set (no file units to keep) come back at the same pixel
// count, at the screen resolutions people use and with the default sizes.
TEST(BookIo, SizesSetByTheUserComeBackToThePixel) {
  // Each screen resolution installs its own approximate measurer for one pass of the loop.
  for (const int ppi : {96, 120, 144}) {
    SCOPED_TRACE("pixels per inch " + std::to_string(ppi));
    TApproximateTextMeasurer measurer(ppi);
    TScopedTextMeasurer scoped(measurer);
    TcxSpreadSheetBook book;
    book.SetDefaultColWidth(71);
    book.SetDefaultRowHeight(23);
    TcxSSBookSheet& sheet = book.Pages(0);
    // Columns 0 to 254 get widths 1 to 255 and rows 0 to 399 heights 1 to 400 pixels, so every
    // size, from tiny to wide, must convert to file units and back unchanged.
    for (int col = 0; col < 255; ++col) sheet.Cols().SetElementSize(col, 1 + col);
    for (int row = 0; row < 400; ++row) sheet.Rows().SetElementSize(row, 1 + row);
    sheet.Cols().SetElementVisible(7, false);
    sheet.Rows().SetElementVisible(9, false);
    std::stringstream saved;
    book.SaveToStream(saved);
    TcxSpreadSheetBook again;
    again.LoadFromStream(saved);
    EXPECT_EQ(SnapshotDifferences(BookSnapshot(book), BookSnapshot(again)),
              std::vector<std::string>{});
    // The non-standard defaults 71 and 23 must also come back exactly.
    EXPECT_EQ(again.Pages(0).Cols().DefaultSize(), 71);
    EXPECT_EQ(again.Pages(0).Rows().DefaultSize(), 23);
  }
}

// Sizes read from a file are written back in the file's own units while the
// user leaves them alone, including the default row height and width.
TEST(BookIo, SizesFromAFileKeepTheirFileUnits) {
  TApproximateTextMeasurer measurer(96);
  TScopedTextMeasurer scoped(measurer);
  // Column F is hidden at the default width (64 pixels) in units of its own.
  TcxSSFontRec arial;
  arial.Name = u"Arial";
  const TFontHandle font = CreateColumnMeasureFont(arial, 96);
  // The hidden column's width is computed with the same conversion, from 64 pixels and Arial's
  // digit width at 96 ppi, so it matches the default width in file units.
  const std::uint16_t defaultUnits = ColumnPixelsToUnits(64, MeasureDigitWidth(font), 96);
  measurer.DeleteFontHandle(font);
  TBiffBuilder body;
  body.Record(0x0225, Bytes({0, 300}))                       // DEFAULTROWHEIGHT, 15 points
      .Record(0x0099, Bytes({2340}))                         // STANDARDWIDTH, 64 pixels
      .Record(0x007D, Bytes({1, 2, 3000, 15, 0}))            // COLINFO B:C
      .Record(0x007D, Bytes({5, 5, defaultUnits, 15, 1}))    // COLINFO F, hidden
      .Record(0x0208, Bytes({4, 0, 1, 500, 0, 0, 0x0140, 15}));  // ROW 5, 25 points
  TcxSpreadSheetBook book;
  LoadBytes(book, WorkbookFile(body));
  TcxSSHeader& cols = book.Pages(0).Cols();
  // Column F is hidden at the file's units and shows the 64-pixel default; C is then widened by 5
  // pixels, so its width is no longer the file's.
  ASSERT_EQ(cols.Element(5).Size, 64);
  cols.SetElementSize(2, cols.Element(2).Size + 5);

  std::stringstream saved;
  book.SaveToStream(saved);
  TcxSpreadSheetBook again;
  again.LoadFromStream(saved);
  const TcxSSHeader& savedCols = again.Pages(0).Cols();
  const TcxSSHeader& savedRows = again.Pages(0).Rows();
  EXPECT_EQ(savedRows.DefaultOriginalSize(), 300);  // 300 / 12.7 → 24 px, written back as 300
  EXPECT_EQ(savedRows.DefaultSize(), 24);
  EXPECT_EQ(savedCols.DefaultOriginalSize(), 2340);
  // Sizes the user left alone come back in the file's units: column B's 3000 and row 5's 500.
  EXPECT_EQ(savedCols.Element(1).OriginalSize, 3000);
  EXPECT_EQ(savedRows.Element(4).OriginalSize, 500);
  // The width the user changed is written from its pixels.
  EXPECT_NE(savedCols.Element(2).OriginalSize, 3000);
  // C's pixel width survives even though its units were recomputed.
  EXPECT_EQ(savedCols.Element(2).Size, cols.Element(2).Size);
  EXPECT_EQ(savedCols.Element(5).OriginalSize, defaultUnits);

  // A hidden column that follows the default width follows a new one too,
  // and is written at it, not at the units the file gave.
  book.SetDefaultColWidth(90);
  // F, hidden at what was the default width, now follows the new default of 90.
  ASSERT_EQ(cols.Element(5).Size, 90);
  std::stringstream resaved;
  book.SaveToStream(resaved);
  TcxSpreadSheetBook third;
  third.LoadFromStream(resaved);
  EXPECT_EQ(third.Pages(0).Cols().Element(5).Size, 90);
  EXPECT_FALSE(third.Pages(0).Cols().IsElementVisible(5));
  EXPECT_EQ(third.Pages(0).Cols().DefaultSize(), 90);

  // A default size the user changes is no longer the file's.
  again.SetDefaultRowHeight(30);
  // DefaultOriginalSize 0 means no file units remain for the default row height.
  EXPECT_EQ(again.Pages(0).Rows().DefaultOriginalSize(), 0);
}

TEST(BookIo, AFailingSaveLeavesTheOldFileAsItWas) {
  TTempDirectory temp;
  const auto file = temp.Path() / "book.xls";
  TcxSpreadSheetBook book;
  book.GetCellObject(0, 0)->SetText(u"first");
  book.SaveToFile(file.string());
  const auto before = ReadFileBytes(file);
  ASSERT_FALSE(before.empty());

  book.GetCellObject(0, 0)->SetText(u"second");
  // A stream that fails.
  std::ostringstream broken;
  // badbit makes every write fail; the save throws and the book stays modified.
  broken.setstate(std::ios::badbit);
  EXPECT_THROW(book.SaveToStream(broken), EdxException);
  EXPECT_TRUE(book.DocumentModified());

  // A folder made read-only blocks writing the new file; afterwards its permissions are restored
  // and the old file must be the same, byte for byte.
  if (geteuid() != 0) {  // root writes into read-only folders
    ASSERT_EQ(chmod(temp.Path().c_str(), 0555), 0);
    EXPECT_THROW(book.SaveToFile(file.string()), EdxException);
    chmod(temp.Path().c_str(), 0755);
    EXPECT_EQ(ReadFileBytes(file), before);
  }
  // A target that cannot be replaced: a folder of that name.
  const auto folder = temp.Path() / "folder.xls";
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(folder / "inside");
  // Replacing a folder fails; the folder and its contents remain.
  EXPECT_THROW(book.SaveToFile(folder.string()), EdxException);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
    (void)entry;
    ++entries;
  }
  // Only book.xls and folder.xls remain in the temporary folder.
  EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
  EXPECT_EQ(ReadFileBytes(file), before);

  // A normal save still works after the failures and writes the latest text.
  book.SaveToFile(file.string());
  TcxSpreadSheetBook again;
  again.LoadFromFile(file.string());
  EXPECT_EQ(EditText(again.Pages(0), 0, 0), u"second");
}

} // namespace
} // namespace tabulora
