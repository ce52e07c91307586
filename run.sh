#!/usr/bin/env bash
# Builds the desktop program (installing what is missing) and starts it:
#   ./run.sh [FILE]
# FILE, when given, is the workbook it opens.
source "$(dirname "$0")/scripts/common.sh"
tabulora_install_packages
tabulora_build_target "$TABULORA_ROOT/build" tabulora >&2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to show the program on (DISPLAY and WAYLAND_DISPLAY are unset): run 'xvfb-run ./run.sh [FILE]', or use the command-line tool: cmake --build build --target tabulora-cli && build/tabulora-cli --help" >&2
  exit 1
fi
exec "$TABULORA_ROOT/build/tabulora" "$@"
