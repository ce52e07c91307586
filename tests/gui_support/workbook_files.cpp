/*
 * Writes and reads small .xls files through a real book; text goes in as if typed, so formulas are
 * parsed, and a failed load becomes a marker string.
 */
#include "gui_support/workbook_files.h"

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"

namespace tabulora::testing {

void WriteWorkbook(const std::filesystem::path& file, const std::u16string& a1Text) {
  TcxSpreadSheetBook book;
  TypeText(book, 0, 0, a1Text);
  book.SaveToFile(file.string());
}

std::u16string CellText(const TcxCustomSpreadSheetBook& book, int col, int row) {
  return book.GetCellObject(col, row)->Text();
}

void TypeText(TcxCustomSpreadSheetBook& book, int col, int row, const std::u16string& text) {
  book.GetCellObject(col, row)->SetText(text);
}

std::u16string WorkbookA1(const std::filesystem::path& file) {
  TcxSpreadSheetBook book;
  try {
    book.LoadFromFile(file.string());
  } catch (const EdxException&) {
    return u"<unreadable>";
  }
  // Page 0 is made active so that A1 is read from the first sheet.
  book.SetActivePage(0);
  return CellText(book, 0, 0);
}

} // namespace tabulora::testing
