#pragma once
// A step run when a scope ends, also when an exception passes: the unlocks,
// notifications and clean-ups that must follow an operation however it ends.

#include <exception>
#include <utility>

namespace tabulora {

// Runs a step when the scope ends. A step that raises while another
// exception passes is dropped, so that the first failure reaches the caller.
template <class F>
class TFinally {
public:
  explicit TFinally(F AStep) : FStep(std::move(AStep)) {}
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;
  ~TFinally() noexcept(false) {
    if (std::uncaught_exceptions() == FUnwinding) {
      FStep();
      return;
    }
    try {
      FStep();
    } catch (...) {
    }
  }

private:
  F FStep;
  int FUnwinding = std::uncaught_exceptions();
};

} // namespace tabulora
