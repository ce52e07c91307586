#pragma once
// Small workbook files for the desktop program's tests, written and read
// with the engine.

#include <QString>

#include <filesystem>
#include <string>

namespace tabulora {
class TcxCustomSpreadSheetBook;
}

namespace tabulora::testing {

// Writes an .xls file whose first sheet holds text in A1 (typed, so "=..." is a formula).
void WriteWorkbook(const std::filesystem::path& file, const std::u16string& a1Text);
// The text of a cell of the active sheet, as typed (a formula with its "=").
std::u16string CellText(const TcxCustomSpreadSheetBook& book, int col, int row);
// Types text into a cell of the active sheet.
void TypeText(TcxCustomSpreadSheetBook& book, int col, int row, const std::u16string& text);
// A1 of the first sheet of an .xls file; "<unreadable>" when it cannot be read.
std::u16string WorkbookA1(const std::filesystem::path& file);

} // namespace tabulora::testing
