#pragma once

// Windows only. Under Wine the tool's folder is the profile's real one: the
// child's USERPROFILE and APPDATA do not move FOLDERID_RoamingAppData, which
// is read from the prefix's registry. So a test that runs the tool moves an
// existing spelling folder aside first and puts it back after, and the tests
// of the program that does are serialised with every other user of the
// profile (CTest's RESOURCE_LOCK "profil_windows").
//
// Errors: a folder that cannot be moved aside raises std::runtime_error (the
// test must not run over the user's folder); restoring reports nothing.

#include <filesystem>
#include <string>

namespace kv::tests {

class TDossierOrthographeReel {
 public:
  TDossierOrthographeReel();
  ~TDossierOrthographeReel();
  TDossierOrthographeReel(const TDossierOrthographeReel&) = delete;
  TDossierOrthographeReel& operator=(const TDossierOrthographeReel&) = delete;

  // The roaming folder's Microsoft\Spelling, without a final separator.
  const std::filesystem::path& Chemin() const { return FChemin; }

  // The roaming application-data folder, as SHGetKnownFolderPath gives it.
  static std::filesystem::path DossierItinerant();
  // The account's name (GetUserNameW), in UTF-8.
  static std::string Compte();

 private:
  std::filesystem::path FChemin;
  std::filesystem::path FMisDeCote;
};

}  // namespace kv::tests
