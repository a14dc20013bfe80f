/*
 * Supplies the base serializer's default answers, the reuse of one emptied container, and the
 * checks and roundings used when reading descriptions. NouveauConteneur in the header takes the
 * kept container through ReprendreConteneur before making a new one. LibererConteneur puts an
 * emptied container back into the same atomic slot. The destructor frees whatever that slot still
 * holds.
 */
#include "serialisation/SerialisateurParametre.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "commun/Format.h"
#include "serialisation/Flux.h"

namespace kv {

TSerialisateurParametre::TSerialisateurParametre(bool) noexcept : TObjetSerialisable(true) {}

TSerialisateurParametre::~TSerialisateurParametre() { delete FConteneurGarde.load(); }

void TSerialisateurParametre::LibererConteneur(TConteneurParametre* AConteneur,
                                               bool ALibererObjets) {
  if (!AConteneur) return;
  struct TypeGarde {
    TConteneurParametre* Conteneur;
    ~TypeGarde() { delete Conteneur; }
  } garde{AConteneur};  // destroyed even when releasing raises
  LibererValeur(AConteneur->GetAdresseValeur(), ALibererObjets);
  // The exchange hands back the container kept before, if any. The guard then frees that one
  // instead of AConteneur, so at most one container stays kept.
  if (AConteneur->FReutilisablePar == this && AConteneur->GetNombreSousConteneurs() == 0 &&
      EstReutilisable(*AConteneur)) {
    // Kept in place of the one kept before, which goes.
    garde.Conteneur = FConteneurGarde.exchange(AConteneur, std::memory_order_acq_rel);
  }
}

TConteneurParametre* TSerialisateurParametre::ReprendreConteneur(std::u16string_view ANom) {
  // The slot is emptied at once, so a concurrent caller finds null and builds its own container.
  // If Recommencer raises, the unique_ptr frees the container taken instead of losing it.
  std::unique_ptr<TConteneurParametre> conteneur(
      FConteneurGarde.exchange(nullptr, std::memory_order_acq_rel));
  if (conteneur) conteneur->Recommencer(ANom);
  return conteneur.release();
}

bool TSerialisateurParametre::EstReutilisable(const TConteneurParametre&) { return true; }

std::int32_t TSerialisateurParametre::GetAlignement() { return 8; }

bool TSerialisateurParametre::GetEstGere() { return false; }

bool TSerialisateurParametre::GetEstFlottant() { return false; }

std::int32_t TSerialisateurParametre::GetNombreParametres() { return 1; }

void TSerialisateurParametre::Reserve() {}

bool TSerialisateurParametre::EstCompatibleAvec(ISerialisateurParametre* AAutre) {
  // A null AAutre is never compatible.
  return AAutre && GetTaille() == AAutre->GetTaille() && GetAlignement() == AAutre->GetAlignement();
}

void TSerialisateurParametre::InitialiserValeur(void* AAdresse) noexcept {
  std::memset(AAdresse, 0, static_cast<std::size_t>(GetTaille()));
}

void TSerialisateurParametre::DetruireValeur(void*) noexcept {}

bool TSerialisateurParametre::GetEstFaitDOctets() { return false; }

std::int32_t TSerialisateurParametre::GetOctetsEcritsEnBloc() { return 0; }

void TSerialisateurParametre::AjouterFeuillesScalaires(
    std::int32_t ADecalage, std::vector<TypeFeuilleScalaire>& AFeuilles) {
  // A 4-byte value gives one 4-byte leaf at ADecalage. A 24-byte value gives a single 8-byte leaf,
  // covering only its first 8 bytes.
  AFeuilles.push_back({ADecalage, std::min(8, GetTaille()), false});
}

void TSerialisateurParametre::SerialiserPourTrace(IFormatter& AFormateur,
                                                  TypeClasseFormatSerialisation) {
  Tracer(AFormateur, u"Classe", [&] { AFormateur.EcrireChaine(ClasseObjet().GetNom()); });
}

std::int32_t TSerialisateurParametre::VerifierTailleLue(std::int64_t ATaille,
                                                        std::u16string_view AQuoi) {
  // The limit is 1 << 24 bytes. A negative size or a larger one is refused before any allocation
  // it would drive.
  if (ATaille < 0 || ATaille > TailleMaximaleValeur) {
    throw EReadError(Formater(u"Erreur de lecture du flux : %0:s de %1:d octets hors limites.",
                              {AQuoi, static_cast<long long>(ATaille)}));
  }
  return static_cast<std::int32_t>(ATaille);
}

std::int32_t TSerialisateurParametre::VerifierTailleNonNulle(std::int32_t ATaille,
                                                             std::u16string_view AQuoi) {
  if (ATaille == 0) {
    throw EReadError(Formater(u"Erreur de lecture du flux : %0:s sans octet.", {AQuoi}));
  }
  return ATaille;
}

std::int32_t ArrondirTaille(std::int32_t ATaille) noexcept {
  // From 0 to 7 the loop doubles from 1: 0 and 1 give 1, 3 gives 4, 5 to 7 give 8.
  if (ATaille > 7) return ATaille;
  std::int32_t taille = 1;
  while (taille < ATaille) taille *= 2;
  return taille;
}

std::int64_t AlignerSur(std::int64_t AValeur, std::int64_t AAlignement) noexcept {
  if (AAlignement <= 0) AAlignement = 1;
  // An example: 13 on 8 gives 8 * ((13 + 7) / 8), which is 16; 16 on 8 stays 16.
  return AAlignement * ((AValeur + AAlignement - 1) / AAlignement);
}

}  // namespace kv
