// Every third-party sample workbook loads into a real book (or ends as an
// empty "Sheet1" with "Invalid stream format"), its value cells match what
// xlrd saw, and a book saved and loaded again holds the same content,
// column widths and row heights (default sizes included) among it.

#include "book_snapshot.h"
#include "peer_oracle.h"

#include "model/book.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "styles/text_conversion.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace tabulora {
namespace {

using namespace testing;

// Whether the book's cell holds the value xlrd saw; why not otherwise.
std::string CellMismatch(const TcxCustomSpreadSheetBook& book, const TOracle& oracle,
                         const TOracleCell& cell) {
  // Returns an empty string when the cell matches the oracle, otherwise a short reason with the
  // book's text; a sheet index past the book's pages is a mismatch of its own.
  if (cell.Sheet >= book.PageCount()) return "no such sheet";
  const TcxSSDataStorage& storage = book.Pages(cell.Sheet).DataStorage();
  TcxSSCellRec rec;
  storage.GetCellRec(cell.Col, cell.Row, rec);
  const std::string text = Utf16ToUtf8(rec.Text);
  // Text cells compare the edit text against the oracle's value as UTF-8.
  if (cell.Type == "text") {
    return text == cell.Value ? "" : "text " + text;
  }
  if (cell.Type == "number" || cell.Type == "date") {
    double value = 0;
    if (rec.DataType == dtFunction) {
      // A formula record the oracle lists as its cached value (FORMULA under
      // its old id 0x0406): the engine's result is held against it.
      const TcxSSCellValue result = storage.GetCellValue(cell.Col, cell.Row);
      // A formula whose result is not a double is a mismatch, even when its text would read as a
      // number.
      if (!std::holds_alternative<double>(result)) return "formula result not a number: " + text;
      value = std::get<double>(result);
    } else if (rec.DataType == dtDateTime) {
      value = rec.DateTime;
    } else if (!TryTextToFloat(rec.Text, value, book.FormatSettings())) {
      return "not a number: " + text;
    }
    double expected = std::stod(cell.Value);
    // xlrd gives the dates of a 1904 workbook counted from 1904, while the book counts from 1900;
    // 2013-02-01 is 39844 there, and 39844 + 1462 = 41306 here.
    if (cell.Type == "date" && oracle.DateMode == 1) expected += 1462;
    // A relative tolerance of 1e-12, never below 1e-12 absolute: for 41306 the two values may
    // differ by about 4.1e-8.
    const double tolerance = 1e-12 * std::max(1.0, std::fabs(expected));
    return std::fabs(value - expected) <= tolerance ? "" : "number " + text;
  }
  if (cell.Type == "bool") {
    bool flag = false;
    // The text must parse as a boolean and equal the oracle's "1" or "0".
    return TryTextToBool(rec.Text, flag) && flag == (cell.Value == "1") ? "" : "bool " + text;
  }
  if (cell.Type == "error") {
    // The oracle gives an error by its numeric code; the cell's text must equal that code's error
    // text.
    return rec.Text == ErrorCodeToText(static_cast<std::uint8_t>(std::stoi(cell.Value)))
               ? ""
               : "error " + text;
  }
  // Types not handled above count as matching.
  return "";
}

TEST(BookIoCorpus, EveryWorkbookLoadsAndSavesAgainIntoTheSameContent) {
  const auto corpus = CorpusDirectory();
  if (!corpus) GTEST_SKIP() << "sample workbooks not present";
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);

