#pragma once
// The commands on whole workbook files: info and cat.

#include <string>
#include <vector>

namespace tabulora {
class TcxSpreadSheetBook;
}

namespace tabulora::cli {

struct TCliInvocation;

// Prints the sheets (visibility, used range, cells, formulas, merged areas),
// the defined names and the warnings given.
void PrintWorkbookInfo(const TcxSpreadSheetBook& book, const std::vector<std::u16string>& warnings);
// The same facts as one JSON object on one line.
void PrintWorkbookInfoJson(const TcxSpreadSheetBook& book,
                           const std::vector<std::u16string>& warnings);

// Prints the sheets the invocation chooses as CSV or TSV; throws EUsageError
// for a sheet or range that the book does not have.
void PrintSheets(TcxSpreadSheetBook& book, const TCliInvocation& invocation);

} // namespace tabulora::cli
