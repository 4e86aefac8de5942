#!/usr/bin/env bash
# Draws bench/actions.png from the JSON output of actions_bench:
#   actions_bench --lendrobe build/lendrobe --generator build/tools/generate_documents --out after.json
#   bench/plot_actions.sh after.json [before.json] [bench/actions.png]
# Median wall time per action against the item count, log-log; with a second file, its
# figures are drawn dashed beside them (the same actions before a change).
set -euo pipefail
after="${1:?usage: plot_actions.sh AFTER_JSON [BEFORE_JSON] [OUTPUT_PNG]}"
before="${2:-}"
output="${3:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/actions.png}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

actions=("first closet screen" "closet tab" "browse tab, first" "browse tab, again" "search" "sort" "scroll" "open item" "borrow" "Ok")
colours=("#9400d3" "#009e73" "#cc79a7" "#56b4e9" "#e69f00" "#c8b400" "#0072b2" "#e51e10" "#000000" "#a0522d")

# One data file per action and run: lines "items median_ms".
tabulate() {
  local input="$1" stem="$2" i=0
  for action in "${actions[@]}"; do
    jq -r --arg a "$action" '.sizes[] | select(.actions[$a] != null and .actions[$a].samples > 0) | "\(.items) \(.actions[$a].median_ms)"' \
      "$input" > "$work/$stem-$i.dat"
    i=$((i + 1))
  done
}
tabulate "$after" after
[[ -n "$before" ]] && tabulate "$before" before

plots=()
for i in "${!actions[@]}"; do
  plots+=("'$work/after-$i.dat' using 1:2 with linespoints lw 2 lc rgb '${colours[$i]}' pt 7 title '${actions[$i]}'")
  if [[ -n "$before" ]]; then
    plots+=("'$work/before-$i.dat' using 1:2 with linespoints dt 2 lc rgb '${colours[$i]}' pt 6 notitle")
  fi
done
joined="$(IFS=,; echo "${plots[*]}")"

gnuplot <<GNUPLOT
set terminal pngcairo size 1000,650 font "DejaVu Sans,10"
set output "$output"
set logscale xy
set xrange [500:2000000]
set xlabel "items in the document"
set ylabel "median wall time per action (ms)"
set title "A person's actions over HTTP$( [[ -n "$before" ]] && echo " (dashed: before)")"
set key outside right top
set grid
set arrow from graph 0, first 100 to graph 1, first 100 nohead dt 3 lc rgb "#888888"
plot $joined
GNUPLOT
echo "wrote $output"
