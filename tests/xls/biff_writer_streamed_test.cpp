// Streamed sheet records: a writer that measures the sheets while the book
// describes itself and writes them while they are described again must give
// exactly the file of a writer that keeps them, and must refuse a second
// description that differs from the first rather than write wrong offsets.

#include "xls/biff_writer.h"

#include "biff_writer_test_records.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulora {
namespace {

// What a save flow tells the writer about one sheet after its AddSheet.
class TSampleBook {
public:
  TSampleBook() {
    FArial.Name = u"Arial";
    FDefault.FontPtr = &FArial;
    FBold = FDefault;
    FBoldFont = FArial;
    FBoldFont.Style = FontStyleBit(fsBold);
    FBold.FontPtr = &FBoldFont;
    FPercent = FDefault;
    FPercent.FormatIndex = 10;
  }

  static constexpr int PageCount = 3;

  void DescribeBook(TcxExcelFileWriter& writer, bool streamed) {
    writer.SetPageCount(PageCount);
    if (streamed) writer.SetSheetReplay([this, &writer](int page) { DescribeSheet(writer, page); });
    writer.SetProtection(-1, false);
    writer.DefineName(u"Total", 1, {0, 0, 3, 3}, false);
    writer.SetDefaultStyle(FDefault);
    for (int page = 0; page < PageCount; ++page) {
      writer.AddSheet(u"Sheet" + std::u16string(1, static_cast<char16_t>(u'1' + page)), page != 1,
                      page == 2 ? svHidden : svVisible);
      DescribeSheet(writer, page);
    }
  }

