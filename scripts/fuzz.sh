#!/usr/bin/env bash
# Coverage-guided fuzzing with clang's libFuzzer: builds the fuzz targets alone
# (preset "fuzz": clang 14, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a fixed time, two at a time, from its corpus
# (tests/fuzz/corpus/<cible>) and its seeds (tests/fuzz/graines/<cible>).
# A crash, a sanitizer's report, a leak, a slow input or a property that does
# not hold fails the run: the target's report is printed with the input (in
# base64), which is kept in build/fuzz/fautes/.
#
#   scripts/fuzz.sh [-c] [-t secondes] [cible...]
#
# -t: the time of each target (60 s by default); the targets: fuzz_version...
# (all by default). Without -c what a run finds is thrown away, so that CI
# leaves the tree as it was; with -c (scripts/fuzz-campagne.sh) the inputs
# that reach new code are added to the corpus, minimised (-merge=1), for
# review and commit.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
racine=$PWD

campagne=0
duree=60
while getopts "ct:" option; do
  case $option in
    c) campagne=1 ;;
    t) duree=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
cibles=("$@")
if [[ ${#cibles[@]} -eq 0 ]]; then
  cibles=(fuzz_parametres_xml fuzz_ruche_registre fuzz_version fuzz_ressource_version
          fuzz_formateur_binaire fuzz_serialisateurs fuzz_descriptions_services)
fi

# The formats whose files are read up to a size: their inputs go a little past
# it (8 MiB for the parameter documents, 4 MiB for a hive).
declare -A longueurs=([fuzz_parametres_xml]=8400000 [fuzz_ruche_registre]=4200000)

scripts/dependances.sh outil tests fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

sortie=$racine/build/fuzz/executions
rm -rf "$sortie"
mkdir -p "$sortie" "$racine/build/fuzz/fautes"

# Runs one target; its report goes to $sortie/<cible>.log. Paths are absolute:
# a target may change its current folder.
executer() {
  local cible=$1 nom=${1#fuzz_}
  local travail=$sortie/$cible corpus=$racine/tests/fuzz/corpus/$nom
  local fautes=$racine/build/fuzz/fautes/$cible
  mkdir -p "$travail" "$corpus" "$fautes"
  "$racine/build/fuzz/tests/fuzz/$cible" -max_total_time="$duree" -timeout=30 \
    -max_len="${longueurs[$cible]:-4096}" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$fautes/" "$travail" "$corpus" "$racine/tests/fuzz/graines/$nom" \
    >"$sortie/$cible.log" 2>&1
}

# Adds to the corpus the inputs of the run that reach code that neither the
# corpus nor the seeds reach.
fusionner() {
  local cible=$1 nom=${1#fuzz_}
  local connus=$sortie/$cible.connus corpus=$racine/tests/fuzz/corpus/$nom
  mkdir -p "$connus"
  cp "$corpus"/* "$racine/tests/fuzz/graines/$nom"/* "$connus"/ 2>/dev/null || true
  local avant
  avant=$(ls "$connus")
  # The generators remake the large shapes in a moment: the corpus keeps what
  # is small enough to be read in the repository.
  find "$sortie/$cible" -type f -size +64k -delete
  "$racine/build/fuzz/tests/fuzz/$cible" -merge=1 -max_len="${longueurs[$cible]:-4096}" \
    -rss_limit_mb=2048 "$connus" "$sortie/$cible" >>"$sortie/$cible.log" 2>&1
  for fichier in "$connus"/*; do
    grep -qxF "$(basename "$fichier")" <<<"$avant" || cp "$fichier" "$corpus"/
  done
}

echec=0
rapporter() {
  local cible=$1 statut=$2
  local stats
  stats=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$sortie/$cible.log" | tail -1 || true)
  if [[ $statut -eq 0 ]]; then
    echo "fuzz : $cible : $stats"
    [[ $campagne -eq 1 ]] && fusionner "$cible"
    return 0
  fi
  echec=1
  echo "fuzz : ÉCHEC de $cible (code $statut)" >&2
  tail -n 60 "$sortie/$cible.log" >&2
  local entree
  entree=$(grep -oE "Test unit written to [^ ]+" "$sortie/$cible.log" | tail -1 | cut -d' ' -f5)
  if [[ -n $entree && -f $entree ]]; then
    echo "fuzz : l'entrée ($(stat -c %s "$entree") octets, en base64, coupée à 64 Kio) : $entree" >&2
    head -c 49152 "$entree" | base64 -w 120 >&2
  fi
}

# Two at a time: the CI machine has two cores.
declare -A enCours=()
attendre_une() {
  local statut=0 fini
  wait -n -p fini "${!enCours[@]}" || statut=$?
  rapporter "${enCours[$fini]}" "$statut"
  unset "enCours[$fini]"
}
for cible in "${cibles[@]}"; do
  while [[ ${#enCours[@]} -ge 2 ]]; do attendre_une; done
  executer "$cible" &
  enCours[$!]=$cible
done
while [[ ${#enCours[@]} -gt 0 ]]; do attendre_une; done
exit $echec
