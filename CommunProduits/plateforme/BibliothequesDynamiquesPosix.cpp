/*
 * Loads shared libraries through dlopen and dlsym, and keeps each thread's last loader failure in
 * a thread-local string that DerniereErreurBibliotheque turns into UTF-16. It also finds a pair of
 * system libraries sharing a major version. DossiersSysteme gathers the loader's folders in search
 * order, each once and ending in '/': LD_LIBRARY_PATH, then the configuration file and its
 * includes, then the usual folders. VersionsDans lists the major versions present in one folder,
 * and ChercherPaireBibliotheques takes the first folder holding both names at one version.
 * EmplacementIcuSysteme builds ICU's file names and its "_N" symbol suffix from that pair.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <glob.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <utility>

#include "plateforme/BibliothequesDynamiques.h"
#include "plateforme/BibliothequesDynamiquesPosix.h"
#include "plateforme/CheminsPosix.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {

namespace {

// Per thread, so that another thread's failure cannot replace this one before it is read.
thread_local std::string GDerniereErreur;

void NoterErreurChargeur() {
  // dlerror answers null when nothing failed since its last call, and each call clears the text;
  // null becomes the empty string.
  const char* texte = ::dlerror();
  GDerniereErreur = texte ? texte : "";
}

std::string AvecSeparateurFinal(std::string ADossier) {
  if (ADossier.empty() || ADossier.back() != '/') ADossier += '/';
  return ADossier;
}

// Duplicates are compared after the trailing '/' is added, so "/usr/lib" and "/usr/lib/" count
// once, and the first one keeps its place in the search order.
void AjouterDossier(std::vector<std::string>& ADossiers, std::string ADossier) {
  if (ADossier.empty() || ADossier.front() != '/') return;  // the loader skips relative entries
  ADossier = AvecSeparateurFinal(std::move(ADossier));
  for (const std::string& connu : ADossiers) {
    if (connu == ADossier) return;
  }
  ADossiers.push_back(std::move(ADossier));
}

void AjouterListe(std::vector<std::string>& ADossiers, std::string_view AListe) {
  while (!AListe.empty()) {
    // Either ':' or ';' ends an entry. An empty entry is dropped as not absolute: "/a::/b" gives
    // "/a/" then "/b/".
    const std::size_t fin = AListe.find_first_of(":;");
    AjouterDossier(ADossiers, std::string(AListe.substr(0, fin)));
    if (fin == std::string_view::npos) break;
    AListe.remove_prefix(fin + 1);
  }
}

// Files already read, by identity: a path with ".." or a link names the same
// file under another spelling.
using TypeFichiersLus = std::set<std::pair<dev_t, ino_t>>;

// The loader's configuration: one folder a line, '#' comments, and
// "include <pattern>" lines naming further files. Each file is read once, so
// that includes that loop end, and end quickly.
void LireConfiguration(std::vector<std::string>& ADossiers, const std::string& AFichier,
                       TypeFichiersLus& ALus) {
  std::ifstream flux(AFichier);
  struct stat etat {};
  if (!flux || ::stat(AFichier.c_str(), &etat) != 0) return;
  // A file already read, under any spelling, adds nothing, and its includes are not followed
  // again.
  if (!ALus.emplace(etat.st_dev, etat.st_ino).second) return;
  std::string ligne;
  while (std::getline(flux, ligne)) {
    // Cuts the comment, then leading blanks, then trailing blanks and '\r': "  /opt/lib \r # x"
    // becomes "/opt/lib".
    ligne = ligne.substr(0, ligne.find('#'));
    const std::size_t debut = ligne.find_first_not_of(" \t");
    if (debut == std::string::npos) continue;
    ligne = ligne.substr(debut, ligne.find_last_not_of(" \t\r") + 1 - debut);
    // The word must be followed by a blank, so a folder line such as "included/lib" is not taken
    // for an include.
    if (ligne.rfind("include", 0) == 0 && ligne.size() > 7 && (ligne[7] == ' ' || ligne[7] == '\t')) {
      std::string motif = ligne.substr(ligne.find_first_not_of(" \t", 7));
      if (motif.front() != '/') motif = AFichier.substr(0, AFichier.rfind('/') + 1) + motif;
      glob_t trouves{};
      // Without GLOB_NOSORT the matches come sorted, so included files are read in name order. A
      // pattern that matches nothing adds no folder.
      if (::glob(motif.c_str(), 0, nullptr, &trouves) == 0) {
        for (std::size_t i = 0; i < trouves.gl_pathc; ++i) {
          LireConfiguration(ADossiers, trouves.gl_pathv[i], ALus);
        }
      }
      ::globfree(&trouves);
    } else {
      AjouterDossier(ADossiers, ligne);
    }
  }
}

void LireConfiguration(std::vector<std::string>& ADossiers, const std::string& AFichier) {
  TypeFichiersLus lus;
  LireConfiguration(ADossiers, AFichier, lus);
}

std::vector<std::string> DossiersSysteme() {
  std::vector<std::string> dossiers;
  // Filled in the loader's own order of preference, which decides the folder that
  // ChercherPaireBibliotheques picks.
  if (const char* chemins = std::getenv("LD_LIBRARY_PATH")) AjouterListe(dossiers, chemins);
  LireConfiguration(dossiers, "/etc/ld.so.conf");
  for (const char* defaut : {"/lib", "/usr/lib", "/lib64", "/usr/lib64"}) {
    AjouterDossier(dossiers, defaut);
  }
  return dossiers;
}

std::string NomVersionne(std::string_view ANom, unsigned AVersion) {
  return std::string(ANom) + ".so." + std::to_string(AVersion);
}

// The versions N for which ADossier holds a file (links followed) named
// "<ANom>.so.N", the name the loader knows a major version by.
std::set<unsigned> VersionsDans(const std::string& ADossier, std::string_view ANom) {
  std::set<unsigned> versions;
  // Keeps the name and ".so." (4 characters) but drops the version: "libicuuc" gives
  // "libicuuc.so.".
  const std::string prefixe = NomVersionne(ANom, 0).substr(0, ANom.size() + 4);
  std::unique_ptr<DIR, int (*)(DIR*)> dossier(::opendir(ADossier.c_str()), &::closedir);
  if (!dossier) return versions;
  while (const dirent* entree = ::readdir(dossier.get())) {
    const std::string_view nom = entree->d_name;
    if (!nom.starts_with(prefixe)) continue;
    const char* debut = nom.data() + prefixe.size();
    const char* fin = nom.data() + nom.size();
    unsigned version = 0;
    const auto [suite, erreur] = std::from_chars(debut, fin, version);
    // The rebuilt name must match exactly. "libicuuc.so.072" parses as 72 but rebuilds as
    // "libicuuc.so.72", so it is skipped, and "libicuuc.so.72.1" is skipped because parsing stops
    // before ".1".
    if (erreur != std::errc() || suite != fin || NomVersionne(ANom, version) != nom) continue;
    if (FichierExiste(DepuisUtf8(ADossier + std::string(nom)))) versions.insert(version);
  }
  return versions;
}

}  // namespace

TypeModule ChargerBibliotheque(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  // A relative name would be searched for, the current folder among others.
  if (!chemin || !chemin->starts_with('/')) {
    GDerniereErreur = "nom de fichier inutilisable";
    return nullptr;
  }
  // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded later.
  TypeModule module = ::dlopen(chemin->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) NoterErreurChargeur();
  return module;
}

void* AdresseProcedure(TypeModule AModule, const std::string& ANom) {
  if (!AModule) return nullptr;
  void* adresse = ::dlsym(AModule, ANom.c_str());
  if (!adresse) NoterErreurChargeur();
  return adresse;
}

void LibererBibliotheque(TypeModule AModule) noexcept {
  if (AModule) ::dlclose(AModule);
}

bool BibliothequeChargee(std::u16string_view AChemin) {
  const auto chemin = CheminSysteme(AChemin);
  // dlopen takes an empty name for the program itself, and searches for a
  // relative one.
  if (!chemin || !chemin->starts_with('/')) return false;
  // RTLD_NOLOAD loads nothing and only answers a handle for a library already loaded. That handle
  // still counts as a reference, hence the dlclose.
  TypeModule module = ::dlopen(chemin->c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module) ::dlclose(module);
  return module != nullptr;
}

std::u16string DerniereErreurBibliotheque() { return DepuisUtf8(GDerniereErreur); }

TypeFichiersIcu FichiersIcuVersion(unsigned AVersion) {
  const std::u16string version = DepuisUtf8(std::to_string(AVersion));
  return {u"libicuuc.so." + version, u"libicui18n.so." + version};
}

// The loader's folder with the highest major version present in both names;
// the entry points carry that version as their suffix.
std::optional<TypeIcuSysteme> EmplacementIcuSysteme() {
  const auto paire = posix::ChercherPaireBibliotheques("libicuuc", "libicui18n");
  if (!paire) return std::nullopt;
  return TypeIcuSysteme{paire->Dossier, FichiersIcuVersion(paire->Version),
                        "_" + std::to_string(paire->Version)};
}

namespace posix {

std::vector<std::u16string> DossiersConfigurationChargeur(std::u16string_view AFichier) {
  std::vector<std::u16string> resultat;
  const auto fichier = CheminSysteme(AFichier);
  if (!fichier) return resultat;
  std::vector<std::string> dossiers;
  LireConfiguration(dossiers, *fichier);
  for (const std::string& dossier : dossiers) resultat.push_back(DepuisUtf8(dossier));
  return resultat;
}

std::optional<TypePaireBibliotheques> ChercherPaireBibliotheques(std::string_view ANom1,
                                                                  std::string_view ANom2) {
  // The first folder with any pair wins, even when a later folder holds a higher common version.
  for (const std::string& dossier : DossiersSysteme()) {
    const std::set<unsigned> versions1 = VersionsDans(dossier, ANom1);
    const std::set<unsigned> versions2 = VersionsDans(dossier, ANom2);
    // Walks from the highest version down: {70, 72, 74} against {72, 73} gives 72.
    for (auto version = versions1.rbegin(); version != versions1.rend(); ++version) {
      if (versions2.contains(*version)) return TypePaireBibliotheques{DepuisUtf8(dossier), *version};
    }
  }
  return std::nullopt;
}

}  // namespace posix

}  // namespace kv::plateforme
