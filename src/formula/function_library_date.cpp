// Date and time functions over date-time serial numbers (days since
// 30 December 1899, the fraction being the time of day). A serial outside
// the calendar (before the year 1 or after 9999) gives #NUM!.

#include <cmath>
#include <cstdint>

#include "formula/formula_book.h"
#include "formula/formulas_cache.h"
#include "formula/function_library.h"
#include "formula/function_library_support.h"
#include "platform/date_time.h"
#include "platform/unicode_text.h"
#include "styles/text_conversion.h"

namespace tabulora {

using namespace funclib;

namespace {

// DATE takes each part as an unsigned 16-bit value, as the file format's
// integer arguments are: -1 counts as 65535.
bool DatePart(TcxSSFunctionHandler& h, std::int64_t& part) {
  double value = RoundHalfEven(h.GetFloatParameter());
  if (!(std::fabs(value) < 9e15)) return false;
  part = static_cast<std::uint16_t>(static_cast<std::int64_t>(value));
  return true;
}

// January of the year, plus month - 1 months (carried into years), plus
// day - 1 days.
void Date(TcxSSFunctionHandler& h) {
  std::int64_t day = 0, month = 0, year = 0;
  // Every argument is taken off the stack, last one first, even after an
  // invalid one: in separate statements, as the operands of & have no order.
  const bool dayValid = DatePart(h, day);
  const bool monthValid = DatePart(h, month);
  const bool yearValid = DatePart(h, year);
  bool valid = dayValid && monthValid && yearValid;
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  std::int64_t months = month - 1;  // -1 for month 0: December of the year before
  if (months < 0) {
    months += 12;
    --year;
  }
  year += months / 12;
  TDateTime start = 0;
  if (!valid || !TryEncodeDate(static_cast<int>(year), static_cast<int>(months % 12) + 1, 1, start)) {
    Fail(h, ecNUM);
    return;
  }
  TDateTime serial = start + static_cast<double>(day - 1);
  if (!IsValidDateTime(serial)) {
    Fail(h, ecNUM);
    return;
  }
  h.SetFloatResult(serial);
}

void Time(TcxSSFunctionHandler& h) {
  double second = RoundHalfEven(h.GetFloatParameter());
  double minute = RoundHalfEven(h.GetFloatParameter());
  double hour = RoundHalfEven(h.GetFloatParameter());
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  TDateTime value = 0;
  if (!(hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60) ||
      !TryEncodeTime(static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second), 0,
                     value)) {
    Fail(h, ecValue);
    return;
  }
  h.SetFloatResult(value);
}

void PushDatePart(TcxSSFunctionHandler& h, double serial, int TDateParts::*part) {
  TDateParts parts;
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  if (!DecodeDate(serial, parts)) {
    Fail(h, ecNUM);
    return;
  }
  h.SetFloatResult(parts.*part);
}

void Year(TcxSSFunctionHandler& h) { PushDatePart(h, h.GetFloatParameter(), &TDateParts::Year); }

void Month(TcxSSFunctionHandler& h) {
  double serial = h.GetFloatParameter();
  if (!h.Error() && !(serial >= -657434 && serial <= 2958465.99999)) {
    h.SetError(ecNUM);
    h.SetFloatResult(0);
    return;
  }
  PushDatePart(h, serial, &TDateParts::Month);
}

// DAY reads its argument as text, which must be a number.
void Day(TcxSSFunctionHandler& h) {
  std::u16string text = h.GetStringParameter();
  double serial = 0;
  if (!h.Error() && !TextToNumber(h, text, serial)) h.SetError(ecValue);
  PushDatePart(h, serial, &TDateParts::Day);
}

// HOUR, MINUTE and SECOND read their argument as text: empty (0) or a number.
template <int TTimeParts::*Part>
void TimePart(TcxSSFunctionHandler& h) {
  std::u16string text = h.GetStringParameter();
  std::u16string_view trimmed = TrimText(text);
  double serial = 0;
  if (!h.Error() && !trimmed.empty() && !TextToNumber(h, trimmed, serial)) h.SetError(ecValue);
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  TTimeParts parts;
  if (!DecodeTime(serial, parts)) {
    Fail(h, ecNUM);
    return;
  }
  h.SetFloatResult(parts.*Part);
}

// Type 1: Sunday = 1 .. Saturday = 7; 2: Monday = 1 .. Sunday = 7;
// 3: Monday = 0 .. Sunday = 6; any other type counts as 1.
void Weekday(TcxSSFunctionHandler& h) {
  double type = h.ParamsCount() == 2 ? RoundHalfEven(h.GetFloatParameter()) : 1;
  double serial = h.GetFloatParameter();
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  int day = DayOfWeek(serial);
  if (day == 0) {
    Fail(h, ecNUM);
    return;
  }
  if (type == 2 || type == 3) day = day == 1 ? 7 : day - 1;
  if (type == 3) --day;
  h.SetFloatResult(day);
}

void Now(TcxSSFunctionHandler& h) { h.SetFloatResult(CurrentDateTime()); }
void Today(TcxSSFunctionHandler& h) { h.SetFloatResult(std::floor(CurrentDateTime())); }

} // namespace

namespace {

// DATEVALUE(text) and TIMEVALUE(text): the date part (a whole number) or the
// time part (a fraction) of a date and/or time written as text, in the
// locale's formats or as an ISO date.
template <bool DatePart>
void DateTimeValue(TcxSSFunctionHandler& h) {
  const std::u16string text = h.GetStringParameter();
  if (h.Error()) return Fail(h, h.ErrorCode());
  const std::u16string_view trimmed = TrimText(text);
  TDateTime value = 0;
  if (!TryTextToDateTime(trimmed, value, h.Cache().Owner().FormatSettings()) &&
      !TryIsoDate(trimmed, value))
    return Fail(h, ecValue);
  SetNumber(h, DatePart ? std::floor(value) : value - std::floor(value));
}

} // namespace

void AddDateFunctions(std::vector<TFunctionBody>& bodies) {
  bodies.insert(bodies.end(), {
                                  {65, Date},
                                  {66, Time},
                                  {69, Year},
                                  {68, Month},
                                  {67, Day},
                                  {71, TimePart<&TTimeParts::Hour>},
                                  {72, TimePart<&TTimeParts::Minute>},
                                  {73, TimePart<&TTimeParts::Second>},
                                  {70, Weekday},
                                  {140, DateTimeValue<true>},
                                  {141, DateTimeValue<false>},
                                  {74, Now},
                                  {221, Today},
                              });
}

} // namespace tabulora
