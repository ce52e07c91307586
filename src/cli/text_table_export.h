#pragma once
// convert to CSV or TSV: the chosen sheet, or every sheet, as text table files.

#include <string>
#include <string_view>

namespace tabulora {
class TcxSpreadSheetBook;
}

namespace tabulora::cli {

struct TCliInvocation;

// Writes the active sheet (or the one --sheet names) to the output file, or
// with --sheet all every sheet to a file of its own named by SheetFileName.
// All files are complete on the disk before the first one replaces its
// target, so a failure leaves nothing behind (EFileError names the file).
void ExportTextTables(TcxSpreadSheetBook& book, const TCliInvocation& invocation);

// The file of one sheet: the caption inserted before the target's extension
// ("out.csv" and "Sheet1" give "out.Sheet1.csv"), with the characters a file
// name cannot hold on common systems (/ \ : * ? " < > | and control
// characters) replaced by "_".
std::string SheetFileName(const std::string& target, std::u16string_view caption);

} // namespace tabulora::cli
