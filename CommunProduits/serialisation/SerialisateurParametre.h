#pragma once

// The base of the parameter serializers (I_SerialisateurParametre.h): a
// serialisable object whose description can be written, read back and traced,
// immutable once built and shared by counted references, between threads too:
// the one emptied container it may keep for reuse is taken and put back
// atomically, and freed with it.
//
// Limits on what is read. A description or a value read from a stream never
// makes the reader touch memory out of bounds nor allocate more than the
// stream justifies: sizes read must be between 0 and TailleMaximaleValeur,
// alignments between 0 and TailleMaximaleValeur, element counts must keep an
// array's bytes within FacteurTailleLecture times the stream's size, records
// and fixed arrays must take at least one byte; anything else raises
// EReadError.
//
// Errors, ownership and threads: as ISerialisateurParametre
// (I_SerialisateurParametre.h) and I_Formatter.h; a serializer whose
// description fails to read is partly read and only to be released.
// Releasing a value made of parts (fields, elements) releases every part even
// when freeing an object of one raises, then raises the first error. The
// serializers below refer here and add their own.

#include <atomic>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

#include "objets/Reference.h"
#include "serialisation/ConteneurParametre.h"
#include "serialisation/I_FormatSerialisation.h"
#include "serialisation/I_SerialisateurParametre.h"
#include "serialisation/ObjetSerialisable.h"
#include "serialisation/TraceElement.h"

namespace kv {

class TSerialisateurParametre : public TObjetSerialisable,
                                public ISerialisateurParametre,
                                public IFSPourTrace {
  KV_INTERFACES(TObjetSerialisable, ISerialisateurParametre, IFSPourTrace)
  KV_CLASSE_SERIALISABLE(TSerialisateurParametre, TObjetSerialisable)

 public:
  // The largest value, in bytes, that a description read may declare.
  static constexpr std::int32_t TailleMaximaleValeur = 1 << 24;
  // An array read may take up to this many times the stream's size in memory:
  // a value is larger in memory than on the stream (a 32-byte string object
  // for a 5-byte empty string, an 8-byte pointer for a 1-byte null).
  static constexpr std::int64_t FacteurTailleLecture = 8;

  // Always made with automatic freeing, whatever is asked: serializers are
  // shared by references.
  explicit TSerialisateurParametre(bool ALiberationAutomatique = true) noexcept;

  // Releases the value (LibererValeur) and destroys the container, or keeps
  // it for the next CreerConteneur when it is one NouveauConteneur made, without
  // sub-containers, and EstReutilisable says so.
  void LibererConteneur(TConteneurParametre* AConteneur, bool ALibererObjets) override;
  // 8.
  std::int32_t GetAlignement() override;
  bool GetEstGere() override;
  bool GetEstFlottant() override;
  // 1.
  std::int32_t GetNombreParametres() override;
  void Reserve() override;
  // Same size and same alignment.
  bool EstCompatibleAvec(ISerialisateurParametre* AAutre) override;
  // Zero bytes.
  void InitialiserValeur(void* AAdresse) noexcept override;
  // Nothing.
  void DetruireValeur(void* AAdresse) noexcept override;
  // False.
  bool GetEstFaitDOctets() override;
  // 0.
  std::int32_t GetOctetsEcritsEnBloc() override;
  // One scalar of min(8, GetTaille()) bytes.
  void AjouterFeuillesScalaires(std::int32_t ADecalage,
                                std::vector<TypeFeuilleScalaire>& AFeuilles) override;

  // The element "Classe" holding the class name; descendants append theirs.
  void SerialiserPourTrace(IFormatter& AFormateur, TypeClasseFormatSerialisation AFormat) override;

 protected:
  // Frees the container kept for reuse, if any.
  ~TSerialisateurParametre() override;

  // A container of class AConteneur for CreerConteneur: the one LibererConteneur
  // kept, renamed ANom and uncoupled, else a new one made of ANom and
  // AArguments. A container tree is made and disposed of for every value
  // written or read: allocating and freeing its containers was most of the
  // cost. For classes whose containers hold no serializer: a kept one must not
  // keep its serializer alive, and goes without calling it.
  template <class AConteneur, class... AArguments>
  TConteneurParametre* NouveauConteneur(std::u16string_view ANom, AArguments&&... AAutres) {
    if (TConteneurParametre* garde = ReprendreConteneur(ANom)) return garde;
    auto* conteneur = new AConteneur(ANom, std::forward<AArguments>(AAutres)...);
    conteneur->FReutilisablePar = this;
    return conteneur;
  }
  // Whether an emptied container NouveauConteneur made still suits this
  // serializer. True here.
  virtual bool EstReutilisable(const TConteneurParametre& AConteneur);

  // Checks a size read from a description; raises EReadError naming AQuoi.
  static std::int32_t VerifierTailleLue(std::int64_t ATaille, std::u16string_view AQuoi);
  // Raises EReadError naming AQuoi for a value read that would take no byte:
  // C++ makes none, and an array of them escapes every size check (a count
  // of 2^24 times 2^24 elements of nothing).
  static std::int32_t VerifierTailleNonNulle(std::int32_t ATaille, std::u16string_view AQuoi);

 private:
  TConteneurParametre* ReprendreConteneur(std::u16string_view ANom);

  // At most one, taken and put back atomically: serializers are shared
  // between threads.
  std::atomic<TConteneurParametre*> FConteneurGarde{nullptr};
};

// AOperation(i) for each i from 0 to ANombre - 1, every one even when some
// raise, then the first exception raised: what the later parts of a value
// hold must not leak because an earlier part failed to go.
template <class AOperation>
void PourChaqueIndiceJusquauBout(std::int32_t ANombre, AOperation AOperationIndice) {
  std::exception_ptr premiere;
  for (std::int32_t i = 0; i < ANombre; ++i) {
    try {
      AOperationIndice(i);
    } catch (...) {
      if (!premiere) premiere = std::current_exception();
    }
  }
  if (premiere) std::rethrow_exception(premiere);
}

// Rounds up the size of a raw value: n above 7, otherwise the smallest power of
// two not below n (1 for 0 and 1).
std::int32_t ArrondirTaille(std::int32_t ATaille) noexcept;

// AValeur rounded up to a multiple of AAlignement; an alignment of 0 or less
// counts as 1.
std::int64_t AlignerSur(std::int64_t AValeur, std::int64_t AAlignement) noexcept;

}  // namespace kv
