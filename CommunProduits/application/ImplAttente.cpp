#include "application/ImplAttente.h"

#include <optional>
#include <utility>

#include "application/ReveilThreadPrincipal.h"
#include "application/ServicesApplication.h"
#include "plateforme/ErreurSysteme.h"

namespace kv {
namespace {

plateforme::TEvenement CreerEvenement() {
  std::optional<plateforme::TEvenement> evenement = plateforme::TEvenement::Creer();
  if (!evenement) {
    throw plateforme::CreerExceptionSysteme(
        u"Échec de la création d'un événement de synchronisation (CreateEvent, 0x%0:.8x) : %1:s",
        u"");
  }
  return std::move(*evenement);
}

// Each sleep's bound: the low 32 bits of a positive delay, else none.
std::uint32_t DelaiSommeil(std::int64_t ADelai) {
  return ADelai > 0 ? static_cast<std::uint32_t>(ADelai) : plateforme::TEvenement::DelaiInfini;
}

// Counts a running Attendre however it ends.
class TAttenteComptee {
 public:
  explicit TAttenteComptee(std::int32_t& ACompteur) : FCompteur(ACompteur) { ++FCompteur; }
  ~TAttenteComptee() { --FCompteur; }
  TAttenteComptee(const TAttenteComptee&) = delete;
  TAttenteComptee& operator=(const TAttenteComptee&) = delete;

 private:
  std::int32_t& FCompteur;
};

void ReveillerAttente(void* AAttente) noexcept {
  // Not a virtual call: the object may be in its destructor, waiting for this
  // call to end before it clears the hook.
  static_cast<TAttenteBloquante*>(AAttente)->TAttenteBloquante::Reveiller();
}

}  // namespace

TAttenteBloquante::TAttenteBloquante(bool AExecuterServicesKorvel)
    : FExecuterServicesKorvel(AExecuterServicesKorvel), FEvenement(CreerEvenement()) {}

void TAttenteBloquante::Reveiller() noexcept { FEvenement.Signaler(); }

void TAttenteBloquante::Attendre(const TypeConditionAttente& ACondition, std::int64_t ADelai) {
  const std::uint32_t delai = DelaiSommeil(ADelai);
  const TAttenteComptee comptee(FCompteurAttentesEnCours);
  while (!ACondition()) {
    if (FExecuterServicesKorvel) {
      // A job with more to do goes round again without sleeping.
      if (!TServicesApplication::Invoquer(TypeDeclenchementServiceKorvel::dskIdle)) continue;
      if (ACondition()) break;
    }
    // A wake-up, a timeout or a refused wait all lead to the next check.
    (void)FEvenement.Attendre(delai);
  }
}

TAttenteApplicationConsole::TAttenteApplicationConsole() : TAttenteBloquante(true) {
  TReveilThreadPrincipal::Installer(&ReveillerAttente, static_cast<TAttenteBloquante*>(this));
}

TAttenteApplicationConsole::~TAttenteApplicationConsole() {
  TReveilThreadPrincipal::Retirer(static_cast<TAttenteBloquante*>(this));
}

}  // namespace kv
