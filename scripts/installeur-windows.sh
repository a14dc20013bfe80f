#!/usr/bin/env bash
# Builds the Windows Installer package of the tool with wixl
# (build/windows/paquets/talvane-<version>-win64.msi, beside the ZIP, from the
# same stripped talvane.exe), then checks under Wine, in a new prefix of its
# own that plays Windows 10, what it does on a user's machine:
#  1. a quiet install puts talvane.exe in Program Files\Talvane, a Start menu
#     shortcut to it and one entry in the installed-programs list (name,
#     version, maker);
#  2. the installed program runs once and makes the user's spelling folder;
#  3. a package of a higher version installed over it leaves one copy and one
#     entry, of the new version;
#  4. a quiet uninstall removes all of that and leaves the spelling folder.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
racine=$PWD

source scripts/commun.sh

scripts/dependances.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows --target talvane

construction=$racine/build/windows
# The installer knows three numbers; a fourth would not tell packages apart.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$construction/CMakeCache.txt")
IFS=. read -r majeur mineur correctif _ <<<"$version"
version=$majeur.${mineur:-0}.${correctif:-0}
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || echec "version du projet illisible : $version"

travail=$construction/installeur
rm -rf "$travail"
mkdir -p "$travail/programme" "$construction/paquets"
# What the ZIP holds: the tool's install component, stripped.
cmake --install "$construction" --component talvane --prefix "$travail/programme" --strip >/dev/null

# wixl reads the program's path relative to the folder it runs in.
construire() { # <version> <package>
  (cd "$travail/programme" &&
    wixl --arch x64 -D Version="$1" -D Programme=talvane.exe -o "$2" "$racine/paquet/windows/Talvane.wxs")
}
paquet=$construction/paquets/talvane-$version-win64.msi
construire "$version" "$paquet"
ls -l "$paquet"
# What the package says of itself: per-machine, the maker, the version, and
# the upgrade code that every version shares.
proprietes=$(msiinfo export "$paquet" Property | tr -d '\r')
for attendu in ALLUSERS$'\t'1 Manufacturer$'\t'Korvel ProductVersion$'\t'"$version" \
  UpgradeCode$'\t''{14F20764-020F-48A7-8B86-BABAA88FD623}'; do
  grep -qxF "$attendu" <<<"$proprietes" || echec "propriété attendue dans le paquet : $attendu"
done
suivante=$majeur.${mineur:-0}.$((${correctif:-0} + 1))
construire "$suivante" "$travail/talvane-$suivante-win64.msi"

