/*
 * Builds one table of function definitions on first use. It starts from the BIFF8 built-in list,
 * marks the functions the engine evaluates, then attaches the function library's bodies.
 * Definitions live in one vector, reached by token or by upper-cased name through two hash maps.
 * The free functions at the end hand out copies in which TRUE and FALSE carry the locale's boolean
 * texts as names. Names can be changed per token and later restored from the built-in list, and
 * the body of an evaluated function can be replaced.
 */
#include "formula/function_table.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "formula/function_library.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

namespace tabulora {

namespace {

// One row of the built-in list: the BIFF8 index, the English name, the bounds on the argument
// count, and operand class characters for the result and for each argument.
struct TBuiltInFunction {
  std::uint16_t Index;
  const char16_t* Name;
  std::uint8_t MinArgs;
  std::uint8_t MaxArgs;
  // Cast straight to TBiffOperandClass in the constructor, so 'V', 'R' and 'A' are taken as that
  // enum's own values.
  char ReturnClass;
  // One character per argument. Arguments past the end take the last character (see ArgClass), so
  // CHOOSE's "VR" makes the first argument V and every later one R. An empty text makes every
  // argument Value.
  const char* ArgClasses;
};

// Every built-in function of BIFF8 by its index, as the file format documents
// them: worksheet functions and the macro-sheet functions that may also occur
// in cell formulas. Indexes without a documented function are absent. 255 is
// the call of an add-in or user-defined function: its first argument names the
// function, so it takes one argument more than the call shows.
constexpr TBuiltInFunction kBuiltInFunctions[] = {
    {0, u"COUNT", 0, 30, 'V', "R"},
    {1, u"IF", 2, 3, 'R', "VRR"},
    {2, u"ISNA", 1, 1, 'V', "V"},
    {3, u"ISERROR", 1, 1, 'V', "V"},
    {4, u"SUM", 0, 30, 'V', "R"},
    {5, u"AVERAGE", 1, 30, 'V', "R"},
    {6, u"MIN", 1, 30, 'V', "R"},
    {7, u"MAX", 1, 30, 'V', "R"},
    {8, u"ROW", 0, 1, 'V', "R"},
    {9, u"COLUMN", 0, 1, 'V', "R"},
    {10, u"NA", 0, 0, 'V', ""},
    {11, u"NPV", 2, 30, 'V', "VR"},
    {12, u"STDEV", 1, 30, 'V', "R"},
    {13, u"DOLLAR", 1, 2, 'V', "V"},
    {14, u"FIXED", 1, 3, 'V', "V"},
    {15, u"SIN", 1, 1, 'V', "V"},
    {16, u"COS", 1, 1, 'V', "V"},
    {17, u"TAN", 1, 1, 'V', "V"},
    {18, u"ATAN", 1, 1, 'V', "V"},
    {19, u"PI", 0, 0, 'V', ""},
    {20, u"SQRT", 1, 1, 'V', "V"},
    {21, u"EXP", 1, 1, 'V', "V"},
    {22, u"LN", 1, 1, 'V', "V"},
    {23, u"LOG10", 1, 1, 'V', "V"},
    {24, u"ABS", 1, 1, 'V', "V"},
    {25, u"INT", 1, 1, 'V', "V"},
    {26, u"SIGN", 1, 1, 'V', "V"},
    {27, u"ROUND", 2, 2, 'V', "V"},
    {28, u"LOOKUP", 2, 3, 'V', "VR"},
    {29, u"INDEX", 2, 4, 'R', "RV"},
    {30, u"REPT", 2, 2, 'V', "V"},
    {31, u"MID", 3, 3, 'V', "V"},
    {32, u"LEN", 1, 1, 'V', "V"},
    {33, u"VALUE", 1, 1, 'V', "V"},
    {34, u"TRUE", 0, 0, 'V', ""},
    {35, u"FALSE", 0, 0, 'V', ""},
    {36, u"AND", 1, 30, 'V', "R"},
    {37, u"OR", 1, 30, 'V', "R"},
    {38, u"NOT", 1, 1, 'V', "V"},
    {39, u"MOD", 2, 2, 'V', "V"},
    {40, u"DCOUNT", 3, 3, 'V', "R"},
    {41, u"DSUM", 3, 3, 'V', "R"},
    {42, u"DAVERAGE", 3, 3, 'V', "R"},
    {43, u"DMIN", 3, 3, 'V', "R"},
    {44, u"DMAX", 3, 3, 'V', "R"},
    {45, u"DSTDEV", 3, 3, 'V', "R"},
    {46, u"VAR", 1, 30, 'V', "R"},
    {47, u"DVAR", 3, 3, 'V', "R"},
    {48, u"TEXT", 2, 2, 'V', "V"},
    {49, u"LINEST", 1, 4, 'A', "RRV"},
    {50, u"TREND", 1, 4, 'A', "RRRV"},
    {51, u"LOGEST", 1, 4, 'A', "RRV"},
    {52, u"GROWTH", 1, 4, 'A', "RRRV"},
    {53, u"GOTO", 1, 1, 'V', "R"},
    {54, u"HALT", 0, 1, 'V', "V"},
    {55, u"RETURN", 0, 1, 'V', "V"},
    {56, u"PV", 3, 5, 'V', "V"},
    {57, u"FV", 3, 5, 'V', "V"},
    {58, u"NPER", 3, 5, 'V', "V"},
    {59, u"PMT", 3, 5, 'V', "V"},
    {60, u"RATE", 3, 6, 'V', "V"},
    {61, u"MIRR", 3, 3, 'V', "RV"},
    {62, u"IRR", 1, 2, 'V', "RV"},
    {63, u"RAND", 0, 0, 'V', ""},
    {64, u"MATCH", 2, 3, 'V', "VRR"},
    {65, u"DATE", 3, 3, 'V', "V"},
    {66, u"TIME", 3, 3, 'V', "V"},
    {67, u"DAY", 1, 1, 'V', "V"},
    {68, u"MONTH", 1, 1, 'V', "V"},
    {69, u"YEAR", 1, 1, 'V', "V"},
    {70, u"WEEKDAY", 1, 2, 'V', "V"},
    {71, u"HOUR", 1, 1, 'V', "V"},
    {72, u"MINUTE", 1, 1, 'V', "V"},
    {73, u"SECOND", 1, 1, 'V', "V"},
    {74, u"NOW", 0, 0, 'V', ""},
    {75, u"AREAS", 1, 1, 'V', "R"},
    {76, u"ROWS", 1, 1, 'V', "R"},
    {77, u"COLUMNS", 1, 1, 'V', "R"},
    {78, u"OFFSET", 3, 5, 'R', "RV"},
    {79, u"ABSREF", 2, 2, 'R', "VR"},
    {80, u"RELREF", 2, 2, 'R', "R"},
    {81, u"ARGUMENT", 0, 3, 'V', "VVR"},
    {82, u"SEARCH", 2, 3, 'V', "V"},
    {83, u"TRANSPOSE", 1, 1, 'A', "A"},
    {84, u"ERROR", 0, 2, 'V', "VR"},
    {85, u"STEP", 0, 0, 'V', ""},
    {86, u"TYPE", 1, 1, 'V', "V"},
    {87, u"ECHO", 0, 1, 'V', "V"},
    {88, u"SET.NAME", 1, 2, 'V', "VR"},
    {89, u"CALLER", 0, 0, 'R', ""},
    {90, u"DEREF", 1, 1, 'V', "R"},
    {91, u"WINDOWS", 0, 2, 'V', "V"},
    {92, u"SERIES", 4, 5, 'V', "R"},
    {93, u"DOCUMENTS", 0, 2, 'V', "V"},
    {94, u"ACTIVE.CELL", 0, 0, 'R', ""},
    {95, u"SELECTION", 0, 0, 'R', ""},
    {96, u"RESULT", 0, 1, 'V', "V"},
    {97, u"ATAN2", 2, 2, 'V', "V"},
    {98, u"ASIN", 1, 1, 'V', "V"},
    {99, u"ACOS", 1, 1, 'V', "V"},
    {100, u"CHOOSE", 2, 30, 'R', "VR"},
    {101, u"HLOOKUP", 3, 4, 'V', "VRRV"},
    {102, u"VLOOKUP", 3, 4, 'V', "VRRV"},
    {103, u"LINKS", 0, 2, 'V', "V"},
    {104, u"INPUT", 1, 7, 'V', "V"},
    {105, u"ISREF", 1, 1, 'V', "R"},
    {106, u"GET.FORMULA", 1, 1, 'V', "R"},
    {107, u"GET.NAME", 1, 2, 'V', "V"},
    {108, u"SET.VALUE", 2, 2, 'V', "RV"},
    {109, u"LOG", 1, 2, 'V', "V"},
    {110, u"EXEC", 1, 4, 'V', "V"},
    {111, u"CHAR", 1, 1, 'V', "V"},
    {112, u"LOWER", 1, 1, 'V', "V"},
    {113, u"UPPER", 1, 1, 'V', "V"},
    {114, u"PROPER", 1, 1, 'V', "V"},
    {115, u"LEFT", 1, 2, 'V', "V"},
    {116, u"RIGHT", 1, 2, 'V', "V"},
    {117, u"EXACT", 2, 2, 'V', "V"},
    {118, u"TRIM", 1, 1, 'V', "V"},
    {119, u"REPLACE", 4, 4, 'V', "V"},
    {120, u"SUBSTITUTE", 3, 4, 'V', "V"},
    {121, u"CODE", 1, 1, 'V', "V"},
    {122, u"NAMES", 0, 3, 'V', "V"},
    {123, u"DIRECTORY", 0, 1, 'V', "V"},
    {124, u"FIND", 2, 3, 'V', "V"},
    {125, u"CELL", 1, 2, 'V', "VR"},
    {126, u"ISERR", 1, 1, 'V', "V"},
    {127, u"ISTEXT", 1, 1, 'V', "V"},
    {128, u"ISNUMBER", 1, 1, 'V', "V"},
    {129, u"ISBLANK", 1, 1, 'V', "V"},
    {130, u"T", 1, 1, 'V', "R"},
    {131, u"N", 1, 1, 'V', "R"},
    {132, u"FOPEN", 1, 2, 'V', "V"},
    {133, u"FCLOSE", 1, 1, 'V', "V"},
    {134, u"FSIZE", 1, 1, 'V', "V"},
    {135, u"FREADLN", 1, 1, 'V', "V"},
    {136, u"FREAD", 2, 2, 'V', "V"},
    {137, u"FWRITELN", 2, 2, 'V', "V"},
    {138, u"FWRITE", 2, 2, 'V', "V"},
    {139, u"FPOS", 1, 2, 'V', "V"},
    {140, u"DATEVALUE", 1, 1, 'V', "V"},
    {141, u"TIMEVALUE", 1, 1, 'V', "V"},
    {142, u"SLN", 3, 3, 'V', "V"},
    {143, u"SYD", 4, 4, 'V', "V"},
    {144, u"DDB", 4, 5, 'V', "V"},
    {145, u"GET.DEF", 1, 3, 'V', "V"},
    {146, u"REFTEXT", 1, 2, 'V', "RV"},
    {147, u"TEXTREF", 1, 2, 'R', "V"},
    {148, u"INDIRECT", 1, 2, 'R', "V"},
    {149, u"REGISTER", 1, 30, 'V', "V"},
    {150, u"CALL", 1, 30, 'V', "V"},
    {151, u"ADD.BAR", 0, 1, 'V', "V"},
    {152, u"ADD.MENU", 2, 4, 'V', "VR"},
    {153, u"ADD.COMMAND", 3, 5, 'V', "VVR"},
    {154, u"ENABLE.COMMAND", 4, 5, 'V', "V"},
    {155, u"CHECK.COMMAND", 4, 5, 'V', "V"},
    {156, u"RENAME.COMMAND", 4, 5, 'V', "V"},
    {157, u"SHOW.BAR", 0, 1, 'V', "V"},
    {158, u"DELETE.MENU", 2, 3, 'V', "V"},
    {159, u"DELETE.COMMAND", 3, 4, 'V', "V"},
    {160, u"GET.CHART.ITEM", 1, 3, 'V', "V"},
    {161, u"DIALOG.BOX", 1, 1, 'V', "R"},
    {162, u"CLEAN", 1, 1, 'V', "V"},
    {163, u"MDETERM", 1, 1, 'V', "A"},
    {164, u"MINVERSE", 1, 1, 'A', "A"},
    {165, u"MMULT", 2, 2, 'A', "A"},
    {166, u"FILES", 0, 2, 'V', "V"},
    {167, u"IPMT", 4, 6, 'V', "V"},
    {168, u"PPMT", 4, 6, 'V', "V"},
    {169, u"COUNTA", 0, 30, 'V', "R"},
    {170, u"CANCEL.KEY", 0, 2, 'V', "VR"},
    {171, u"FOR", 3, 4, 'V', "V"},
    {172, u"WHILE", 1, 1, 'V', "V"},
    {173, u"BREAK", 0, 0, 'V', ""},
    {174, u"NEXT", 0, 0, 'V', ""},
    {175, u"INITIATE", 2, 2, 'V', "V"},
    {176, u"REQUEST", 2, 2, 'V', "V"},
    {177, u"POKE", 3, 3, 'V', "VVR"},
    {178, u"EXECUTE", 2, 2, 'V', "V"},
    {179, u"TERMINATE", 1, 1, 'V', "V"},
    {180, u"RESTART", 0, 1, 'V', "V"},
    {181, u"HELP", 0, 1, 'V', "V"},
    {182, u"GET.BAR", 0, 4, 'V', "V"},
    {183, u"PRODUCT", 0, 30, 'V', "R"},
    {184, u"FACT", 1, 1, 'V', "V"},
    {185, u"GET.CELL", 1, 2, 'V', "VR"},
    {186, u"GET.WORKSPACE", 1, 1, 'V', "V"},
    {187, u"GET.WINDOW", 1, 2, 'V', "V"},
    {188, u"GET.DOCUMENT", 1, 2, 'V', "V"},
    {189, u"DPRODUCT", 3, 3, 'V', "R"},
    {190, u"ISNONTEXT", 1, 1, 'V', "V"},
    {191, u"GET.NOTE", 0, 3, 'V', "RV"},
    {192, u"NOTE", 0, 4, 'V', "VRV"},
    {193, u"STDEVP", 1, 30, 'V', "R"},
    {194, u"VARP", 1, 30, 'V', "R"},
    {195, u"DSTDEVP", 3, 3, 'V', "R"},
    {196, u"DVARP", 3, 3, 'V', "R"},
    {197, u"TRUNC", 1, 2, 'V', "V"},
    {198, u"ISLOGICAL", 1, 1, 'V', "V"},
    {199, u"DCOUNTA", 3, 3, 'V', "R"},
    {200, u"DELETE.BAR", 1, 1, 'V', "V"},
    {201, u"UNREGISTER", 1, 1, 'V', "V"},
    {204, u"USDOLLAR", 1, 2, 'V', "V"},
    {205, u"FINDB", 2, 3, 'V', "V"},
    {206, u"SEARCHB", 2, 3, 'V', "V"},
    {207, u"REPLACEB", 4, 4, 'V', "V"},
    {208, u"LEFTB", 1, 2, 'V', "V"},
    {209, u"RIGHTB", 1, 2, 'V', "V"},
    {210, u"MIDB", 3, 3, 'V', "V"},
    {211, u"LENB", 1, 1, 'V', "V"},
    {212, u"ROUNDUP", 2, 2, 'V', "V"},
    {213, u"ROUNDDOWN", 2, 2, 'V', "V"},
    {214, u"ASC", 1, 1, 'V', "V"},
    {215, u"DBCS", 1, 1, 'V', "V"},
    {216, u"RANK", 2, 3, 'V', "VRV"},
    {219, u"ADDRESS", 2, 5, 'V', "V"},
    {220, u"DAYS360", 2, 3, 'V', "V"},
    {221, u"TODAY", 0, 0, 'V', ""},
    {222, u"VDB", 5, 7, 'V', "V"},
    {227, u"MEDIAN", 1, 30, 'V', "R"},
    {228, u"SUMPRODUCT", 1, 30, 'V', "A"},
    {229, u"SINH", 1, 1, 'V', "V"},
    {230, u"COSH", 1, 1, 'V', "V"},
    {231, u"TANH", 1, 1, 'V', "V"},
    {232, u"ASINH", 1, 1, 'V', "V"},
    {233, u"ACOSH", 1, 1, 'V', "V"},
    {234, u"ATANH", 1, 1, 'V', "V"},
    {235, u"DGET", 3, 3, 'V', "R"},
    {236, u"CREATE.OBJECT", 2, 11, 'V', "VR"},
    {237, u"VOLATILE", 0, 1, 'V', "V"},
    {238, u"LAST.ERROR", 0, 0, 'R', ""},
    {239, u"CUSTOM.UNDO", 0, 2, 'V', "V"},
    {240, u"CUSTOM.REPEAT", 0, 3, 'V', "V"},
    {241, u"FORMULA.CONVERT", 2, 5, 'V', "VVVVR"},
    {242, u"GET.LINK.INFO", 2, 4, 'V', "V"},
    {243, u"TEXT.BOX", 1, 4, 'V', "V"},
    {244, u"INFO", 1, 1, 'V', "V"},
    {245, u"GROUP", 0, 0, 'V', ""},
    {246, u"GET.OBJECT", 1, 5, 'V', "V"},
    {247, u"DB", 4, 5, 'V', "V"},
    {248, u"PAUSE", 0, 1, 'V', "V"},
    {250, u"RESUME", 0, 1, 'V', "V"},
    {252, u"FREQUENCY", 2, 2, 'A', "R"},
    {253, u"ADD.TOOLBAR", 0, 2, 'V', "V"},
    {254, u"DELETE.TOOLBAR", 1, 1, 'V', "V"},
    {255, u"EXTERNAL.CALL", 1, 30, 'R', "RV"},
    {256, u"RESET.TOOLBAR", 1, 1, 'V', "V"},
    {257, u"EVALUATE", 1, 1, 'V', "V"},
    {258, u"GET.TOOLBAR", 1, 2, 'V', "V"},
    {259, u"GET.TOOL", 1, 3, 'V', "V"},
    {260, u"SPELLING.CHECK", 1, 3, 'V', "V"},
    {261, u"ERROR.TYPE", 1, 1, 'V', "V"},
    {262, u"APP.TITLE", 0, 1, 'V', "V"},
    {263, u"WINDOW.TITLE", 0, 1, 'V', "V"},
    {264, u"SAVE.TOOLBAR", 0, 2, 'V', "V"},
    {265, u"ENABLE.TOOL", 3, 3, 'V', "V"},
    {266, u"PRESS.TOOL", 3, 3, 'V', "V"},
    {267, u"REGISTER.ID", 2, 3, 'V', "V"},
    {268, u"GET.WORKBOOK", 1, 2, 'V', "V"},
    {269, u"AVEDEV", 1, 30, 'V', "R"},
    {270, u"BETADIST", 3, 5, 'V', "V"},
    {271, u"GAMMALN", 1, 1, 'V', "V"},
    {272, u"BETAINV", 3, 5, 'V', "V"},
    {273, u"BINOMDIST", 4, 4, 'V', "V"},
    {274, u"CHIDIST", 2, 2, 'V', "V"},
    {275, u"CHIINV", 2, 2, 'V', "V"},
    {276, u"COMBIN", 2, 2, 'V', "V"},
    {277, u"CONFIDENCE", 3, 3, 'V', "V"},
    {278, u"CRITBINOM", 3, 3, 'V', "V"},
    {279, u"EVEN", 1, 1, 'V', "V"},
    {280, u"EXPONDIST", 3, 3, 'V', "V"},
    {281, u"FDIST", 3, 3, 'V', "V"},
    {282, u"FINV", 3, 3, 'V', "V"},
    {283, u"FISHER", 1, 1, 'V', "V"},
    {284, u"FISHERINV", 1, 1, 'V', "V"},
    {285, u"FLOOR", 2, 2, 'V', "V"},
    {286, u"GAMMADIST", 4, 4, 'V', "V"},
    {287, u"GAMMAINV", 3, 3, 'V', "V"},
    {288, u"CEILING", 2, 2, 'V', "V"},
    {289, u"HYPGEOMDIST", 4, 4, 'V', "V"},
    {290, u"LOGNORMDIST", 3, 3, 'V', "V"},
    {291, u"LOGINV", 3, 3, 'V', "V"},
    {292, u"NEGBINOMDIST", 3, 3, 'V', "V"},
    {293, u"NORMDIST", 4, 4, 'V', "V"},
    {294, u"NORMSDIST", 1, 1, 'V', "V"},
    {295, u"NORMINV", 3, 3, 'V', "V"},
    {296, u"NORMSINV", 1, 1, 'V', "V"},
    {297, u"STANDARDIZE", 3, 3, 'V', "V"},
    {298, u"ODD", 1, 1, 'V', "V"},
    {299, u"PERMUT", 2, 2, 'V', "V"},
    {300, u"POISSON", 3, 3, 'V', "V"},
    {301, u"TDIST", 3, 3, 'V', "V"},
    {302, u"WEIBULL", 4, 4, 'V', "V"},
    {303, u"SUMXMY2", 2, 2, 'V', "A"},
    {304, u"SUMX2MY2", 2, 2, 'V', "A"},
    {305, u"SUMX2PY2", 2, 2, 'V', "A"},
    {306, u"CHITEST", 2, 2, 'V', "A"},
    {307, u"CORREL", 2, 2, 'V', "A"},
    {308, u"COVAR", 2, 2, 'V', "A"},
    {309, u"FORECAST", 3, 3, 'V', "VA"},
    {310, u"FTEST", 2, 2, 'V', "A"},
    {311, u"INTERCEPT", 2, 2, 'V', "A"},
    {312, u"PEARSON", 2, 2, 'V', "A"},
    {313, u"RSQ", 2, 2, 'V', "A"},
    {314, u"STEYX", 2, 2, 'V', "A"},
    {315, u"SLOPE", 2, 2, 'V', "A"},
    {316, u"TTEST", 4, 4, 'V', "AAV"},
    {317, u"PROB", 3, 4, 'V', "AAV"},
    {318, u"DEVSQ", 1, 30, 'V', "R"},
    {319, u"GEOMEAN", 1, 30, 'V', "R"},
    {320, u"HARMEAN", 1, 30, 'V', "R"},
    {321, u"SUMSQ", 0, 30, 'V', "R"},
    {322, u"KURT", 1, 30, 'V', "R"},
    {323, u"SKEW", 1, 30, 'V', "R"},
    {324, u"ZTEST", 2, 3, 'V', "RV"},
    {325, u"LARGE", 2, 2, 'V', "RV"},
    {326, u"SMALL", 2, 2, 'V', "RV"},
    {327, u"QUARTILE", 2, 2, 'V', "RV"},
    {328, u"PERCENTILE", 2, 2, 'V', "RV"},
    {329, u"PERCENTRANK", 2, 3, 'V', "RV"},
    {330, u"MODE", 1, 30, 'V', "A"},
    {331, u"TRIMMEAN", 2, 2, 'V', "RV"},
    {332, u"TINV", 2, 2, 'V', "V"},
    {334, u"MOVIE.COMMAND", 3, 4, 'V', "V"},
    {335, u"GET.MOVIE", 2, 3, 'V', "V"},
    {336, u"CONCATENATE", 0, 30, 'V', "V"},
    {337, u"POWER", 2, 2, 'V', "V"},
    {338, u"PIVOT.ADD.DATA", 2, 9, 'V', "V"},
    {339, u"GET.PIVOT.TABLE", 1, 2, 'V', "V"},
    {340, u"GET.PIVOT.FIELD", 1, 3, 'V', "V"},
    {341, u"GET.PIVOT.ITEM", 1, 4, 'V', "V"},
    {342, u"RADIANS", 1, 1, 'V', "V"},
    {343, u"DEGREES", 1, 1, 'V', "V"},
    {344, u"SUBTOTAL", 2, 30, 'V', "VR"},
    {345, u"SUMIF", 2, 3, 'V', "RVR"},
    {346, u"COUNTIF", 2, 2, 'V', "RV"},
    {347, u"COUNTBLANK", 1, 1, 'V', "R"},
    {348, u"SCENARIO.GET", 1, 2, 'V', "V"},
    {349, u"OPTIONS.LISTS.GET", 1, 1, 'V', "V"},
    {350, u"ISPMT", 4, 4, 'V', "V"},
    {351, u"DATEDIF", 3, 3, 'V', "V"},
    {352, u"DATESTRING", 1, 1, 'V', "V"},
    {353, u"NUMBERSTRING", 2, 2, 'V', "V"},
    {354, u"ROMAN", 1, 2, 'V', "V"},
    {355, u"OPEN.DIALOG", 0, 4, 'V', "V"},
    {356, u"SAVE.DIALOG", 0, 5, 'V', "V"},
    {357, u"VIEW.GET", 1, 2, 'V', "V"},
    {358, u"GETPIVOTDATA", 2, 30, 'V', "RV"},
    {359, u"HYPERLINK", 1, 2, 'V', "V"},
    {360, u"PHONETIC", 1, 1, 'V', "R"},
    {361, u"AVERAGEA", 1, 30, 'V', "R"},
    {362, u"MAXA", 1, 30, 'V', "R"},
    {363, u"MINA", 1, 30, 'V', "R"},
    {364, u"STDEVPA", 1, 30, 'V', "R"},
    {365, u"VARPA", 1, 30, 'V', "R"},
    {366, u"STDEVA", 1, 30, 'V', "R"},
    {367, u"VARA", 1, 30, 'V', "R"},
    {368, u"BAHTTEXT", 1, 1, 'V', "V"},
    {369, u"THAIDAYOFWEEK", 1, 1, 'V', "V"},
    {370, u"THAIDIGIT", 1, 1, 'V', "V"},
    {371, u"THAIMONTHOFYEAR", 1, 1, 'V', "V"},
    {372, u"THAINUMSOUND", 1, 1, 'V', "V"},
    {373, u"THAINUMSTRING", 1, 1, 'V', "V"},
    {374, u"THAISTRINGLENGTH", 1, 1, 'V', "V"},
    {375, u"ISTHAIDIGIT", 1, 1, 'V', "V"},
    {376, u"ROUNDBAHTDOWN", 1, 1, 'V', "V"},
    {377, u"ROUNDBAHTUP", 1, 1, 'V', "V"},
    {378, u"THAIYEAR", 1, 1, 'V', "V"},
    {379, u"RTD", 3, 30, 'V', "V"},
};

// The functions the engine evaluates, by token, with the argument count a
// fixed-argument file token implies.
struct TEvaluatedFunction {
  // Must be an index in kBuiltInFunctions: the constructor looks it up with at(), which throws
  // std::out_of_range while the table is being built.
  std::uint16_t Token;
  // Replaces the definition's ParamsCount. {1, 2} gives IF the count 2 even though it takes 2 to 3
  // arguments.
  std::uint8_t ParamsCount;
};

// The order does not matter, because the constructor looks up each token by itself.
constexpr TEvaluatedFunction kEvaluatedFunctions[] = {
    {24, 1},  {99, 1},  {233, 1}, {36, 1},  {98, 1},  {232, 1}, {18, 1},  {97, 2},  {234, 1},
    {5, 1},   {361, 1}, {288, 2}, {336, 1}, {16, 1},  {230, 1}, {0, 1},   {169, 1}, {347, 1},
    {346, 2}, {65, 3},  {67, 1},  {343, 1}, {13, 1},  {279, 1}, {21, 1},  {184, 1}, {35, 0},
    {14, 1},  {285, 2}, {71, 1},  {1, 2},   {25, 1},  {129, 1}, {126, 1}, {3, 1},   {198, 1},
    {2, 1},   {190, 1}, {128, 1}, {127, 1}, {115, 1}, {32, 1},  {22, 1},  {109, 1}, {23, 1},
    {112, 1}, {7, 1},   {31, 3},  {6, 1},   {72, 1},  {39, 2},  {68, 1},  {38, 1},  {74, 0},
    {298, 1}, {37, 1},  {19, 0},  {337, 2}, {342, 1}, {63, 0},  {116, 1}, {27, 2},  {213, 2},
    {212, 2}, {73, 1},  {26, 1},  {15, 1},  {229, 1}, {20, 1},  {4, 1},   {321, 1}, {17, 1},
    {231, 1}, {66, 3},  {221, 0}, {118, 1}, {34, 0},  {197, 1}, {113, 1}, {70, 1},  {69, 1},
};
// Pins the list at 81 entries (nine rows of nine), so adding or dropping an entry by accident
// fails to compile.
static_assert(std::size(kEvaluatedFunctions) == 81);

// Function names are nearly always ASCII; full case mapping only when not.
std::u16string NameKey(std::u16string_view name) {
  // One character at or above 0x80 sends the whole name through full Unicode upper-casing. Stored
  // names and looked-up names must both pass through here so that they meet as the same key.
  for (char16_t c : name)
    if (c >= 0x80) return UpperCase(name);
  // ASCII-only names take the cheaper mapping, e.g. "sum" becomes "SUM".
  return AsciiUpperCase(name);
}

// TRUE and FALSE are found by name through the boolean resource texts, not through FByName; see
// ByName and Resolved.
constexpr std::uint16_t kTrueToken = 34;
constexpr std::uint16_t kFalseToken = 35;

// FEntries is filled only in the constructor and only by appending in kBuiltInFunctions order, so
// FEntries[i] always matches kBuiltInFunctions[i]. ResetNames relies on this. FByToken and FByName
// hold positions in FEntries.
class TFunctionTable {
public:
  TFunctionTable() {
    // The vector never grows past this size afterwards, so the positions stored in both maps stay
    // valid.
    FEntries.reserve(std::size(kBuiltInFunctions));
    for (const TBuiltInFunction& f : kBuiltInFunctions) {
      TcxFuncDefinition def;
      def.Token = f.Index;
      def.Name = f.Name;
      // Every definition is declared variable-argument. The fixed count, where there is one, goes
      // in ParamsCount.
      def.Params = fpVariable;
      def.MinArgs = f.MinArgs;
      def.MaxArgs = f.MaxArgs;
      // The count is fixed only when both bounds agree: LEN (1..1) gets 1, LEFT (1..2) gets 0.
      def.ParamsCount = f.MinArgs == f.MaxArgs ? f.MinArgs : 0;
      def.ReturnClass = static_cast<TBiffOperandClass>(f.ReturnClass);
      def.ArgClasses = f.ArgClasses;
      // The position is recorded before push_back, so it is the index the new entry is about to
      // occupy.
      FByToken[def.Token] = FEntries.size();
      FEntries.push_back(std::move(def));
    }
    // Second pass: these tokens become evaluated, and their ParamsCount is overwritten. LEFT (115)
    // goes from 0 to 1, while MID (31) stays at 3.
    for (const TEvaluatedFunction& f : kEvaluatedFunctions) {
      // at() rather than operator[], so a token missing from the built-in list throws instead of
      // silently adding a map entry that points at position 0.
      TcxFuncDefinition& def = FEntries[FByToken.at(f.Token)];
      def.Evaluated = true;
      def.ParamsCount = f.ParamsCount;
    }
    // The library's bodies; a function it evaluates beyond the classic set
    // becomes an evaluated one too.
    for (const TFunctionBody& body : FunctionLibrary()) {
      // Library bodies whose tokens are not in the built-in list are skipped.
      auto it = FByToken.find(body.Token);
      if (it == FByToken.end()) continue;
      TcxFuncDefinition& def = FEntries[it->second];
      // For a function outside kEvaluatedFunctions, the fixed count becomes the lower bound: a
      // token with bounds 2..3 gets 2. A function already evaluated keeps the count set by the
      // list above.
      if (!def.Evaluated) def.ParamsCount = def.MinArgs;
      def.Evaluated = true;
      // The library's body is attached here. SetFuncDefinitionBody can later replace it.
      def.Definition = body.Body;
    }
    // Runs only after every entry exists, because it indexes FEntries in step with
    // kBuiltInFunctions.
    ResetNames();
  }

