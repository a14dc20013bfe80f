#!/usr/bin/env bash
# Builds the Windows archive of the tool (build/windows/paquets/) and checks
# that it holds talvane.exe alone, a 64-bit Windows program that needs no DLL
# but the system's.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
source scripts/commun.sh
scripts/dependances.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows --target talvane
rm -f build/windows/paquets/talvane-*.zip
(cd build/windows && cpack -G ZIP)
archive=$(echo build/windows/paquets/talvane-*-win64.zip)
[[ -f $archive ]] || echec "archive introuvable"
ls -l "$archive"
contenu=$(cmake -E tar tf "$archive")
[[ $contenu == talvane.exe ]] || echec "l'archive doit contenir talvane.exe seul : $contenu"
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
archive=$(readlink -f "$archive")
(cd "$temp" && cmake -E tar xf "$archive")
genre=$(file -b "$temp/talvane.exe")
echo "$genre"
[[ $genre == *'PE32+ executable (console) x86-64'* ]] ||
  echec "talvane.exe n'est pas un programme console Windows x64 : $genre"
# Only the system's own DLLs: MinGW's runtime is linked in.
dlls=$(x86_64-w64-mingw32-objdump -p "$temp/talvane.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
echo "$dlls"
while read -r dll; do
  case $dll in
    kernel32.dll | user32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
      rpcrt4.dll | version.dll | msvcrt.dll | api-ms-win-*) ;;
    *) echec "talvane.exe dépend de $dll" ;;
  esac
done <<<"$dlls"
