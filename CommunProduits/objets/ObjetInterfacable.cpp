#include "objets/ObjetInterfacable.h"

#include <typeinfo>

#include "commun/Exception.h"
#include "plateforme/Console.h"
#include "plateforme/NomsTypes.h"

namespace kv {
namespace {

// Own count seen by the base destructor, the last one to run, so that the
// deallocation that follows it knows whether a reference outlived the
// destruction.
thread_local std::int32_t CompteurALaDestruction = 0;

bool CaractereDeNom(char16_t C) {
  return C == u'_' || (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'z') ||
         (C >= u'A' && C <= u'Z');
}

// Drops every namespace qualifier, those of template arguments included:
// "kv::TModele<kv::TArg>" is "TModele<TArg>". A qualifier is the run of name
// characters, or a parenthesised part such as "(anonymous namespace)", that
// ends with "::".
std::u16string NomSansEspaceDeNoms(const std::type_info& AType) {
  const std::u16string nom = plateforme::NomTypeLisible(AType);
  std::u16string resultat;
  std::size_t debutSegment = 0;  // where the current qualifier began, in resultat
  int parentheses = 0;
  for (std::size_t i = 0; i < nom.size(); ++i) {
    const char16_t c = nom[i];
    if (c == u':' && i + 1 < nom.size() && nom[i + 1] == u':' && parentheses == 0) {
      resultat.resize(debutSegment);
      ++i;
      continue;
    }
    if (c == u'(') ++parentheses;
    if (c == u')' && parentheses > 0) --parentheses;
    resultat += c;
    if (parentheses == 0 && c != u')' && !CaractereDeNom(c)) debutSegment = resultat.size();
  }
  return resultat;
}

std::u16string MessageDoubleDestruction(const std::u16string& AClasse) {
  return u"Erreur interne : double destruction d'un objet de classe " + AClasse + u".";
}

std::u16string MessageDestructionReferencee(const std::u16string& AClasse) {
  return u"Erreur interne : tentative de destruction d'un objet de classe " + AClasse +
         u" référencé comme interface.";
}

}  // namespace

THResult TObjetInterfacable::QueryInterface(const TGUID& AGuid, void** AInterface) noexcept {
  // A part tells the container that holds it in its table that it goes; that
  // container answers for itself, even when it hands its own queries on.
  if (FDeleguerQueryInterface && FConteneur && AGuid != IConteneurDeParties::IID &&
      AGuid != IPartieDeConteneur::IID) {
    return FConteneur->QueryInterface(AGuid, AInterface);
  }
  void* interface = nullptr;
  if (ObtenirInterface(AGuid, &interface)) {
    *AInterface = interface;
    return S_OK;
  }
  *AInterface = nullptr;
  return E_NOINTERFACE;
}

// Once its destruction has started, an object counts the references taken
// since then itself: one that outlives the destruction keeps its memory, and an
// owner that is a part sees zero when it releases its extensions, as any owner
// does. The references counted on the container before go back to it, as many
// as there were, and no more.
IInterface* TObjetInterfacable::ConteneurQuiCompte(bool APourRelacher) const noexcept {
  if (!FEnDestruction) return FConteneur;
  return APourRelacher && FReferencesAuConteneur > 0 ? FConteneur : nullptr;
}

std::int32_t TObjetInterfacable::_AddRef() noexcept {
  if (IInterface* conteneur = ConteneurQuiCompte(false)) {
    ++FReferencesAuConteneur;
    return conteneur->_AddRef();
  }
  return ++FCompteurReferences;
}

std::int32_t TObjetInterfacable::_Release() noexcept {
  std::int32_t resultat;
  TRef<IInterface> conteneur(ConteneurQuiCompte(true));  // may free the container, last
  if (conteneur) {
    if (FReferencesAuConteneur > 0) --FReferencesAuConteneur;
    resultat = conteneur->_Release() - 1;
  } else {
    resultat = --FCompteurReferences;
  }
  if (resultat == 0 && FLiberationAutomatique && FConstruit) {
    // Nobody to raise to here: the error stream is the one witness left,
    // when there is memory left to say it.
    if (const std::type_info* conservee = Detruire()) {
      try {
        plateforme::EcrireLigneErreur(
            MessageDestructionReferencee(NomSansEspaceDeNoms(*conservee)));
      } catch (...) {
      }
    }
  }
  return resultat;
}

TRef<IInterface> TObjetInterfacable::GetConteneur() noexcept {
  return TRef<IInterface>(FConteneur);
}

bool TObjetInterfacable::SetConteneur(IInterface* AConteneur,
                                      bool ADeleguerQueryInterface) noexcept {
  if (FConteneur) return false;
  FConteneur = AConteneur;
  if (FConteneur) {
    for (; FCompteurReferences > 0; --FCompteurReferences) {
      FConteneur->_AddRef();
      ++FReferencesAuConteneur;
    }
  }
  FDeleguerQueryInterface = ADeleguerQueryInterface;
  return true;
}

void TObjetInterfacable::Liberer() {
  if (FEnDestruction) throw Exception(MessageDoubleDestruction(NomClasseObjet()));
  // Checked before anything is destroyed, so that the references still held
  // keep reaching a whole object.
  if (FCompteurReferences != 0) throw Exception(MessageDestructionReferencee(NomClasseObjet()));
  if (const std::type_info* conservee = Detruire()) {
    throw Exception(MessageDestructionReferencee(NomSansEspaceDeNoms(*conservee)));
  }
}

std::u16string TObjetInterfacable::NomClasseObjet() const {
  return NomSansEspaceDeNoms(typeid(*this));
}

const TClasse& TObjetInterfacable::Classe() noexcept {
  static TSansDestruction<TClasse> classe(u"TObjetInterfacable", nullptr);
  return *classe;
}

const TClasse& TObjetInterfacable::ClasseObjet() const noexcept { return Classe(); }

TObjetInterfacable::~TObjetInterfacable() {
  FConteneur = nullptr;
  CompteurALaDestruction = FCompteurReferences + FReferencesAuConteneur;
}

bool TObjetInterfacable::ObtenirInterface(const TGUID& AGuid, void** AInterface) noexcept {
  if (AGuid == IInterface::IID) {
    return detail::ChercherInterfaces<IAvecConteneur>(this, IAvecConteneur::IID, AInterface);
  }
  return detail::ChercherInterfaces<IAvecConteneur, IPartieDeConteneur>(this, AGuid, AInterface);
}

const std::type_info* TObjetInterfacable::Detruire() noexcept {
  const std::type_info& type = typeid(*this);
  // A container that keeps its parts in a table (an owner of extensions) must
  // never touch this one again, however it goes.
  if (FConteneurDeParties) FConteneurDeParties->PartieLiberee(this);
  FEnDestruction = true;
  FLiberationAutomatique = false;  // releases during destruction must not free it again
  delete this;
  return CompteurALaDestruction == 0 ? nullptr : &type;
}

void TObjetInterfacable::operator delete(TObjetInterfacable* AObjet, std::destroying_delete_t) {
  void* bloc = dynamic_cast<void*>(AObjet);
  CompteurALaDestruction = 0;
  AObjet->~TObjetInterfacable();
  if (CompteurALaDestruction == 0) ::operator delete(bloc);
}

}  // namespace kv
