#!/usr/bin/env bash
# The framework's Windows archive (build/windows/paquets/): builds it from the
# windows preset and checks what it holds, then unpacks it into a temporary
# prefix, cross-builds the example application against it alone with the
# archive's own toolchain file, runs the .exe twice under Wine and checks its
# lines; an application asking for another major version fails to configure.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

source scripts/commun.sh
source scripts/exemple-commun.sh

scripts/dependances.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows --target cadriciel
paquets=build/windows/paquets
rm -f "$paquets"/communproduits-sdk-*.zip
(cd build/windows && cpack --config CPackCadriciel.cmake)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
racine=communproduits-sdk-$version-win64
archive=$paquets/$racine.zip
[[ -f $archive ]] || echec "archive $archive introuvable : elle porte la version $version du projet"
ls -l "$archive"
contenu=$(cmake -E tar tf "$archive")
printf '%s\n' "$contenu"
attendus=(lib/libkv_application.a include/CommunProduits/application/ApplicationKorvelConsole.h)
for fichier in CommunProduitsConfig.cmake CommunProduitsConfigVersion.cmake \
  CommunProduitsCibles.cmake BoiteOutilsMingw64.cmake cmake/Incorporer*.cmake cmake/Enregistrement*.in; do
  attendus+=("lib/cmake/CommunProduits/${fichier#cmake/}")
done
for attendu in "${attendus[@]}"; do
  grep -qx "$racine/$attendu" <<<"$contenu" || echec "l'archive ne contient pas $attendu"
done

temp=$(mktemp -d)
exemple=$temp/exemple
trap 'scripts/wine.sh arreter "$exemple" 2>/dev/null || true; rm -rf "$temp"' EXIT
archive=$(readlink -f "$archive")
(cd "$temp" && cmake -E tar xf "$archive")
sdk=$temp/$racine
for bibliotheque in "$sdk"/lib/libkv_*.a; do
  formats=$(x86_64-w64-mingw32-objdump -f "$bibliotheque" | sed -n 's/.*file format //p' | sort -u)
  [[ $formats == pe-x86-64 ]] ||
    echec "$(basename "$bibliotheque") n'est pas faite d'objets Windows x64 seulement : $formats"
done

# The toolchain file of the archive, nothing else: it makes find_package
# search the archive.
boite=$sdk/lib/cmake/CommunProduits/BoiteOutilsMingw64.cmake
cmake -S exemples/application-minimale -B "$exemple" -G Ninja --toolchain "$boite"
grep -qx "CommunProduits_DIR:PATH=$sdk/lib/cmake/CommunProduits" "$exemple/CMakeCache.txt" ||
  echec "l'exemple n'a pas trouvé le cadriciel de l'archive dépliée dans $sdk"
cmake --build "$exemple"
verifier_hors_arbre "$exemple"

programme=$exemple/application-minimale.exe
genre=$(file -b "$programme")
[[ $genre == *'PE32+ executable (console) x86-64'* ]] ||
  echec "l'exemple n'est pas un programme console Windows x64 : $genre"
# The C++ runtime is linked in, as the package's configuration asks.
dlls=$(x86_64-w64-mingw32-objdump -p "$programme" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
if grep -q -e libstdc -e libgcc -e libwinpthread <<<"$dlls"; then
  echec "l'exemple dépend d'une DLL du compilateur : $dlls"
fi
# The helpers' resources: the version (which the program prints below), and
# the application manifest where the package offers its helper.
sections=$(x86_64-w64-mingw32-objdump -h "$programme")
[[ $sections == *' .rsrc '* ]] || echec "l'exemple n'a pas de ressources"
if grep -qs 'function(kv_incorporer_manifeste' "$sdk"/lib/cmake/CommunProduits/*.cmake; then
  grep -q '<assembly' "$programme" || echec "l'exemple n'a pas de manifeste"
fi

# A pipe gets the lines in the process's 8-bit code page, 1252 here as on a
# French system.
scripts/wine.sh demarrer "$exemple"
for passage in 1 2; do
  sortie=$(WINEPREFIX=$exemple/wine WINEDEBUG=-all timeout 120 /usr/lib/wine/wine64 "$programme" \
    </dev/null | iconv -f CP1252 -t UTF-8)
  printf '%s\n' "$sortie"
  verifier_sortie_exemple "$passage" "$sortie"
done
scripts/wine.sh arreter "$exemple"

verifier_version_refusee "$version" --toolchain "$boite"