  // Each sheet selects styles the sheets before it did not use, so that the
  // first description adds XF and FONT records sheet by sheet.
  void DescribeSheet(TcxExcelFileWriter& writer, int page) {
    writer.SetProtection(page, page == 1);
    writer.SetDefaultColWidth(page, 64);
    writer.SetColStyle(page, 2, 120, 0, false, page == 0);
    writer.SetDefaultRowHeight(page, 17);
    writer.SetRowStyle(page, 4, 30, 0, true);
    const TcxSSCellStyleRec& style = page == 0 ? FDefault : page == 1 ? FBold : FPercent;
    // Enough cells that the records reach the file in several pieces.
    for (int row = 0; row < 6000; ++row) {
      writer.SelectStyle(row % 7 == 0 ? FDefault : style);
      writer.SetCellValue(page, 0, row, row * 0.25 + page);
      writer.SetCellValue(page, 1, row, std::u16string_view(u"text"));
    }
    writer.SetCellValue(page, 2, 0, true);
    writer.SetCellValue(page, 2, 1, xeDivZero);
    writer.SetCellValue(page, 2, 2, std::u16string_view());
    // Long texts go to the shared string table; the same one on every sheet.
    const std::u16string shared(300, u'x');
    const std::u16string own(260 + page, u'y');
    writer.SetCellValue(page, 3, 0, std::u16string_view(shared));
    writer.SetCellValue(page, 3, 1, std::u16string_view(own));
    // What the file cannot hold: counted once however often it is described.
    writer.SetCellValue(page, 300, 0, 1.0);
    writer.SetCellValue(page, 3, 2, std::u16string_view(FTooLong));
    writer.SetCellFunction(page, 4, 0, 1.0, {});
    // A formula whose text result needs STRING and CONTINUE records.
    const std::u16string result(9000, u'r');
    const std::vector<std::uint8_t> tokens{0x1E, 0x01, 0x00};  // the integer 1
    writer.SetCellFunction(page, 4, 1, std::u16string_view(result), tokens);
    std::vector<TxlsCellRange> merged;
    for (int i = 0; i < 1500; ++i) merged.push_back({5, i * 2, 6, i * 2});
    writer.SetMergedCells(page, merged);
  }

private:
  TcxSSFontRec FArial, FBoldFont;
  TcxSSCellStyleRec FDefault, FBold, FPercent;
  const std::u16string FTooLong = std::u16string(TcxExcelFileWriter::MaxTextLength + 5, u'z');
};

struct TSaved {
  std::string Stream;
  std::string File;
  std::uint64_t OutOfRange, Unwritten, Truncated;
};

TSaved Save(bool streamed) {
  TSampleBook book;
  TcxExcelFileWriter writer(96);
  book.DescribeBook(writer, streamed);
  TSaved saved;
  std::ostringstream file;
  writer.SaveToStream(file);
  saved.File = file.str();
  saved.OutOfRange = writer.OutOfRangeCellCount();
  saved.Unwritten = writer.UnwrittenFormulaCount();
  saved.Truncated = writer.TruncatedTextCount();
  return saved;
}

TEST(StreamedSheets, GiveTheSameFileAsKeptSheets) {
  const TSaved kept = Save(false);
  const TSaved streamed = Save(true);
  ASSERT_GT(kept.File.size(), 500'000u);
  EXPECT_TRUE(streamed.File == kept.File) << "sizes " << streamed.File.size() << " and "
                                          << kept.File.size();
  EXPECT_EQ(kept.OutOfRange, 3u);
  EXPECT_EQ(kept.Unwritten, 3u);
  EXPECT_EQ(kept.Truncated, 3u);
  EXPECT_EQ(streamed.OutOfRange, kept.OutOfRange);
  EXPECT_EQ(streamed.Unwritten, kept.Unwritten);
  EXPECT_EQ(streamed.Truncated, kept.Truncated);

  // Writing the stream again replays the sheets again, to the same bytes.
  TSampleBook book;
  TcxExcelFileWriter writer(96);
  book.DescribeBook(writer, true);
  const std::vector<std::uint8_t> first = testing::StreamBytes(writer);
  EXPECT_EQ(testing::StreamBytes(writer), first);
  EXPECT_EQ(writer.WorkbookStreamSize(), first.size());
  EXPECT_EQ(testing::SplitRecords(first).back().Id, 0x000A);
}

TEST(StreamedSheets, ADifferentReplayIsRefused) {
  TcxSSFontRec arial;
  arial.Name = u"Arial";
  TcxSSCellStyleRec plain;
  plain.FontPtr = &arial;
  TcxSSCellStyleRec other = plain;
  other.FormatIndex = 14;
  const std::u16string longText(400, u'q');
  const std::u16string otherLongText(400, u'p');
  // The last record of the first sheet, as first described and as replayed;
  // but for the first case the replay keeps every size, so that only the
  // check of what the globals hold can tell.
  using TCell = std::function<void(TcxExcelFileWriter&)>;
  struct TCase {
    const char* What;
    TCell First, Replayed;
  };
  const TCell number = [&](TcxExcelFileWriter& w) {
    w.SelectStyle(plain);
    w.SetCellValue(0, 0, 1, 3.0);
  };
  const std::vector<TCase> cases{
      {"an extra cell", number,
       [&](TcxExcelFileWriter& w) {
         number(w);
         w.SetCellValue(0, 5, 5, 2.0);
       }},
      {"a record of another sheet", number,
       [](TcxExcelFileWriter& w) { w.SetCellValue(1, 0, 1, 3.0); }},
      {"a new style", number,
       [&](TcxExcelFileWriter& w) {
         w.SelectStyle(other);
         w.SetCellValue(0, 0, 1, 3.0);
       }},
      {"a new shared string",
       [&](TcxExcelFileWriter& w) { w.SetCellValue(0, 0, 1, std::u16string_view(longText)); },
       [&](TcxExcelFileWriter& w) { w.SetCellValue(0, 0, 1, std::u16string_view(otherLongText)); }},
  };
  for (const TCase& change : cases) {
    SCOPED_TRACE(change.What);
    bool replaying = false;
    TcxExcelFileWriter writer(96);
    auto describe = [&](int page) {
      writer.SelectStyle(plain);
      writer.SetCellValue(page, 0, 0, 1.0);
      if (page == 0) (replaying ? change.Replayed : change.First)(writer);
    };
    writer.SetPageCount(2);
    writer.SetSheetReplay([&](int page) {
      replaying = true;
      describe(page);
    });
    writer.SetDefaultStyle(plain);
    for (int page = 0; page < 2; ++page) {
      writer.AddSheet(u"S", true, svVisible);
      describe(page);
    }
    std::ostringstream out;
    EXPECT_THROW(writer.SaveToStream(out), EcxExcelDataWriter);
  }
}

TEST(StreamedSheets, TheReplayIsSetBeforeTheFirstSheet) {
  TcxExcelFileWriter writer(96);
  writer.AddSheet(u"S", true, svVisible);
  EXPECT_THROW(writer.SetSheetReplay([](int) {}), std::logic_error);
}

}  // namespace
}  // namespace tabulora
