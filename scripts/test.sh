#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole test suite:
# the C++ tests (CTest), then the real-browser tests (node's test runner driving Chromium),
# then the C++ tests again built with AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan/, the "asan" CMake preset), then a 30-second run of each fuzz target (clang's
# libFuzzer under the same sanitizers, build-fuzz/). LENDROBE_QUICK_TESTS=1 skips the last two,
# which build everything twice more.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LENDROBE_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DLENDROBE_WERROR=ON

status=0
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)") || status=$?

# The browser tests start build/lendrobe themselves, one at a time.
(cd "$root" && LENDROBE_BUILD_DIR="$build" node --test tests/e2e/) || status=$?

if [[ "${LENDROBE_QUICK_TESTS:-0}" != 1 ]]; then
  (cd "$root" && cmake --workflow --preset asan) || status=$?
  "$root/scripts/fuzz.sh" || status=$?
fi
exit "$status"
