// Financial functions: PMT, PV, FV, NPV, RATE (payments at the end of each
// period unless type is 1), and DAYS360.

#include <cmath>

#include "formula/function_library.h"
#include "formula/function_library_support.h"
#include "platform/date_time.h"

namespace tabulora {

using namespace funclib;

namespace {

// The arguments as numbers, with defaults for the optional ones; false
// (the error set) when one is missing or no number.
bool Arguments(TcxSSFunctionHandler& h, int required, std::vector<double>& values, std::size_t total) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  if (h.Error()) return false;
  if (static_cast<int>(args.size()) < required || args.size() > total) {
    h.SetError(ecValue);
    return false;
  }
  values.assign(total, 0);
  for (std::size_t i = 0; i < args.size(); ++i) {
    TArgValue v = args[i].IsReference ? GridValue(h, args[i], args[i].Area.Left, args[i].Area.Top)
                                      : args[i].Value;
    if (v.IsBoolean) v.Number = v.BooleanValue ? 1 : 0;
    else if (!v.IsNumber && !v.Text.empty()) {
      h.SetError(ecValue);
      return false;
    }
    values[i] = v.Number;
  }
  return true;
}

// (1 + rate)^n and the annuity factor ((1 + rate)^n - 1) / rate.
double Growth(double rate, double n) { return std::pow(1 + rate, n); }
double Annuity(double rate, double n) { return rate == 0 ? n : (Growth(rate, n) - 1) / rate; }

void Pmt(TcxSSFunctionHandler& h) {
  std::vector<double> a;
  if (!Arguments(h, 3, a, 5)) return Fail(h, h.ErrorCode());
  double rate = a[0], n = a[1], pv = a[2], fv = a[3], type = a[4] != 0 ? 1 : 0;
  if (n == 0) return Fail(h, ecNUM);
  double factor = Annuity(rate, n) * (1 + rate * type);
  if (factor == 0) return Fail(h, ecNUM);
  SetNumber(h, -(fv + pv * Growth(rate, n)) / factor);
}

void Pv(TcxSSFunctionHandler& h) {
  std::vector<double> a;
  if (!Arguments(h, 3, a, 5)) return Fail(h, h.ErrorCode());
  double rate = a[0], n = a[1], pmt = a[2], fv = a[3], type = a[4] != 0 ? 1 : 0;
  SetNumber(h, -(fv + pmt * (1 + rate * type) * Annuity(rate, n)) / Growth(rate, n));
}

void Fv(TcxSSFunctionHandler& h) {
  std::vector<double> a;
  if (!Arguments(h, 3, a, 5)) return Fail(h, h.ErrorCode());
  double rate = a[0], n = a[1], pmt = a[2], pv = a[3], type = a[4] != 0 ? 1 : 0;
  SetNumber(h, -(pv * Growth(rate, n) + pmt * (1 + rate * type) * Annuity(rate, n)));
}

void Npv(TcxSSFunctionHandler& h) {
  std::vector<TArgument> args = PopArguments(h, h.ParamsCount());
  const TArgValue rateValue = args.empty() ? TArgValue() : SingleValue(h, args[0]);
  if (h.Error() || args.size() < 2 || !IsSingleValue(args[0]) || !rateValue.IsNumber)
    return Fail(h, h.Error() ? h.ErrorCode() : ecValue);
  double rate = rateValue.Number;
  if (rate == -1) return Fail(h, ecDivZero);
  auto values = CollectNumbers(h, std::vector<TArgument>(args.begin() + 1, args.end()));
  if (!values) return Fail(h, ecValue);
  double sum = 0, discount = 1;
  for (double v : *values) {
    discount *= 1 + rate;
    sum += v / discount;
  }
  SetNumber(h, sum);
}

// Newton's method on the balance after n periods, from the guess (0.1 by
// default); #NUM! when it does not settle within 100 steps.
void Rate(TcxSSFunctionHandler& h) {
  std::vector<double> a;
  if (!Arguments(h, 3, a, 6)) return Fail(h, h.ErrorCode());
  double n = a[0], pmt = a[1], pv = a[2], fv = a[3], type = a[4] != 0 ? 1 : 0;
  double rate = h.ParamsCount() == 6 ? a[5] : 0.1;
  auto balance = [&](double r) {
    return pv * Growth(r, n) + pmt * (1 + r * type) * Annuity(r, n) + fv;
  };
  for (int step = 0; step < 100; ++step) {
    double f = balance(rate);
    double delta = 1e-7 * std::max(1.0, std::fabs(rate));
    double slope = (balance(rate + delta) - f) / delta;
    if (!std::isfinite(f) || !std::isfinite(slope) || slope == 0) break;
    double next = rate - f / slope;
    if (std::fabs(next - rate) < 1e-12) return SetNumber(h, next);
    rate = next;
    if (rate <= -1) break;
  }
  Fail(h, ecNUM);
}

// DAYS360(start, end[, european]): 30-day months. The US method moves a
// start on the last day of a month to the 30th, and an end on the 31st to
// the 1st of the next month when the start is before the 30th, else to the
// 30th; the European method moves every 31st to the 30th.
void Days360(TcxSSFunctionHandler& h) {
  bool european = h.ParamsCount() >= 3 && h.GetBooleanParameter();
  double end = h.GetFloatParameter();
  double start = h.GetFloatParameter();
  TDateParts s, e;
  if (h.Error()) return Fail(h, h.ErrorCode());
  if (!DecodeDate(std::floor(start), s) || !DecodeDate(std::floor(end), e)) return Fail(h, ecNUM);
  if (european) {
    if (s.Day == 31) s.Day = 30;
    if (e.Day == 31) e.Day = 30;
  } else {
    if (s.Day == DaysInMonth(s.Year, s.Month)) s.Day = 30;
    if (e.Day == 31) {
      if (s.Day < 30) {
        e.Day = 1;
        ++e.Month;
      } else {
        e.Day = 30;
      }
    }
  }
  h.SetFloatResult((e.Year - s.Year) * 360.0 + (e.Month - s.Month) * 30.0 + (e.Day - s.Day));
}

} // namespace

void AddFinancialFunctions(std::vector<TFunctionBody>& bodies) {
  bodies.insert(bodies.end(), {
                                  {59, Pmt},
                                  {56, Pv},
                                  {57, Fv},
                                  {11, Npv},
                                  {60, Rate},
                                  {220, Days360},
                              });
}

} // namespace tabulora
