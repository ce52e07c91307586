// Mathematical functions. Results that have no finite value (overflow,
// arguments outside a function's domain) end as #NUM!.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "formula/function_library.h"
#include "formula/function_library_support.h"

namespace tabulora {

using namespace funclib;

namespace {

constexpr double kPi = 3.141592653589793;

// Instantiated once for each wrapper below, so every one-argument function gets its own handler;
// domain errors and overflows come back from F as NaN or infinity and are not checked here.
template <double (*F)(double)>
void Unary(TcxSSFunctionHandler& h) {
  SetNumber(h, F(h.GetFloatParameter()));
}

double Abs(double x) { return std::fabs(x); }
double Exp(double x) { return std::exp(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double ASin(double x) { return std::asin(x); }
double ACos(double x) { return std::acos(x); }
double ATan(double x) { return std::atan(x); }
double SinH(double x) { return std::sinh(x); }
double CosH(double x) { return std::cosh(x); }
double TanH(double x) { return std::tanh(x); }
double ASinH(double x) { return std::asinh(x); }
double ACosH(double x) { return std::acosh(x); }
double ATanH(double x) { return std::atanh(x); }
double Log10(double x) { return std::log10(x); }
// The factor is pi / 180, so 180 becomes pi.
double Radians(double x) { return x * 0.017453292519943295769; }
double Degrees(double x) { return x * 57.295779513082320877; }
// NaN fails both comparisons and gives 0.
double Sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// Parameters come off last first, so y is the second argument: ATAN2(1, 1) gives atan2(1, 1),
// which is pi / 4.
void ATan2(TcxSSFunctionHandler& h) {
  double y = h.GetFloatParameter();
  double x = h.GetFloatParameter();
  SetNumber(h, std::atan2(y, x));
}

void Ln(TcxSSFunctionHandler& h) {
  double x = h.GetFloatParameter();
  // Zero and negative arguments are told apart: zero gives the #DIV/0! text as a string result, a
  // negative one #NUM!.
  if (x == 0) {
    h.SetStringResult(ErrorCodeToStr(ecDivZero));
    return;
  }
  if (x < 0) {
    Fail(h, ecNUM);
    return;
  }
  SetNumber(h, std::log(x));
}

void Log(TcxSSFunctionHandler& h) {
  // The optional base is the last argument, so it is read first; without it the base is 10, so
  // LOG(8, 2) is 3 and LOG(100) is 2.
  double base = h.ParamsCount() == 2 ? h.GetFloatParameter() : 10;
  double x = h.GetFloatParameter();
  if (!h.CheckCondition(x > 0 && base > 0, ecNUM)) {
    Fail(h, ecNUM);
    return;
  }
  // log(1) is 0, so base 1 would divide by zero.
  if (base == 1) {
    Fail(h, ecDivZero);
    return;
  }
  SetNumber(h, std::log(x) / std::log(base));
}

void Sqrt(TcxSSFunctionHandler& h) {
  double x = h.GetFloatParameter();
  // -0 is not below 0 and passes, giving sqrt(-0).
  if (x < 0) {
    Fail(h, ecNUM);
    return;
  }
  SetNumber(h, std::sqrt(x));
}

void Power(TcxSSFunctionHandler& h) {
  // The exponent is the last argument and comes off first: POWER(2, 10) reads 10, then 2, giving
  // 1024.
  double exponent = h.GetFloatParameter();
  double base = h.GetFloatParameter();
  SetNumber(h, std::pow(base, exponent));
}

void Pi(TcxSSFunctionHandler& h) { h.SetFloatResult(kPi); }

void Rand(TcxSSFunctionHandler& h) {
  // One generator per process, seeded once on first use and shared by every RAND call; the
  // distribution gives values in [0, 1).
  static std::mt19937_64 generator{std::random_device{}()};
  h.SetFloatResult(std::uniform_real_distribution<double>(0.0, 1.0)(generator));
}

// INT and the scaled floors give a 32-bit integer; beyond it the result is
// #NUM!.
void SetInt32(TcxSSFunctionHandler& h, double value) {
  if (!FitsInt32(value)) {
    Fail(h, ecNUM);
    return;
  }
  h.SetFloatResult(value);
}

// floor rounds toward negative infinity, so INT(-2.5) is -3; the result then has to fit 32 bits.
void Int(TcxSSFunctionHandler& h) { SetInt32(h, std::floor(h.GetFloatParameter())); }

void Fact(TcxSSFunctionHandler& h) {
  // The argument is floored first, so FACT(5.9) is 5! = 120.
  double n = std::floor(h.GetFloatParameter());
  if (n > 170) {  // 171! exceeds the largest double
    Fail(h, ecNUM);
    return;
  }
  double product = 1;
  // Counts down from n: 5 gives 5 * 4 * 3 * 2 = 120; n of 1 or below runs no step and leaves 1.
  for (double factor = n; factor > 1; --factor) product *= factor;
  h.SetFloatResult(product);
}

// dividend ≥ divisor > 0: floor of the remainder; a dividend below the
// divisor: its floor. A negative divisor with a dividend not below it takes
// the remainder with the divisor's sign (MOD(5, -3) = -1).
void Mod(TcxSSFunctionHandler& h) {
  double divisor = h.GetFloatParameter();
  double dividend = h.GetFloatParameter();
  // A zero divisor sets the #DIV/0! error and still stores the dividend as the float result.
  if (divisor == 0) {
    h.SetError(ecDivZero);
    h.SetFloatResult(dividend);
    return;
  }
  if (dividend < divisor) {
    SetNumber(h, std::floor(dividend));
    return;
  }
  // MOD(7, 3): 7 is not below 3, fmod gives 1, so the result is 1.
  double rest = std::fmod(dividend, divisor);
  if (divisor < 0 && rest > 0) rest += divisor;
  SetNumber(h, std::floor(rest));
}

void Round(TcxSSFunctionHandler& h) {
  // Digits are rounded half-even before use, so ROUND(x, 2.5) rounds to 2 places; both arguments
  // are read before the error check so neither is left unread.
  double digits = RoundHalfEven(h.GetFloatParameter());
  double x = h.GetFloatParameter();
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  SetNumber(h, RoundToDigits(x, digits));
}

enum class TScaledRounding { Floor, Ceiling, Truncate };

// x times ten, digits times; stops once the value is beyond any integer
// range (it has no fraction left to cut), so a huge digit count does not
// loop long. steps receives the multiplications done.
double ScaleUp(double x, double digits, int& steps) {
  steps = 0;
  for (; steps < digits && x != 0 && std::fabs(x) < 1e19; ++steps) x *= 10;
  return x;
}

// Undoes exactly the count of multiplications ScaleUp reached, one division at a time.
double ScaleDown(double x, int steps) {
  for (int i = 0; i < steps; ++i) x /= 10;
  return x;
}

template <TScaledRounding Mode>
void RoundScaled(TcxSSFunctionHandler& h) {
  double digits = 0;
  // Truncation takes its digits only when given two arguments; floor and ceiling always read them.
  if (Mode != TScaledRounding::Truncate || h.ParamsCount() == 2)
    digits = RoundHalfEven(h.GetFloatParameter());
  double x = h.GetFloatParameter();
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  int steps = 0;
  // Floor of 2.567 with 2 digits: 256.7 floors to 256 and scales back to 2.56; ceiling of -2.561
  // with 1 digit: -25.61 becomes -25, then -2.5.
  double scaled = ScaleUp(x, digits, steps);
  double whole = 0;
  switch (Mode) {
    case TScaledRounding::Floor: whole = std::floor(scaled); break;
    case TScaledRounding::Ceiling: whole = std::ceil(scaled); break;
    case TScaledRounding::Truncate:
      // Beyond 64 bits a double has no fractional part to cut.
      whole = std::fabs(scaled) < 9.2e18 ? static_cast<double>(static_cast<std::int64_t>(scaled))
                                         : scaled;
      break;
  }
  // Only floor and ceiling are held to 32 bits; a floor of 1e10 with 0 digits gives #NUM!, while
  // truncation keeps any size.
  if (Mode != TScaledRounding::Truncate && !FitsInt32(whole)) {
    Fail(h, ecNUM);
    return;
  }
  SetNumber(h, ScaleDown(whole, steps));
}

double AwayFromZeroSign(double x) { return x < 0 ? -1 : 1; }

template <bool Even>
void Parity(TcxSSFunctionHandler& h) {
  double x = h.GetFloatParameter();
  double a = x;
  // A fraction first moves to the next integer away from zero: 2.1 becomes 3, -2.1 becomes -3.
  if (std::trunc(x) != x) a = std::trunc(x) + AwayFromZeroSign(x);
  bool odd = std::fmod(a, 2) != 0;
  // A wrong parity takes one more step away from zero: with Even, 3 becomes 4; with odd wanted, 0
  // becomes 1.
  if (odd == Even) a += AwayFromZeroSign(a);
  SetNumber(h, a);
}

// The significance is scaled to an integer by the fewest decimal places, so
// that 0.1 steps are counted exactly.
template <bool Ceiling>
void Multiple(TcxSSFunctionHandler& h) {
  // Any count other than two drops the arguments unread and gives #NAME?.
  if (h.ParamsCount() != 2) {
    DropParams(h, h.ParamsCount());
    Fail(h, ecName);
    return;
  }
  double sig = h.GetFloatParameter();
  double x = h.GetFloatParameter();
  if (h.Error()) {
    Fail(h, h.ErrorCode());
    return;
  }
  if (sig == 0) {
    Fail(h, ecDivZero);
    return;
  }
  // x and the significance must share a sign; otherwise #NUM!.
  if (!((x > 0 && sig >= 0) || (x < 0 && sig <= 0))) {
    Fail(h, ecNUM);
    return;
  }
  double power = 1;
  // Up to 15 decimal places: a significance of 0.1 gives power 10 and sigScaled 1; 0.25 gives
  // power 100 and sigScaled 25.
  for (int k = 0; k < 15 && sig * power != std::floor(sig * power); ++k) power *= 10;
  double sigScaled = std::fabs(sig * power);
  // For x = 2.34 and a significance of 0.1, q is 23.4.
  double q = x * power / sigScaled;
  // Products such as 2.3 * 10 may land a hair off the integer they mean.
  if (std::fabs(q - std::nearbyint(q)) <= 1e-12 * std::max(1.0, std::fabs(q))) q = std::nearbyint(q);
  // With Ceiling, 23.4 becomes 24 and -23.4 becomes -24, away from zero; otherwise both are
  // truncated to 23 and -23.
  if (std::trunc(q) != q) {
    if (Ceiling)
      q = std::trunc(q) + (q > 0 ? 1 : -1);
    else
      q = std::trunc(q);
  }
  // 24 * 1 / 10 gives 2.4.
  SetNumber(h, q * sigScaled / power);
}

} // namespace

void AddMathFunctions(std::vector<TFunctionBody>& bodies) {
  // Appends each handler under its numeric function id; the template arguments give one handler
  // per variant.
  bodies.insert(bodies.end(), {
                                  {24, Unary<Abs>},
                                  {21, Unary<Exp>},
                                  {15, Unary<Sin>},
                                  {16, Unary<Cos>},
                                  {17, Unary<Tan>},
                                  {98, Unary<ASin>},
                                  {99, Unary<ACos>},
                                  {18, Unary<ATan>},
                                  {229, Unary<SinH>},
                                  {230, Unary<CosH>},
                                  {231, Unary<TanH>},
                                  {232, Unary<ASinH>},
                                  {233, Unary<ACosH>},
                                  {234, Unary<ATanH>},
                                  {23, Unary<Log10>},
                                  {342, Unary<Radians>},
                                  {343, Unary<Degrees>},
                                  {26, Unary<Sign>},
                                  {97, ATan2},
                                  {22, Ln},
                                  {109, Log},
                                  {20, Sqrt},
                                  {337, Power},
                                  {19, Pi},
                                  {63, Rand},
                                  {25, Int},
                                  {184, Fact},
                                  {39, Mod},
                                  {27, Round},
                                  {213, RoundScaled<TScaledRounding::Floor>},
                                  {212, RoundScaled<TScaledRounding::Ceiling>},
                                  {197, RoundScaled<TScaledRounding::Truncate>},
                                  {279, Parity<true>},
                                  {298, Parity<false>},
                                  {288, Multiple<true>},
                                  {285, Multiple<false>},
                              });
}

} // namespace tabulora