  // Drops every name given by SetName and rebuilds the name map from the built-in names. Those
  // names are already upper-case ASCII, so they are stored without going through NameKey.
  void ResetNames() {
    FByName.clear();
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
      FEntries[i].Name = kBuiltInFunctions[i].Name;
      // TRUE and FALSE get map entries here too. ByName refuses them by token, so the entries
      // never answer a lookup.
      FByName[FEntries[i].Name] = i;
    }
  }

  // An unknown token does nothing. The old key is erased before the new one goes in. If the new
  // name is already another entry's name, the map slot now points here and that other entry can no
  // longer be found by name, though its Name is unchanged.
  void SetName(std::uint16_t token, std::u16string name) {
    auto it = FByToken.find(token);
    if (it == FByToken.end()) return;
    TcxFuncDefinition& def = FEntries[it->second];
    FByName.erase(def.Name);
    // The stored name is the key form, so later copies report it upper-cased: "Summe" comes back
    // as "SUMME".
    def.Name = NameKey(name);
    FByName[def.Name] = it->second;
  }

  // Returns nullptr for indexes the built-in list does not hold, such as 202 or 203.
  const TcxFuncDefinition* ByToken(std::uint16_t token) const {
    auto it = FByToken.find(token);
    return it == FByToken.end() ? nullptr : &FEntries[it->second];
  }

