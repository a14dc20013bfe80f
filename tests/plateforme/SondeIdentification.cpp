// Prints the version the system reports to a program that carries no
// application manifest ("major.minor.build"), for the tests to run as a child:
// what the platform identification would read if the manifest were lost.

#include <cstdio>

#include "plateforme/IdentificationSysteme.h"

int main() {
  const kv::plateforme::TypeIdentificationSysteme identification =
      kv::plateforme::IdentifierSysteme();
  if (!identification.VersionObtenue) return 1;
  std::printf("%u.%u.%u\n", static_cast<unsigned>(identification.VersionMajeure),
              static_cast<unsigned>(identification.VersionMineure),
              static_cast<unsigned>(identification.NumeroBuild));
  return 0;
}
