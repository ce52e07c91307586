#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs one of them:
#   tests/fuzz/run_fuzz.sh <target> [seconds]      (target e.g. compound_document)
# New inputs collect in build-fuzz/work/<target>; a crash leaves its input in
# build-fuzz/artifacts/<target>/. Copy such an input into tests/fuzz/regressions/
# and fix the reader; the ordinary test suite replays that folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
target="$1"
seconds="${2:-180}"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTABULORA_BUILD_FUZZ=ON \
  -DTABULORA_BUILD_TESTS=OFF -DTABULORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "fuzz_$target" tabulora_fuzz_seeds
seeds="$build/seeds/$target"
work="$build/work/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$work" "$artifacts"
"$build/tests/fuzz/tabulora_fuzz_seeds" "$target" "$seeds"
inputs=("$work" "$seeds" "$root/tests/fuzz/regressions")
corpus="$root/../shared/corpus"
[ -d "$corpus" ] && inputs+=("$corpus")
"$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=131072 \
  -artifact_prefix="$artifacts/" "${inputs[@]}"