  const TcxFuncDefinition* ByName(std::u16string_view name) const {
    // TRUE and FALSE take their names from the (translatable) boolean texts.
    std::u16string key = NameKey(name);
    // The boolean texts are checked before the map, so a localized TRUE or FALSE always resolves
    // to those tokens, even if some renamed function shares the key.
    if (key == NameKey(ResString(TResString::sTrue))) return ByToken(kTrueToken);
    if (key == NameKey(ResString(TResString::sFalse))) return ByToken(kFalseToken);
    auto it = FByName.find(key);
    if (it == FByName.end()) return nullptr;
    const TcxFuncDefinition& def = FEntries[it->second];
    // The English "TRUE" and "FALSE" entries in FByName, or any name SetName gave those tokens,
    // find nothing. Only the resource texts name them, and when a resource text is "TRUE" itself,
    // the check above has already returned.
    if (def.Token == kTrueToken || def.Token == kFalseToken) return nullptr;
    return &def;
  }

  // Owns every definition. The two maps below and callers of ByToken and ByName point into it.
  std::vector<TcxFuncDefinition> FEntries;
  // BIFF8 index to position in FEntries.
  std::unordered_map<std::uint16_t, std::size_t> FByToken;
  // NameKey form of the name to position in FEntries. It is rebuilt by ResetNames and changed by
  // SetName.
  std::unordered_map<std::u16string, std::size_t> FByName;
};

// A function-local static, so the table is built on the first call of any function below. The
// language guarantees a single construction even when first calls run at the same time.
TFunctionTable& Table() {
  static TFunctionTable table;
  return table;
}

// The table keeps the built-in names of TRUE and FALSE. Only the copy handed out carries the
// current boolean resource text, so a change of language shows up without rebuilding the table.
TcxFuncDefinition Resolved(const TcxFuncDefinition& def) {
  TcxFuncDefinition copy = def;
  if (def.Token == kTrueToken) copy.Name = ResString(TResString::sTrue);
  if (def.Token == kFalseToken) copy.Name = ResString(TResString::sFalse);
  return copy;
}

} // namespace

