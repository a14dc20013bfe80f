#!/usr/bin/env bash
# Checks what reaches users, as CI does (run as root: it installs a package).
#  1. Builds the tool's Debian package, checks it with lintian (no error, no
#     warning) and for its manual pages and metadata, installs it with apt-get
#     and runs the installed talvane once with a temporary HOME.
#  2. Installs the framework into a temporary prefix, compiles each installed
#     header alone against its library's installed target (tests/installation),
#     then builds the example application (exemples/application-minimale)
#     against that prefix, never the build tree, and runs it once.
# The package stays installed; `apt-get remove -y talvane` removes it.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
racine=$PWD

echec() {
  echo "installation.sh : $*" >&2
  exit 1
}

[[ $(id -u) -eq 0 ]] || echec "lancez-le en root : il installe le paquet de talvane avec apt-get"
scripts/dependances.sh outil tests paquet
cmake --preset defaut >/dev/null
cmake --build --preset defaut --target talvane cadriciel

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT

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
if grep -q -e "$racine/CommunProduits" -e "$racine/build" "$exemple/build.ninja"; then
  echec "l'exemple est construit avec l'arbre des sources ou de construction"
fi
sortie=$(timeout 60 "$exemple/application-minimale" </dev/null)
printf '%s\n' "$sortie"
[[ $sortie == "Bonjour depuis une application du cadriciel." ]] ||
  echec "l'exemple n'a pas écrit sa ligne"
