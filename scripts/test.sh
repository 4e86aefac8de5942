#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole test suite:
# the C++ tests (CTest), then the real-browser tests (node's test runner driving Chromium).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LENDROBE_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DLENDROBE_WERROR=ON

status=0
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)") || status=$?

# The browser tests start build/lendrobe themselves, one at a time.
(cd "$root" && LENDROBE_BUILD_DIR="$build" node --test tests/e2e/) || status=$?
exit "$status"
