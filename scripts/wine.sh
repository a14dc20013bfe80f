#!/usr/bin/env bash
# The Wine of the Windows tests: its prefix lives in the build folder, plays
# Windows 10 as the users' machines do (a new prefix plays Windows 7), and one
# persistent server serves every test process (without it each costs seconds).
#   scripts/wine.sh demarrer <dossier de construction>   prefix ready, server up
#   scripts/wine.sh arreter <dossier de construction>    server stopped
set -euo pipefail
action=${1:?demarrer ou arreter}
construction=$(readlink -f "${2:?dossier de construction}")
export WINEPREFIX=$construction/wine WINEDEBUG=-all
chargeur=/usr/lib/wine/wine64
case $action in
  demarrer)
    mkdir -p "$WINEPREFIX"
    # Wine's helper processes inherit these streams: none may be a pipe that
    # a caller waits on.
    # A server already running for this prefix makes it answer 2; the check
    # below tells whether the prefix works.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
      "$chargeur" wineboot -i </dev/null >/dev/null 2>&1
    fi
    # Waits until the prefix answers.
    "$chargeur" cmd /c exit </dev/null >/dev/null 2>&1
    # The system version every program of the prefix is shown; written again
    # on each start, with the same value, so that an older prefix follows.
    "$chargeur" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f \
      </dev/null >/dev/null 2>&1
    ;;
  arreter)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *) echo "Action inconnue : $action" >&2; exit 2 ;;
esac
