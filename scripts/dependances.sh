#!/usr/bin/env bash
# Makes sure the Debian packages of the named lists are installed: installs the
# missing ones when run as root, otherwise says which to install and stops.
#   scripts/dependances.sh <list>...    a list is scripts/paquets/<list>.txt
#   scripts/dependances.sh tout         every list (what CI installs)
# Each job names only the lists it needs: outil (lancer.sh), outil tests
# (tester.sh), windows (the Windows commands), outil bancs (mesurer.sh),
# outil tests paquet (installation.sh).
set -euo pipefail
dossier=$(dirname "$(readlink -f "$0")")/paquets

echec() {
  echo "dependances.sh : $*" >&2
  exit 2
}

[[ $# -gt 0 ]] || echec "donnez les listes voulues parmi : $(cd "$dossier" && ls *.txt | sed 's/\.txt$//' | tr '\n' ' ')"
listes=()
for liste in "$@"; do
  if [[ $liste == tout ]]; then
    listes+=("$dossier"/*.txt)
  elif [[ $liste =~ ^[a-z0-9-]+$ && -f $dossier/$liste.txt ]]; then
    listes+=("$dossier/$liste.txt")
  else
    echec "liste inconnue : $liste (scripts/paquets/ n'a pas de $liste.txt)"
  fi
done
mapfile -t paquets < <(sed 's/#.*//; s/^[[:space:]]*//; s/[[:space:]]*$//; /^$/d' "${listes[@]}" | sort -u)

manquants=()
for paquet in "${paquets[@]}"; do
  statut=$(dpkg-query -W -f='${Status}' "$paquet" 2>/dev/null || true)
  [[ "$statut" == "install ok installed" ]] || manquants+=("$paquet")
done
[[ ${#manquants[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  # Recommended packages are left out: a list names all that its job needs.
  apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "${manquants[@]}"
else
  echo "Paquets manquants : ${manquants[*]}" >&2
  echo "Installez-les avec : sudo apt-get install -y --no-install-recommends ${manquants[*]}" >&2
  exit 1
fi
