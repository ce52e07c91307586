#pragma once
// The cell record every Part of the model uses. The model is text-centred:
// numbers and booleans are stored as text and recognised when displayed,
// evaluated or saved; dates entered as such carry a serial value; formulas
// point to a formula record owned by the formulas cache.

#include <cstdint>
#include <string>

namespace tabulora {

struct TcxSSCellStyleRec;
struct TcxSSFuncRec;

// An object owned by a dtControl cell, freed when the cell is cleared.
class TcxSSCellControl {
public:
  virtual ~TcxSSCellControl() = default;
};

enum TcxSSDataType : std::uint8_t { dtText = 0, dtFunction = 1, dtDateTime = 2, dtControl = 3 };

// How a dtText cell's text is taken whatever it looks like or its format
// says: as the typing rules read it, as a string, or as a number.
enum TcxLiteralKind : std::uint8_t { lkNone, lkText, lkNumber };

struct TcxSSCellRec {
  std::u16string Text;
  TcxSSCellStyleRec* StylePtr = nullptr;  // never null for a stored record
  TcxSSDataType DataType = dtText;
  // The formula record for dtFunction (owned by the formulas cache), the
  // owned control object for dtControl, otherwise null.
  union {
    TcxSSFuncRec* FuncRecPtr = nullptr;
    TcxSSCellControl* Control;
  };
  double DateTime = 0.0;  // serial date for dtDateTime, otherwise 0
  // A dtText cell whose text is a string whatever it looks like (a string
  // cell of a file such as "00123", "TRUE" or "1/2/2013"): it is not taken as
  // a number, boolean or date when displayed, evaluated or saved. Typing into
  // the cell clears it.
  bool LiteralText = false;
  // A dtText cell holding the text of a number cell of a file (NUMBER, RK,
  // MULRK): it stays a number when displayed, evaluated and saved even where
  // the cell's format is text ("@"), in which typed text is a string. Typing
  // into the cell clears it.
  bool LiteralNumber = false;
};

} // namespace tabulora
