#!/usr/bin/env bash
# Installs what is missing, builds, and runs Lendrobe. Arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${LENDROBE_BUILD_DIR:-$root/build}/lendrobe" "$@"
