#!/usr/bin/env bash
# Configures build/ (or $LENDROBE_BUILD_DIR) and builds the named targets, or everything the
# tests need when none is named. There is one configuration, warnings as errors included, so
# the run command and the test command share every object they both need.
#
#   scripts/build.sh                 the app, its tools and the test programs
#   scripts/build.sh lendrobe        the app alone (what scripts/run.sh builds)
#   scripts/build.sh benchmarks      the Google Benchmark programs
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LENDROBE_BUILD_DIR:-$root/build}"

configure=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLENDROBE_WERROR=ON)
# A compiler cache, where the machine has one, makes a second clone or a clean build quick.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [[ ! -f "$build/build.ninja" ]]; then
  cmake "${configure[@]}" >/dev/null
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
