# Shared by run.sh, test.sh and tests/fuzz/run_fuzz.sh: installs the Debian
# packages the project needs (only those missing) and configures and builds
# the build folders.
set -euo pipefail

TABULORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

TABULORA_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-l10n-tools qt6-translations-l10n fonts-dejavu-core xvfb xauth xdotool imagemagick
  python3-xlrd python3-xlwt gnumeric groff-base time poppler-utils
  clang libclang-rt-14-dev
)

tabulora_install_packages() {
  local missing=()
  local pkg
  for pkg in "${TABULORA_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
}

# tabulora_configure DIR [cmake options...]: configure DIR once.
tabulora_configure() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$TABULORA_ROOT" -B "$dir" -G Ninja "$@"
  fi
}

# tabulora_build DIR [cmake options...]: configure DIR once, then build it incrementally.
tabulora_build() {
  tabulora_configure "$@"
  cmake --build "$1" -j "$(nproc)"
}

# tabulora_build_target DIR TARGET: configure DIR once, then build only TARGET
# and what it needs.
tabulora_build_target() {
  tabulora_configure "$1"
  cmake --build "$1" -j "$(nproc)" --target "$2"
}

# The clang build (build-clang): the engine, the command-line tool, the tests
# and the fuzz targets, all with AddressSanitizer, UndefinedBehaviorSanitizer
# and the fuzzer's coverage, compiled once for the tests and the fuzzers.
TABULORA_CLANG_BUILD="$TABULORA_ROOT/build-clang"
TABULORA_CLANG_OPTIONS=(
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULORA_BUILD_FUZZ=ON
  -DTABULORA_BUILD_BENCH=OFF -DTABULORA_BUILD_GUI=OFF
)
