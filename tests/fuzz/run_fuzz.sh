#!/usr/bin/env bash
# Runs fuzz targets (tests/fuzz/fuzz_<name>.cpp) in the clang build:
#   tests/fuzz/run_fuzz.sh NAME|all [SECONDS]     (180 seconds per target by default)
# Each target starts from its seeds (tabulora_fuzz_seeds writes them: the
# project's own files, the tests' crafted ones and ../shared/corpus when it
# is there), from what it found in earlier runs (build-clang/fuzz/work/NAME)
# and from tests/fuzz/regressions. As many targets run at once as there are
# cores. A crash, a sanitizer report, a leak, an input that runs longer than
# 10 s or needs more than 2 GB stops its target: the input lands in
# build-clang/fuzz/artifacts/NAME/, the log's end is shown, and the script
# ends with status 1.
source "$(dirname "$0")/../../scripts/common.sh"
tabulora_install_packages

choice="${1:?usage: tests/fuzz/run_fuzz.sh NAME|all [SECONDS]}"
seconds="${2:-180}"
build="$TABULORA_CLANG_BUILD"
fuzz="$build/fuzz"
names=()
for source in "$TABULORA_ROOT"/tests/fuzz/fuzz_*.cpp; do
  name="$(basename "$source" .cpp)"
  name="${name#fuzz_}"
  if [ "$choice" = all ] || [ "$choice" = "$name" ]; then names+=("$name"); fi
done
[ ${#names[@]} -gt 0 ] || { echo "no fuzz target named $choice" >&2; exit 2; }

tabulora_configure "$build" "${TABULORA_CLANG_OPTIONS[@]}"
cmake --build "$build" -j "$(nproc)" --target tabulora_fuzz_seeds "${names[@]/#/fuzz_}"

run_target() {
  local name="$1"
  local seeds="$fuzz/seeds/$name" work="$fuzz/work/$name" artifacts="$fuzz/artifacts/$name"
  mkdir -p "$seeds" "$work" "$artifacts"
  "$build/tests/fuzz/tabulora_fuzz_seeds" "$name" "$seeds"
  local status=0
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=131072 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds" "$TABULORA_ROOT/tests/fuzz/regressions" \
    > "$fuzz/logs/$name.log" 2>&1 || status=$?
  echo "$status" > "$fuzz/logs/$name.status"
}

mkdir -p "$fuzz/logs"
rm -f "$fuzz"/logs/*.status
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  run_target "$name" &
done
wait

failed=0
for name in "${names[@]}"; do
  log="$fuzz/logs/$name.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  if [ "$(cat "$fuzz/logs/$name.status")" = 0 ]; then
    echo "fuzz_$name: ${runs:-?} runs in ${seconds} s, no finding"
    continue
  fi
  failed=1
  echo "fuzz_$name FAILED; the end of $log:"
  tail -n 60 "$log"
  for input in "$fuzz/artifacts/$name"/*; do
    [ -e "$input" ] || continue
    echo "reproduce with: $build/tests/fuzz/fuzz_$name '$input'"
    echo "once mended, keep it as tests/fuzz/regressions/${name}_<what it shows>"
  done
done
exit "$failed"
