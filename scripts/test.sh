#!/usr/bin/env bash
# Installs what is missing, builds (the same configuration as scripts/run.sh, so nothing the
# app needs is built twice) and runs the tests.
#
#   scripts/test.sh          the C++ tests (CTest), then the real-browser tests (node's test
#                            runner driving Debian's Chromium through playwright-core)
#   scripts/test.sh --deep   that, then a race pass (every test three times, four at once, in a
#                            random order), the C++ tests again built with AddressSanitizer +
#                            UndefinedBehaviorSanitizer (build-asan/), the store's, catalogue's
#                            and toolkit's tests with ThreadSanitizer (build-tsan/, scripts/tsan.sh),
#                            the benchmarks built, and a 30-second run of each fuzz target
#                            (clang's libFuzzer, build-fuzz/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LENDROBE_BUILD_DIR:-$root/build}"
deep=0
case "${1:-}" in
  "") ;;
  --deep) deep=1 ;;
  -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
  *) echo "test.sh: unknown argument '$1' (see --help)" >&2; exit 64 ;;
esac

step() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }

"$root/scripts/install-deps.sh" tests
step "build"
"$root/scripts/build.sh"

status=0
step "C++ tests"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)") || status=$?

step "browser tests"
# The browser tests start build/lendrobe themselves, one at a time.
(cd "$root" && LENDROBE_BUILD_DIR="$build" node --test tests/e2e/) || status=$?

if ((deep)); then
  step "race pass"
  # The two drills (label "drill") are long single runs with their own scratch folders; the
  # pass above ran them once.
  (cd "$build" && ctest --output-on-failure --repeat until-fail:3 --parallel 4 --schedule-random \
    --label-exclude drill) || status=$?

  step "benchmarks build"
  "$root/scripts/build.sh" benchmarks || status=$?

  step "AddressSanitizer + UndefinedBehaviorSanitizer"
  (cd "$root" && cmake --workflow --preset asan) || status=$?

  step "ThreadSanitizer"
  "$root/scripts/tsan.sh" || status=$?

  step "fuzzing"
  "$root/scripts/fuzz.sh" || status=$?
fi
step "done: exit $status"
exit "$status"
