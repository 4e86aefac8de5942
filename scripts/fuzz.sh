#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs them.
#
#   scripts/fuzz.sh                 every target for 30 s (the ctest runs of the fuzz build)
#   scripts/fuzz.sh --seconds 600   every target for 10 minutes
#   scripts/fuzz.sh --long TARGET   one target until 10 million executions or one hour,
#                                   whichever comes first, niced, corpus kept in
#                                   build-fuzz/long-corpus/TARGET, log in build-fuzz/TARGET.log
#                                   (with --seconds N, N seconds instead of the hour)
#
# Targets: fuzz_user_document fuzz_catalogue_query fuzz_image_decoder fuzz_storyboard
# fuzz_ui_event. A finding is written to build-fuzz/findings/; rerun it with
# build-fuzz/TARGET FILE.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LENDROBE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
targets=(fuzz_user_document fuzz_catalogue_query fuzz_image_decoder fuzz_storyboard fuzz_ui_event)
seconds=30
seconds_given=""
long=""
while (($#)); do
  case "$1" in
    --seconds) seconds="${2:?--seconds needs a number}"; seconds_given=1; shift 2 ;;
    --long) long="${2:?--long needs a target}"; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "fuzz.sh: unknown argument '$1' (see --help)" >&2; exit 64 ;;
  esac
done
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "fuzz.sh: --seconds wants a whole number of seconds" >&2; exit 64
fi
if [[ -n "$long" ]] && ! printf '%s\n' "${targets[@]}" | grep -qx "$long"; then
  echo "fuzz.sh: no target '$long' (one of: ${targets[*]})" >&2; exit 64
fi

"$root/scripts/install-deps.sh" tests
cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLENDROBE_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --parallel "$(nproc)" ${long:+--target "$long"}

if [[ -z "$long" ]]; then
  cd "$build"
  exec ctest --output-on-failure
fi

corpus="$build/long-corpus/$long"
mkdir -p "$corpus" "$build/findings"
dictionary=()
case "$long" in
  fuzz_user_document|fuzz_catalogue_query) dictionary=(-dict="$root/tests/fuzz/user_document.dict") ;;
  fuzz_storyboard) dictionary=(-dict="$root/tests/fuzz/storyboard.dict") ;;
  fuzz_ui_event) dictionary=(-dict="$root/tests/fuzz/ui_event.dict") ;;
esac
export UBSAN_OPTIONS=print_stacktrace=1
long_seconds=3600
[[ -n "$seconds_given" ]] && long_seconds="$seconds"
# -timeout=60: a starved process on a shared machine must not pass for a hang.
exec nice -n 19 "$build/$long" -runs=10000000 -max_total_time="$long_seconds" -rss_limit_mb=2048 -timeout=60 \
  -max_len=8192 "${dictionary[@]}" -print_final_stats=1 -artifact_prefix="$build/findings/$long-" \
  "$corpus" "$root/tests/fuzz/corpus/$long" >"$build/$long.log" 2>&1
