#!/usr/bin/env bash
# A long local fuzzing campaign: each target runs for an hour (or the seconds
# given) and the inputs that reach new code join its corpus in
# tests/fuzz/corpus/ (see docs/fuzzing.md for what to do with them).
#
#   scripts/fuzz-campagne.sh [secondes par cible] [cible...]
set -euo pipefail
ici=$(dirname "$(readlink -f "$0")")
exec "$ici/fuzz.sh" -c -t "${1:-3600}" "${@:2}"
