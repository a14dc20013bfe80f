#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

#include "plateforme/IdentificationSysteme.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

#ifdef _WIN32
// The emulation layer keeps its settings under this key of every prefix: a
// sign of it found without ntdll's export, which is what is under test.
bool SousEmulation() {
  HKEY cle = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine", 0, KEY_READ, &cle) != ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(cle);
  return true;
}

TEST(IdentificationSysteme, VersionEtEmulationTellesQueLeSystemeLesDonne) {
  const TypeIdentificationSysteme identification = IdentifierSysteme();
  ASSERT_TRUE(identification.VersionObtenue) << "GetVersionExW must answer";
  EXPECT_GE(identification.VersionMajeure, 6u) << "Vista or later";
  EXPECT_GT(identification.NumeroBuild, 0u) << "the build number must be read";
  if (SousEmulation()) {
    EXPECT_TRUE(identification.Emule) << "wine_get_host_version was not found in ntdll";
    EXPECT_EQ(identification.NomSystemeHote, u"Linux") << "the host is this Linux machine";
  } else {
    EXPECT_FALSE(identification.Emule) << "a real Windows is not emulated";
    EXPECT_EQ(identification.NomSystemeHote, u"");
  }
  // Every system since Vista exports the three.
  EXPECT_TRUE(identification.LanguesPrefereesSystemePresent);
  EXPECT_TRUE(identification.LanguesPrefereesUtilisateurPresent);
  EXPECT_TRUE(identification.LanguesPrefereesProcessusPresent);
}
#else
TEST(IdentificationSysteme, CetteMachineSePresenteCommeEmuleeSurSonHote) {
  struct utsname systeme {};
  ASSERT_EQ(::uname(&systeme), 0);
  const TypeIdentificationSysteme identification = IdentifierSysteme();
  EXPECT_TRUE(identification.Emule);
  EXPECT_EQ(VersUtf8(identification.NomSystemeHote), systeme.sysname);
  EXPECT_FALSE(identification.NomSystemeHote.empty());
  EXPECT_FALSE(identification.VersionObtenue);
  EXPECT_FALSE(identification.LanguesPrefereesSystemePresent);
  EXPECT_FALSE(identification.LanguesPrefereesUtilisateurPresent);
  EXPECT_FALSE(identification.LanguesPrefereesProcessusPresent);
}
#endif

}  // namespace
}  // namespace kv::plateforme
