#!/usr/bin/env bash
# Checks what reaches users, as CI does (run as root: it installs a package).
#  1. Builds the tool's Debian package, checks it with lintian (no error, no
#     warning) and for its manual pages and metadata, installs it with apt-get
#     and runs the installed talvane once with a temporary HOME.
#  2. Installs the framework into a temporary prefix, compiles each installed
#     header alone against its library's installed target (tests/installation),
#     then builds the example application (exemples/application-minimale)
#     against that prefix, never the build tree, and runs it twice.
#  3. Builds the framework's development package, checks it with lintian,
#     installs it with apt-get, builds the example with a plain find_package
#     and runs it twice; an application asking for another major version
#     fails to configure. The package is removed at the end.
# The tool's package stays installed; `apt-get remove -y talvane` removes it.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

source scripts/commun.sh
source scripts/exemple-commun.sh

[[ $(id -u) -eq 0 ]] || echec "lancez-le en root : il installe le paquet de talvane avec apt-get"
scripts/dependances.sh outil tests paquet
cmake --preset defaut >/dev/null
cmake --build --preset defaut --target talvane cadriciel

temp=$(mktemp -d)
nettoyer() {
  rm -rf "$temp"
  if dpkg-query -W libcommunproduits-dev >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -o DPkg::Lock::Timeout=300 \
      libcommunproduits-dev >/dev/null
  fi
}
trap nettoyer EXIT

# Runs the example built in $1 twice, every folder it writes in $2 (the hives,
# the common data of its parameter store), and checks what it writes.
executer_exemple() {
  local passage sortie
  mkdir -p "$2/home"
  for passage in 1 2; do
    sortie=$(timeout 60 env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$2/home" \
      KV_REGISTRE_MACHINE="$2/registre-machine" KV_REGISTRE_UTILISATEUR="$2/registre-utilisateur" \
      KV_DONNEES_COMMUNES="$2/communes" "$1/application-minimale" </dev/null)
    printf '%s\n' "$sortie"
    verifier_sortie_exemple "$passage" "$sortie"
  done
}

# 1. The package of the tool.
paquets=build/defaut/paquets
rm -f "$paquets"/talvane_*.deb
(cd build/defaut && cpack -G DEB)
paquet=$(echo "$paquets"/talvane_*.deb)
ls -l "$paquet"
dpkg-deb --info "$paquet"
# Debian's own checker: any error or warning fails (its notes are printed).
lintian --fail-on error,warning --display-info "$paquet" ||
  echec "lintian refuse le paquet (erreurs ou avertissements ci-dessus)"
contenu=$(dpkg-deb --contents "$paquet")
for fichier in /usr/share/man/man1/talvane.1.gz /usr/share/man/fr/man1/talvane.1.gz \
  /usr/share/doc/talvane/copyright /usr/share/doc/talvane/changelog.gz; do
  [[ $contenu == *" .$fichier"* ]] || echec "le paquet n'a pas $fichier"
done
# ICU is loaded at run time, so nothing but this check sees it missing.
dependances=$(dpkg-deb --field "$paquet" Depends)
for attendu in libicu libpugixml1v5; do
  [[ $dependances == *"$attendu"* ]] || echec "le paquet ne dépend pas de $attendu : $dependances"
done
(cd "$paquets" && DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -o DPkg::Lock::Timeout=300 ./talvane_*.deb)

# The machine hive goes to the temporary folder too, so that the run leaves
# nothing on the machine.
mkdir "$temp/home"
sortie=$(echo | timeout 60 env -u XDG_CONFIG_HOME HOME="$temp/home" \
  KV_REGISTRE_MACHINE="$temp/registre-machine" /usr/bin/talvane)
printf '%s\n' "$sortie"
[[ $sortie == *"Le dossier a été créé avec succès."* ]] || echec "talvane installé n'a pas créé le dossier"
[[ -d $temp/home/.config/Microsoft/Spelling ]] || echec "le dossier de talvane installé est absent"

# 2. The framework, installed and used from outside the build tree.
prefixe=$temp/prefixe
cmake --install build/defaut --prefix "$prefixe" --component CommunProduits
cmake -S tests/installation -B "$temp/verification" -G Ninja -DCMAKE_PREFIX_PATH="$prefixe"
cmake --build "$temp/verification"

exemple=$temp/exemple
cmake -S exemples/application-minimale -B "$exemple" -G Ninja -DCMAKE_PREFIX_PATH="$prefixe"
grep -qx "CommunProduits_DIR:PATH=$prefixe/lib/cmake/CommunProduits" "$exemple/CMakeCache.txt" ||
  echec "l'exemple n'a pas trouvé le cadriciel installé dans $prefixe"
cmake --build "$exemple"
verifier_hors_arbre "$exemple"
executer_exemple "$exemple" "$temp/execution-prefixe"

# 3. The framework's development package: from it alone, an application
# builds with nothing on cmake's command line.
rm -f "$paquets"/libcommunproduits-dev_*.deb
(cd build/defaut && cpack --config CPackCadriciel.cmake)
developpement=$(echo "$paquets"/libcommunproduits-dev_*.deb)
ls -l "$developpement"
dpkg-deb --info "$developpement"
contenu=$(dpkg-deb --contents "$developpement")
printf '%s\n' "$contenu"
# Every build helper of the sources, with its templates, comes along.
for aide in cmake/Incorporer*.cmake cmake/Enregistrement*.in; do
  [[ $contenu == *" ./usr/lib/cmake/CommunProduits/${aide#cmake/}"* ]] ||
    echec "le paquet de développement n'installe pas ${aide#cmake/}"
done
dependances=$(dpkg-deb --field "$developpement" Depends)
for attendu in libpugixml-dev libicu; do
  [[ $dependances == *"$attendu"* ]] ||
    echec "le paquet de développement ne dépend pas de $attendu : $dependances"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/defaut/CMakeCache.txt)
[[ $(dpkg-deb --field "$developpement" Version) == "$version" ]] ||
  echec "le paquet de développement ne porte pas la version $version du projet"
# Errors and warnings alike fail the check; information is shown.
lintian --fail-on error,warning --info "$developpement"
(cd "$paquets" && DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -o DPkg::Lock::Timeout=300 ./libcommunproduits-dev_*.deb)

exemple=$temp/exemple-paquet
cmake -S exemples/application-minimale -B "$exemple" -G Ninja
grep -qx "CommunProduits_DIR:PATH=/usr/lib/cmake/CommunProduits" "$exemple/CMakeCache.txt" ||
  echec "l'exemple n'a pas trouvé le cadriciel du paquet de développement"
cmake --build "$exemple"
verifier_hors_arbre "$exemple"
executer_exemple "$exemple" "$temp/execution-paquet"
verifier_version_refusee "$version"
