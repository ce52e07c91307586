#!/usr/bin/env bash
# Builds Tabulora (installing what is missing) and runs every test with CTest.
# With CI=true or TABULORA_SANITIZE=1 the tests run a second time in the clang
# build (build-clang), with AddressSanitizer and UndefinedBehaviorSanitizer,
# since the engine parses untrusted bytes; that build also shows what only
# clang refuses. With CI=true every fuzz target then runs for
# TABULORA_FUZZ_SECONDS (180) seconds, as many at once as there are cores.
source "$(dirname "$0")/scripts/common.sh"

# Each stage says when it starts: wall time, and the processor time the
# finished stages took (their processes' user and system time).
started=$SECONDS
stage() {
  local fields
  read -ra fields < "/proc/$$/stat"
  local cpu=$(( (fields[15] + fields[16]) / $(getconf CLK_TCK) ))
  echo "== $1 (at $(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s; processor time so far $(( cpu / 60 )) min $(( cpu % 60 )) s)"
}

stage "packages"
tabulora_install_packages

stage "build"
tabulora_build "$TABULORA_ROOT/build"
stage "tests"
(cd "$TABULORA_ROOT/build" && ctest --output-on-failure -j "$(nproc)")

if [ "${CI:-}" = "true" ] || [ "${TABULORA_SANITIZE:-0}" = "1" ]; then
  stage "clang build with the sanitizers and the fuzz targets"
  tabulora_build "$TABULORA_CLANG_BUILD" "${TABULORA_CLANG_OPTIONS[@]}"
  stage "tests under the sanitizers"
  (cd "$TABULORA_CLANG_BUILD" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j "$(nproc)")
fi
if [ "${CI:-}" = "true" ]; then
  stage "fuzzing"
  "$TABULORA_ROOT/tests/fuzz/run_fuzz.sh" all "${TABULORA_FUZZ_SECONDS:-180}"
fi
stage "done"
