#!/usr/bin/env bash
# The test programs of the document store (model_tests), the catalogue (browse_tests) and the
# toolkit with its console (platform_tests), with the program the catalogue's command tests run
# (lendrobe), built with ThreadSanitizer into build-tsan/ (the
# tsan preset) and run whole. Exits non-zero on any failed test or any ThreadSanitizer report.
#
# tests/sanitizers/tsan.supp holds the reports that are about libstdc++, not this code; each
# entry says why. The disk-full test is left out: it forks a process that runs threads, and
# ThreadSanitizer cannot follow threads started after such a fork.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tsan"
cd "$root"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake --preset tsan >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target model_tests browse_tests platform_tests lendrobe
export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 die_after_fork=0 suppressions=$root/tests/sanitizers/tsan.supp"
status=0
for program in model browse platform; do
  # Each program runs in its own test folder, as CTest runs it.
  (cd "$build/tests/$program" && "./${program}_tests" --gtest_brief=1 \
    --gtest_filter=-DocumentSaveRefusals.ADiskThatFillsUpKeepsThePreviousDocument) || status=$?
done
exit "$status"
