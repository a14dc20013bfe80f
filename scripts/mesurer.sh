#!/usr/bin/env bash
# Builds the benchmarks' tree (preset "bancs": the framework and bench/, no
# tests) and runs every benchmark under bench/, one after the other (timings
# are only meaningful on an otherwise idle machine); the peers the benchmarks
# compare with come with the list "bancs". Extra arguments go to each
# benchmark; without any, each runs three times and reports the medians, from
# which the ratios are printed. Then, when valgrind is there, the instruction
# counts of the serialization round trips, which do not depend on the
# machine's load (scripts/compter-instructions.sh).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
scripts/dependances.sh outil bancs
cmake --preset bancs
cmake --build --preset bancs
[ $# -gt 0 ] || set -- --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
for banc in build/bancs/bench/banc_*; do
  [ -x "$banc" ] || continue
  echo "== $(basename "$banc")"
  "$banc" "$@"
done
if command -v valgrind >/dev/null; then
  echo "== instructions par aller-retour (callgrind)"
  scripts/compter-instructions.sh
fi
