#!/usr/bin/env bash
# Builds Tabulora (installing what is missing) and runs every test with CTest.
# With CI=true or TABULORA_SANITIZE=1 the tests run a second time in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, since the engine parses untrusted bytes.
source "$(dirname "$0")/scripts/common.sh"
tabulora_install_packages

tabulora_build "$TABULORA_ROOT/build"
(cd "$TABULORA_ROOT/build" && ctest --output-on-failure -j "$(nproc)")

if [ "${CI:-}" = "true" ] || [ "${TABULORA_SANITIZE:-0}" = "1" ]; then
  tabulora_build "$TABULORA_ROOT/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULORA_SANITIZE=ON -DTABULORA_BUILD_BENCH=OFF -DTABULORA_BUILD_GUI=OFF
  (cd "$TABULORA_ROOT/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$(nproc)")
fi
