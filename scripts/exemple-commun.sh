# Checks of the example application built against an installed framework,
# shared by scripts/installation.sh (Debian package, prefix) and
# scripts/sdk-windows.sh (Windows archive). Sourced after scripts/commun.sh
# (echec), from the source tree's root.

# The build files of the example in $1 name neither the framework's sources
# nor a build tree of this checkout: the framework came from the package.
verifier_hors_arbre() {
  if grep -q -e "$PWD/CommunProduits" -e "$PWD/build" "$1/build.ninja"; then
    echec "l'exemple de $1 est construit avec l'arbre des sources ou de construction"
  fi
}

# What the example writes in its run number $1, given in $2 (line ends CR LF
# or LF): its service's line, the version its build recorded, the counter of
# runs its parameter store read back, then the closing notification.
verifier_sortie_exemple() {
  local attendu sortie
  attendu=$(printf '%s\n' \
    "Bonjour depuis une application du cadriciel." \
    "Version de l'application : 1.2.0.0" \
    "Exécution n° $1 d'après les paramètres." \
    "Notification de fermeture reçue.")
  sortie=$(printf '%s' "$2" | tr -d '\r')
  [[ $sortie == "$attendu" ]] ||
    echec "l'exemple, exécution $1, a écrit :
$sortie
au lieu de :
$attendu"
}

# An application asking for a version of the framework that the package does
# not promise (another major version, or a later minor one) fails to
# configure, and CMake's message names both versions. Arguments: the version
# of the package, then what cmake takes to find it (prefix, toolchain).
verifier_version_refusee() {
  local version=$1 demande projet journal
  shift
  projet=$(mktemp -d)
  for demande in 2 1.1; do
    mkdir -p "$projet/$demande"
    printf '%s\n' "cmake_minimum_required(VERSION 3.25)" \
      "project(VersionRefusee LANGUAGES CXX)" \
      "find_package(CommunProduits $demande CONFIG REQUIRED)" >"$projet/$demande/CMakeLists.txt"
    if journal=$(cmake -S "$projet/$demande" -B "$projet/$demande/construction" -G Ninja "$@" 2>&1); then
      rm -rf "$projet"
      echec "une application qui demande CommunProduits $demande se configure avec la version $version"
    fi
    if [[ $journal != *"compatible with requested version \"$demande\""* ||
      $journal != *"version: $version"* ]]; then
      rm -rf "$projet"
      echec "le refus de CommunProduits $demande ne nomme pas les deux versions :
$journal"
    fi
    echo "CommunProduits $demande refusé par le paquet $version, comme attendu"
  done
  rm -rf "$projet"
}
