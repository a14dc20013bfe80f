#!/usr/bin/env bash
# Checks that moving text between files lost nothing: every non-blank line of
# the old file is a line of one of the new files. A heading counts by its text,
# whatever its level. Prints the lines not found; fails when there are any.
#   scripts/lignes-conservees.sh <old file> <new file>...
# For instance, after a merge that touched the README:
#   git show <revision>:README.md > /tmp/ancien.md
#   scripts/lignes-conservees.sh /tmp/ancien.md README.md docs/*.md
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage : $0 <ancien fichier> <nouveau fichier>..." >&2; exit 2; }
ancien=$1
shift
normaliser() { sed -e 's/^#\{1,6\} //' -e 's/[[:space:]]*$//' -e '/^$/d' "$@"; }
manquantes=$(normaliser "$ancien" | sort -u | comm -23 - <(normaliser "$@" | sort -u))
if [[ -n $manquantes ]]; then
  printf '%s\n' "$manquantes"
  echo "lignes-conservees.sh : $(printf '%s\n' "$manquantes" | wc -l) ligne(s) de $ancien introuvable(s)" >&2
  exit 1
fi
echo "lignes-conservees.sh : les $(normaliser "$ancien" | sort -u | wc -l) lignes distinctes de $ancien sont toutes là"