// A negative index or an empty class text gives Value. An index past the end takes the last class:
// for IF's "VRR", index 0 gives V and index 5 gives R.
TBiffOperandClass TcxFuncDefinition::ArgClass(int argIndex) const {
  if (ArgClasses.empty() || argIndex < 0) return TBiffOperandClass::Value;
  // Clamps to the last character, which lets one trailing class stand for any number of further
  // arguments.
  std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(argIndex), ArgClasses.size() - 1);
  return static_cast<TBiffOperandClass>(ArgClasses[i]);
}

// On failure def is left as it was. On success it receives a copy, so later changes to the table
// do not reach it.
bool FuncDefByToken(std::uint16_t token, TcxFuncDefinition& def) {
  const TcxFuncDefinition* found = Table().ByToken(token);
  if (!found) return false;
  def = Resolved(*found);
  return true;
}

// The name can be in any case; ByName maps it to the key form before the lookup.
bool FuncDefByName(std::u16string_view name, TcxFuncDefinition& def) {
  const TcxFuncDefinition* found = Table().ByName(name);
  if (!found) return false;
  def = Resolved(*found);
  return true;
}

// One definition per built-in list entry. Entries are never added or removed after construction.
int FuncDefCount() { return static_cast<int>(Table().FEntries.size()); }

// at() throws std::out_of_range for an index outside 0 to FuncDefCount() - 1. A negative index
// becomes a huge size_t and throws as well.
TcxFuncDefinition FuncDefAt(int index) {
  return Resolved(Table().FEntries.at(static_cast<std::size_t>(index)));
}

// Accepts a body only for an existing, evaluated function and returns false otherwise. This call
// cannot turn a function into an evaluated one, nor change its ParamsCount.
bool SetFuncDefinitionBody(std::uint16_t token, TcxSSFunction body) {
  TFunctionTable& table = Table();
  auto it = table.FByToken.find(token);
  if (it == table.FByToken.end() || !table.FEntries[it->second].Evaluated) return false;
  table.FEntries[it->second].Definition = body;
  return true;
}

// An unknown token is ignored. The name is stored in its NameKey form.
void SetFuncDefinitionName(std::uint16_t token, std::u16string name) {
  Table().SetName(token, std::move(name));
}

// Restores every built-in name at once, including names of functions SetFuncDefinitionName never
// touched.
void ResetFuncDefinitionNames() { Table().ResetNames(); }

} // namespace tabulora
