#!/usr/bin/env bash
# Installs what the app needs, builds the app alone, and runs Lendrobe. Arguments go to the
# program (see `lendrobe --help`).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" app
"$root/scripts/build.sh" lendrobe
exec "${LENDROBE_BUILD_DIR:-$root/build}/lendrobe" "$@"