# --- Under Wine, in a prefix that nothing else uses.
scripts/wine.sh demarrer "$travail"
trap 'scripts/wine.sh arreter "$travail"' EXIT
export WINEPREFIX=$travail/wine WINEDEBUG=-all
wine() { timeout 300 /usr/lib/wine/wine64 "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# Through dosdevices/c: to drive_c, as find names it.
unix() { readlink -m "$(wine winepath -u "$1")"; }
windows() { wine winepath -w "$1"; }

programme_files=$(unix 'C:\Program Files')
dossier=$programme_files/Talvane
donnees=$(unix "$(wine cmd /c 'echo %APPDATA%')")
orthographe=$donnees/Microsoft/Spelling
# Per-machine shortcuts go to the common Programs folder; this Wine puts them
# in the user's, so both are looked in.
menus=("$(unix "$(wine cmd /c 'echo %ProgramData%')")/Microsoft/Windows/Start Menu/Programs"
  "$donnees/Microsoft/Windows/Start Menu/Programs")
cle_desinstallation='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

raccourcis() { find "${menus[@]}" -maxdepth 1 -iname 'talvane*.lnk' 2>/dev/null; }
# The entries of the installed-programs list named Talvane, as "name|version|maker".
entrees() {
  wine reg query "$cle_desinstallation" /s | awk '
    /^HKEY/ { if (nom == "Talvane") print nom "|" version "|" editeur; nom = version = editeur = "" }
    $1 == "DisplayName" { nom = $3 }
    $1 == "DisplayVersion" { version = $3 }
    $1 == "Publisher" { editeur = $3 }
    END { if (nom == "Talvane") print nom "|" version "|" editeur }'
}
installer() { # <package> ; the package's version
  wine msiexec /i "$(windows "$1")" /qn
  local programmes
  programmes=$(find "$WINEPREFIX/drive_c" -iname talvane.exe)
  [[ $programmes == "$dossier/talvane.exe" ]] ||
    echec "un seul talvane.exe attendu, dans $dossier : ${programmes:-aucun}"
  cmp -s "$dossier/talvane.exe" "$travail/programme/talvane.exe" ||
    echec "le talvane.exe installé n'est pas celui du paquet"
  local raccourci
  raccourci=$(raccourcis)
  [[ -n $raccourci && $(wc -l <<<"$raccourci") -eq 1 ]] ||
    echec "un raccourci du menu Démarrer attendu : ${raccourci:-aucun}"
  strings -a "$raccourci" | grep -qF 'C:\Program Files\Talvane\talvane.exe' ||
    echec "le raccourci $raccourci ne mène pas à talvane.exe"
  local liste
  liste=$(entrees)
  [[ $liste == "Talvane|$2|Korvel" ]] ||
    echec "une entrée « Talvane|$2|Korvel » attendue dans la liste des programmes : ${liste:-aucune}"
  echo "installé : $programmes ; $raccourci ; $liste"
}

avant=$(cd "$WINEPREFIX/drive_c" && find . | sort)

# 1. Install.
installer "$paquet" "$version"

# 2. One run of the installed program, as from the shortcut; Enter ends it.
[[ ! -e $orthographe ]] || echec "le dossier d'orthographe existe avant le premier lancement"
sortie=$(printf '\r\n' | timeout 120 /usr/lib/wine/wine64 'C:\Program Files\Talvane\talvane.exe' 2>&1 |
  iconv -f CP1252 -t UTF-8 | tr -d '\r') || echec "talvane.exe installé a échoué : $sortie"
printf '%s\n' "$sortie"
[[ $sortie == *"Le dossier a été créé avec succès."* ]] || echec "talvane.exe installé n'a pas créé le dossier"
[[ -d $orthographe ]] || echec "le dossier d'orthographe $orthographe est absent"

# 3. A higher version over it.
installer "$travail/talvane-$suivante-win64.msi" "$suivante"

# 4. Uninstall.
wine msiexec /x "$(windows "$travail/talvane-$suivante-win64.msi")" /qn
[[ ! -e $dossier ]] || echec "$dossier reste après la désinstallation"
[[ -z $(raccourcis) ]] || echec "le raccourci reste après la désinstallation : $(raccourcis)"
[[ -z $(entrees) ]] || echec "l'entrée de la liste des programmes reste : $(entrees)"
[[ -d $orthographe ]] || echec "la désinstallation a emporté le dossier d'orthographe de l'utilisateur"
apres=$(cd "$WINEPREFIX/drive_c" && find . | sort)
# What the run of the tool and the installer left, for the record.
echo "laissé sur le disque après la désinstallation :"
comm -13 <(printf '%s\n' "$avant") <(printf '%s\n' "$apres") | sed 's/^/  /'
laisse=$(comm -13 <(printf '%s\n' "$avant") <(printf '%s\n' "$apres") | grep -i talvane || true)
[[ -z $laisse ]] || echec "la désinstallation laisse : $laisse"
# The machine hive, written out by the server as it stops.
scripts/wine.sh arreter "$travail"
trap - EXIT
if grep -i -n 'talvane' "$WINEPREFIX/system.reg"; then
  echec "la ruche machine garde une trace de Talvane après la désinstallation"
fi
echo "installeur-windows.sh : $(basename "$paquet") ($(stat -c %s "$paquet") octets) vérifié"
