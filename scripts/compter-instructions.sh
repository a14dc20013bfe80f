#!/usr/bin/env bash
# Instructions per call of the benchmarks' out-of-line bodies (functions whose
# name holds "AllerRetour"), counted by callgrind: unlike times,
# the same on a busy machine and an idle one. Builds the optimised tree first.
# Usage: scripts/compter-instructions.sh [banc_nom [filtre]] ; without
# arguments, every benchmark that has such bodies.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
command -v valgrind >/dev/null || { echo "valgrind manque (apt-get install valgrind)" >&2; exit 1; }
cmake --preset bancs >/dev/null
cmake --build build/bancs --target banc_serialisation >/dev/null
sortie=$(mktemp -d)
trap 'rm -rf "$sortie"' EXIT

# mesurer BANC NOM DUREE FICHIER: the collected total and the calls to the
# bodies, for one run of the benchmark NOM lasting about DUREE seconds.
mesurer() {
  local banc=$1 nom=$2 duree=$3 fichier=$4
  valgrind --tool=callgrind --callgrind-out-file="$fichier" \
    --toggle-collect='*AllerRetour*' \
    "build/bancs/bench/$banc" --benchmark_filter="^${nom}\$" --benchmark_min_time="$duree" \
    >/dev/null 2>&1
  callgrind_annotate --tree=caller "$fichier" 2>/dev/null | awk '
    /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1 }
    /^$/ { bloc = 0 }
    /< .*BM_.*\([0-9,]+x\)/ { match($0, /\(([0-9,]+)x\)/); n = substr($0, RSTART + 1, RLENGTH - 3)
                               gsub(",", "", n); bloc += n }
    /\*  .*AllerRetour/ { appels += bloc; bloc = 0 }
    END { print total + 0, appels + 0 }'
}

# compter BANC FILTRE: per benchmark the filter selects, the difference of a
# short and a long run, so that one-time costs (the first call's) drop out.
compter() {
  local banc=$1 filtre=$2
  local noms
  noms=$("build/bancs/bench/$banc" --benchmark_list_tests --benchmark_filter="$filtre")
  for nom in $noms; do
    local base="$sortie/$banc.$(echo "$nom" | tr '/:' '__')"
    read -r total1 appels1 < <(mesurer "$banc" "$nom" 0.05 "$base.court.out")
    read -r total2 appels2 < <(mesurer "$banc" "$nom" 1 "$base.long.out")
    if [ "$appels2" -gt "$appels1" ]; then
      printf '%-32s %10d instructions par aller-retour (%d appels de plus)\n' "$nom" \
        $(((total2 - total1) / (appels2 - appels1))) $((appels2 - appels1))
    else
      printf '%-32s pas assez d appels comptés\n' "$nom"
    fi
  done
}

if [ $# -gt 0 ]; then
  compter "$1" "${2:-.}"
else
  compter banc_serialisation .
fi
