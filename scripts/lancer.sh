#!/usr/bin/env bash
# Builds the tool alone (preset "outil": no tests, no benchmarks, so only the
# packages of the list "outil") and runs it. With the argument "windows":
# builds talvane.exe with MinGW-w64 and runs it under Wine (prefix in
# build/windows/wine).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
preset=${1:-outil}
case $preset in
  outil) scripts/dependances.sh outil ;;
  windows) scripts/dependances.sh windows ;;
  *) scripts/dependances.sh outil tests ;;
esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target talvane
if [[ $preset == windows ]]; then
  scripts/wine.sh demarrer build/windows
  trap 'scripts/wine.sh arreter build/windows' EXIT
  WINEPREFIX=$PWD/build/windows/wine WINEDEBUG=-all /usr/lib/wine/wine64 build/windows/talvane/talvane.exe
else
  exec "build/$preset/talvane/talvane"
fi
