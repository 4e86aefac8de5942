#!/usr/bin/env bash
# Runs Lighthouse (npm, pinned in package.json) on the app with Debian's Chromium and prints
# the scores and the paint timings, for the mobile preset (its default throttling: a slow
# phone on a 1.6 Mbit/s, 150 ms link) and the desktop preset. A figure to report
# (bench/README.md), never a check.
#
#   bench/page/lighthouse.sh [runs per preset, default 3]
#
# Uses build/lendrobe (or LENDROBE_BUILD_DIR / LENDROBE_BIN) on a temporary copy of the sample
# bundle; the reports stay in the temporary folder printed at the end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs="${1:-3}"
binary="${LENDROBE_BIN:-${LENDROBE_BUILD_DIR:-$root/build}/lendrobe}"
lighthouse="$root/node_modules/.bin/lighthouse"
[[ -x "$lighthouse" ]] || { echo "lighthouse.sh: run scripts/install-deps.sh tests first (npm ci)" >&2; exit 1; }
[[ -x "$binary" ]] || { echo "lighthouse.sh: build the app first ($binary)" >&2; exit 1; }

work="$(mktemp -d)"
cp -r "$root/resources" "$work/Bundle"
mkdir "$work/Documents"
"$binary" --no-browser --port 0 --bundle "$work/Bundle" --documents "$work/Documents" >"$work/app.out" 2>&1 &
app=$!
trap 'kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true' EXIT
address=""
for _ in $(seq 100); do
  address="$(sed -n 's/^Open \(http:[^ ]*\)$/\1/p' "$work/app.out")"
  [[ -n "$address" ]] && break
  sleep 0.1
done
[[ -n "$address" ]] || { echo "lighthouse.sh: lendrobe printed no address:" >&2; cat "$work/app.out" >&2; exit 1; }

export CHROME_PATH="${LENDROBE_CHROMIUM:-/usr/bin/chromium}"
printf '%-8s %3s %11s %13s %14s %8s %8s %6s %9s\n' preset run performance accessibility best-practices FCP LCP CLS "TBT"
for preset in mobile desktop; do
  for run in $(seq "$runs"); do
    report="$work/$preset-$run.json"
    extra=()
    [[ "$preset" == desktop ]] && extra=(--preset=desktop)
    # Lighthouse now and then loses the trace of a load (NO_NAVSTART): such a run is made again.
    ok=""
    for attempt in 1 2 3; do
      if "$lighthouse" "$address" "${extra[@]}" --quiet --output=json --output-path="$report" \
        --only-categories=performance,accessibility,best-practices \
        --chrome-flags="--headless=new --no-sandbox --disable-gpu" >/dev/null 2>"$work/$preset-$run.err"; then
        ok=yes
        break
      fi
    done
    [[ -n "$ok" ]] || { echo "lighthouse.sh: Lighthouse failed ($preset, run $run):" >&2; tail -5 "$work/$preset-$run.err" >&2; exit 1; }
    jq -r --arg preset "$preset" --arg run "$run" '[$preset, $run,
        (.categories.performance.score * 100 | round), (.categories.accessibility.score * 100 | round),
        (.categories["best-practices"].score * 100 | round),
        (.audits["first-contentful-paint"].numericValue / 1000 * 100 | round / 100 | tostring + " s"),
        (.audits["largest-contentful-paint"].numericValue / 1000 * 100 | round / 100 | tostring + " s"),
        (.audits["cumulative-layout-shift"].numericValue * 1000 | round / 1000),
        (.audits["total-blocking-time"].numericValue | round | tostring + " ms")] | @tsv' "$report" |
      awk -F'\t' '{ printf "%-8s %3s %11s %13s %14s %8s %8s %6s %9s\n", $1, $2, $3, $4, $5, $6, $7, $8, $9 }'
  done
done
echo "Reports: $work"
trap - EXIT
kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true
