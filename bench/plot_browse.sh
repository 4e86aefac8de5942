#!/usr/bin/env bash
# Draws bench/browse.png from the JSON output of browse_bench:
#   browse_bench --benchmark_out=browse.json --benchmark_out_format=json
#   bench/plot_browse.sh browse.json [bench/browse.png]
# One panel per sort order and query; CPU time against the item count, log-log: the engine's
# rebuild (repeated, and right after a change), the plain loop, SQLite stepping the whole
# list, and indexed SQLite reading the first screenful (60 rows).
set -euo pipefail
input="${1:?usage: plot_browse.sh BENCHMARK_JSON [OUTPUT_PNG]}"
output="${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/browse.png}"
data="$(mktemp)"
trap 'rm -f "$data"' EXIT

# Lines of the form: "name": "BM_Engine/items:1000/order:0/query:0/min_time:0.200",
# followed (within the same record) by "real_time": 12.3, "cpu_time": 12.3 and "time_unit":
# "us". A benchmark that times itself (".../manual_time", the thread's CPU time of the timed
# step) reports that time as real_time; the others are read from cpu_time.
awk '
  /"name": "BM_(Engine|EngineAfterChange|Floor|Sqlite|SqliteIndexed)\/items:/ {
    line = $0; sub(/.*"name": "BM_/, "", line); sub(/".*/, "", line)
    n = split(line, part, "/"); impl = part[1]
    items = part[2]; sub(/items:/, "", items)
    order = part[3]; sub(/order:/, "", order)
    query = part[4]; sub(/query:/, "", query)
    manual = line ~ /manual_time/
    want = 1; next
  }
  want && /"real_time":/ && manual { v = $2; sub(/,/, "", v); cpu = v + 0 }
  want && /"cpu_time":/ && !manual { v = $2; sub(/,/, "", v); cpu = v + 0 }
  want && /"time_unit":/ {
    u = $2; gsub(/[",]/, "", u)
    scale = (u == "ns") ? 0.001 : (u == "ms") ? 1000 : (u == "s") ? 1000000 : 1
    print impl, items, order, query, cpu * scale
    want = 0
  }
' "$input" | sort -k1,1 -k3,3n -k4,4n -k2,2n > "$data"

gnuplot <<GNUPLOT
set terminal pngcairo size 1500,1200 font "DejaVu Sans,10"
set output "$output"
set multiplot layout 3,3 title "Browse: CPU time per query (µs), log-log"
set logscale xy
set xlabel "items"
set ylabel "µs"
set key top left
set grid
orders = "price-up price-down distance-up"
queries = "no-inputs search category+size"
do for [o=0:2] {
  do for [q=0:2] {
    set title sprintf("order %s, %s", word(orders, o+1), word(queries, q+1))
    plot "$data" using (strcol(1) eq "Engine" && \$3 == o && \$4 == q ? \$2 : 1/0):5 with linespoints title "engine", \
         "$data" using (strcol(1) eq "EngineAfterChange" && \$3 == o && \$4 == q ? \$2 : 1/0):5 with linespoints title "engine after a change", \
         "$data" using (strcol(1) eq "Floor" && \$3 == o && \$4 == q ? \$2 : 1/0):5 with linespoints title "plain loop", \
         "$data" using (strcol(1) eq "Sqlite" && \$3 == o && \$4 == q ? \$2 : 1/0):5 with linespoints title "SQLite, whole list", \
         "$data" using (strcol(1) eq "SqliteIndexed" && \$3 == o && \$4 == q ? \$2 : 1/0):5 with linespoints title "indexed SQLite, first 60"
  }
}
unset multiplot
GNUPLOT
echo "wrote $output"
