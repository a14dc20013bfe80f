/*
 * Reads version records through the platform layer and raises EInfosVersionIllisibles with the
 * system's reason when a read fails. It also keeps the running program's own version in a
 * process-wide cache that the first query fills.
 */
#include "environnement/VersionFichier.h"

#include "commun/Format.h"
#include "plateforme/Console.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/Fichiers.h"
#include "plateforme/Processus.h"

namespace kv {
namespace {

// Tentee is set before the read and Lue only after it succeeds. A failed first read therefore
// leaves Version empty and Lue false, and it is never retried.
struct TypeCacheVersionExecutable {
  TypeVersion Version;
  bool Lue = false;
  bool Tentee = false;
};

TypeCacheVersionExecutable& Cache() {
  // Never freed: code run at exit may still ask.
  static auto* const cache = new TypeCacheVersionExecutable;
  return *cache;
}

const TypeCacheVersionExecutable& CacheRempli() {
  TypeCacheVersionExecutable& cache = Cache();
  if (!cache.Tentee) {
    cache.Tentee = true;
    cache.Version =
        VersionFichier(plateforme::CheminCadriciel(plateforme::CheminModuleExecutable()));
    cache.Lue = true;
  }
  return cache;
}

}  // namespace

bool LireInfosVersionFichier(std::u16string_view AFichier, TypeInfosFixesFichier& AInfos) {
  if (plateforme::LireInfosVersion(plateforme::CheminNatif(AFichier), AInfos)) return true;
  // The code is taken right after the failed read, before the formatting below could make other
  // system calls that replace it.
  const int code = plateforme::DerniereErreurSysteme();
  throw EInfosVersionIllisibles(
      Formater(u"Impossible de lire les informations de version du fichier %0:s%3:s%1:s (%2:d)",
               {AFichier, plateforme::MessageErreurSysteme(code), code,
                plateforme::FinLigneSysteme}));
}

TypeVersion VersionFichier(std::u16string_view AFichier) {
  TypeInfosFixesFichier infos{};
  LireInfosVersionFichier(AFichier, infos);
  // The most significant word holds the first two numbers: 0x00050002 gives 5 and 2, and the least
  // significant word gives the last two the same way.
  return {infos.VersionFichierMS >> 16, infos.VersionFichierMS & 0xFFFF,
          infos.VersionFichierLS >> 16, infos.VersionFichierLS & 0xFFFF};
}

TypeVersion VersionModule(const void* AAdresse) {
  return VersionFichier(plateforme::CheminCadriciel(plateforme::CheminModuleContenant(AAdresse)));
}

TypeVersion VersionExecutable() { return CacheRempli().Version; }

bool VersionExecutableConnue() { return CacheRempli().Lue; }

}  // namespace kv
