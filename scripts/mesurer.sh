#!/usr/bin/env bash
# Builds the benchmarks' tree (preset "bancs": the framework and bench/, no
# tests) and runs every benchmark under bench/, one after the
# other (timings are only meaningful on an otherwise idle machine). Extra
# arguments go to each benchmark, e.g. --benchmark_repetitions=3.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
scripts/dependances.sh outil bancs
cmake --preset bancs
cmake --build --preset bancs
for banc in build/bancs/bench/banc_*; do
  [ -x "$banc" ] || continue
  echo "== $(basename "$banc")"
  "$banc" "$@"
done