  int files = 0, loaded = 0, refused = 0, compared = 0, matchingFiles = 0;
  int cellsCompared = 0, cellsMatching = 0, roundTrips = 0, roundTripsEqual = 0;
  for (const auto& entry : CorpusCatalogue(*corpus)) {
    SCOPED_TRACE(entry.File.string());
    ++files;
    TcxSpreadSheetBook book;
    // A refusal says what was wrong: "Invalid stream format: " and the reason.
    const std::u16string refusal = ResString(TResString::sInvalidStreamFormat) + u": ";
    try {
      book.LoadFromFile(entry.File.string());
    } catch (const ESpreadSheetError& e) {
      // An unknown function is reported after the book was filled, so it is not a refusal; any
      // other ESpreadSheetError must carry the refusal prefix followed by a reason, and must not
      // come from a sound BIFF8 workbook.
      if (e.Message() != ResString(TResString::sStreamHasUnknownFunction)) {
        ++refused;
        EXPECT_GT(e.Message().size(), refusal.size());
        EXPECT_EQ(e.Message().substr(0, refusal.size()), refusal) << Utf16ToUtf8(e.Message());
        EXPECT_NE(entry.Category, "biff8") << "a sound workbook was refused";
      }
    } catch (const EdxException& e) {
      ++refused;
      EXPECT_GT(e.Message().size(), refusal.size());
      EXPECT_EQ(e.Message().substr(0, refusal.size()), refusal) << Utf16ToUtf8(e.Message());
      EXPECT_NE(entry.Category, "biff8") << "a sound workbook was refused";
    }
    // Whether refused or not, a non-BIFF8 entry must leave one empty "Sheet1"; ASSERT_EQ ends the
    // whole test at the first entry that does not.
    if (entry.Category != "biff8") {
      // Whatever refused it, the book is one empty "Sheet1".
      ASSERT_EQ(book.PageCount(), 1);
      EXPECT_EQ(book.Pages(0).Caption(), u"Sheet1");
      EXPECT_EQ(book.Pages(0).DataStorage().MaxColumn(), 0);
      continue;
    }
    ++loaded;

    // Cell values are held against xlrd only when the Python peer is present and the entry has an
    // oracle; otherwise only the round trip below is checked.
    if (PythonPeerAvailable()) {
      if (const auto oracle = LoadOracle(entry.Oracle)) {
        ++compared;
        int mismatches = 0;
        for (const TOracleCell& cell : oracle->Cells) {
          // Cells the oracle marks as formulas, and blanks, are left out of the count.
          if (cell.Formula || cell.Type == "blank") continue;
          ++cellsCompared;
          std::string why;
          // std::stod and std::stoi inside CellMismatch throw on an oracle value they cannot
          // parse; that counts as a mismatch.
          try {
            why = CellMismatch(book, *oracle, cell);
          } catch (const std::exception&) {
            why = "unreadable oracle value";
          }
          if (why.empty()) {
            ++cellsMatching;
          } else if (++mismatches <= 3) {
            ADD_FAILURE() << "sheet " << cell.Sheet << " cell " << cell.Col << "," << cell.Row
                          << " (" << cell.Type << " " << cell.Value << "): " << why;
          }
        }
        if (mismatches == 0) ++matchingFiles;
      }
    }

    // The round trip runs for every loaded entry; a reload that stops on an unknown function is
    // tolerated, and its book is still compared.
    const auto before = BookSnapshot(book);
    std::stringstream saved;
    book.SaveToStream(saved);
    TcxSpreadSheetBook again;
    try {
      again.LoadFromStream(saved);
    } catch (const ESpreadSheetError& e) {
      EXPECT_EQ(e.Message(), ResString(TResString::sStreamHasUnknownFunction));
    }
    ++roundTrips;
    const auto differences = SnapshotDifferences(before, BookSnapshot(again));
    if (differences.empty()) {
      ++roundTripsEqual;
    } else {
      std::string shown;
      for (const auto& line : differences) shown += "\n  " + line;
      ADD_FAILURE() << "content differs after saving and loading again:" << shown;
    }
  }
  // Prints the totals, so a run shows how much of the corpus was compared even when every check
  // passed.
  std::cout << "[corpus] files " << files << ", loaded " << loaded << ", refused " << refused
            << "; oracle files matching " << matchingFiles << "/" << compared
            << ", value cells matching " << cellsMatching << "/" << cellsCompared
            << "; round trips equal (sizes included) " << roundTripsEqual << "/" << roundTrips
            << "\n";
  // Guards against a catalogue in which nothing loaded, where every check would pass vacuously.
  EXPECT_GT(loaded, 0);
}

} // namespace
} // namespace tabulora
