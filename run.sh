#!/usr/bin/env bash
# Builds Tabulora (installing what is missing) and starts it.
# Arguments are passed to the program; without any it shows the command-line tool's help.
source "$(dirname "$0")/scripts/common.sh"
tabulora_install_packages
tabulora_build "$TABULORA_ROOT/build" >&2
if [ $# -eq 0 ]; then
  exec "$TABULORA_ROOT/build/tabulora-cli" --help
fi
exec "$TABULORA_ROOT/build/tabulora-cli" "$@"
