#!/usr/bin/env bash
# Builds everything and runs every test. Optional argument: the preset,
# "defaut" (the default), "sanitiseurs" (AddressSanitizer and
# UndefinedBehaviorSanitizer), "concurrence" (ThreadSanitizer: only the test
# programs that start threads, and their tests) or "windows" (cross-built with
# MinGW-w64, tests under Wine).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
preset=${1:-defaut}
if [[ $preset == windows ]]; then
  scripts/dependances.sh windows
else
  scripts/dependances.sh outil tests
fi
cmake --preset "$preset"
cmake --build --preset "$preset"
if [[ $preset == windows ]]; then
  scripts/wine.sh demarrer build/windows
  trap 'scripts/wine.sh arreter build/windows' EXIT
fi
ctest --preset "$preset"
