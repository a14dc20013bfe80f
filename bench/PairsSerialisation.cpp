// The benchmark's round trip written by hand for two general-purpose binary
// formats, each as its own documentation shows it: every field written from the
// record, the bytes read back and each field put back into a second record.
// Built for this benchmark only.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <msgpack.hpp>
#include <string>

#include "MesureBanc.h"
#include "MesureBanc.pb.h"

namespace kv::banc {
namespace {

// The text's UTF-16 units and the GUID go as raw bytes, as in the framework's
// stream: no conversion that the framework does not make either.
std::string_view Octets(const std::u16string& ATexte) {
  // A view into ATexte's own buffer, valid only while that string is alive and unchanged.
  return {reinterpret_cast<const char*>(ATexte.data()), ATexte.size() * sizeof(char16_t)};
}

std::u16string Texte(const char* AOctets, std::size_t ATaille) {
  // An odd byte count is rounded down to whole UTF-16 units: 25 bytes give 12 units and the last
  // byte is ignored.
  std::u16string texte(ATaille / sizeof(char16_t), u'\0');
  std::memcpy(texte.data(), AOctets, texte.size() * sizeof(char16_t));
  return texte;
}

TGUID Guid(const char* AOctets, std::size_t ATaille) {
  TGUID guid;
  // A payload of any other size is not copied into guid.
  if (ATaille == sizeof guid) std::memcpy(&guid, AOctets, sizeof guid);
  return guid;
}

void EcrireMsgpack(msgpack::sbuffer& ATampon, const TypeMesure& AMesure) {
  msgpack::packer<msgpack::sbuffer> ecrivain(ATampon);
  // Ten elements, one per field, which is the count LireMsgpack requires before reading.
  ecrivain.pack_array(10);
  ecrivain.pack_int32(AMesure.Identifiant);
  ecrivain.pack_double(AMesure.Valeur);
  ecrivain.pack_uint8(AMesure.Etat);
  ecrivain.pack_int64(AMesure.Horodatage);
  ecrivain.pack_float(AMesure.Poids);
  ecrivain.pack_int16(AMesure.Canal);
  const std::string_view libelle = Octets(AMesure.Libelle);
  // A binary value is its header carrying the length, then the body of that many bytes.
  ecrivain.pack_bin(static_cast<std::uint32_t>(libelle.size()));
  ecrivain.pack_bin_body(libelle.data(), static_cast<std::uint32_t>(libelle.size()));
  ecrivain.pack_bin(sizeof(TGUID));
  ecrivain.pack_bin_body(reinterpret_cast<const char*>(&AMesure.Source), sizeof(TGUID));
  ecrivain.pack_uint32(AMesure.Drapeaux);
  const std::int32_t nombre = AMesure.Echantillons.Taille();
  // The samples become a nested array of int32 values, packed one at a time.
  ecrivain.pack_array(static_cast<std::uint32_t>(nombre));
  for (std::int32_t i = 0; i < nombre; ++i) ecrivain.pack_int32(AMesure.Echantillons[i]);
}

const msgpack::object_bin& Binaire(const msgpack::object& AObjet) {
  // Any other type throws, so a field of the wrong kind stops the read like msgpack's own errors
  // do.
  if (AObjet.type != msgpack::type::BIN) throw msgpack::type_error();
  return AObjet.via.bin;
}

// Raises msgpack's own errors for a stream of another shape.
void LireMsgpack(const msgpack::sbuffer& ATampon, TypeMesure& AMesure) {
  // The handle owns the memory that the BIN pointers read below point into, so it must outlive the
  // copies made by Texte and Guid.
  const msgpack::object_handle poignee = msgpack::unpack(ATampon.data(), ATampon.size());
  const msgpack::object& racine = poignee.get();
  if (racine.type != msgpack::type::ARRAY || racine.via.array.size != 10) {
    throw msgpack::type_error();
  }
  const msgpack::object* champs = racine.via.array.ptr;
  // as<T> throws msgpack's type error when the stored value does not fit T.
  AMesure.Identifiant = champs[0].as<std::int32_t>();
  AMesure.Valeur = champs[1].as<double>();
  AMesure.Etat = champs[2].as<std::uint8_t>();
  AMesure.Horodatage = champs[3].as<std::int64_t>();
  AMesure.Poids = champs[4].as<float>();
  AMesure.Canal = champs[5].as<std::int16_t>();
  const msgpack::object_bin& libelle = Binaire(champs[6]);
  AMesure.Libelle = Texte(libelle.ptr, libelle.size);
  const msgpack::object_bin& guid = Binaire(champs[7]);
  AMesure.Source = Guid(guid.ptr, guid.size);
  AMesure.Drapeaux = champs[8].as<std::uint32_t>();
  if (champs[9].type != msgpack::type::ARRAY) throw msgpack::type_error();
  const msgpack::object_array& echantillons = champs[9].via.array;
  // Sized from the array's element count before the loop fills it index by index.
  AMesure.Echantillons =
      TTableauDynamique<std::int32_t>(static_cast<std::int32_t>(echantillons.size));
  for (std::uint32_t i = 0; i < echantillons.size; ++i) {
    AMesure.Echantillons[static_cast<std::int32_t>(i)] = echantillons.ptr[i].as<std::int32_t>();
  }
}

// Out of line, as the other round trips: an instruction count is divided by
// its calls.
[[gnu::noinline]] std::size_t AllerRetourMsgpack(const TypeMesure& ASource,
                                                 TypeMesure& ADestination) {
  // A new buffer for each round trip, so the cost of its allocation and growth is part of every
  // measured iteration.
  msgpack::sbuffer tampon;
  EcrireMsgpack(tampon, ASource);
  LireMsgpack(tampon, ADestination);
  return tampon.size();
}

void BM_Msgpack(benchmark::State& AEtat) {
  const TypeMesure source = Exemple();
  TypeMesure destination{};
  std::size_t octets = 0;
  for (auto _ : AEtat) {
    octets = AllerRetourMsgpack(source, destination);
    benchmark::DoNotOptimize(destination);
  }
  // Only the record from the last iteration is checked, once the timing is over.
  if (!Egales(source, destination)) AEtat.SkipWithError("la mesure relue diffère de l'originale");
  AEtat.counters["octets"] = static_cast<double>(octets);
}
BENCHMARK(BM_Msgpack);

void EcrireProtobuf(proto::Mesure& AMessage, const TypeMesure& AMesure) {
  AMessage.set_identifiant(AMesure.Identifiant);
  AMessage.set_valeur(AMesure.Valeur);
  AMessage.set_etat(AMesure.Etat);
  AMessage.set_horodatage(AMesure.Horodatage);
  AMessage.set_poids(AMesure.Poids);
  AMessage.set_canal(AMesure.Canal);
  const std::string_view libelle = Octets(AMesure.Libelle);
  AMessage.set_libelle(libelle.data(), libelle.size());
  AMessage.set_source(reinterpret_cast<const char*>(&AMesure.Source), sizeof(TGUID));
  AMessage.set_drapeaux(AMesure.Drapeaux);
  const std::int32_t* echantillons = AMesure.Echantillons.data();
  // One range Add copies all the samples into the repeated field at once.
  AMessage.mutable_echantillons()->Add(echantillons, echantillons + AMesure.Echantillons.Taille());
}

void LireProtobuf(const proto::Mesure& AMessage, TypeMesure& AMesure) {
  AMesure.Identifiant = AMessage.identifiant();
  AMesure.Valeur = AMessage.valeur();
  // The message keeps etat and canal in wider integers, so they are narrowed back to the record's
  // 8 and 16 bits.
  AMesure.Etat = static_cast<std::uint8_t>(AMessage.etat());
  AMesure.Horodatage = AMessage.horodatage();
  AMesure.Poids = AMessage.poids();
  AMesure.Canal = static_cast<std::int16_t>(AMessage.canal());
  AMesure.Libelle = Texte(AMessage.libelle().data(), AMessage.libelle().size());
  AMesure.Source = Guid(AMessage.source().data(), AMessage.source().size());
  AMesure.Drapeaux = AMessage.drapeaux();
  const auto& echantillons = AMessage.echantillons();
  AMesure.Echantillons = TTableauDynamique<std::int32_t>(echantillons.size());
  // The copy is skipped for an empty repeated field, whose data pointer there is no need to read.
  if (!echantillons.empty()) {
    std::memcpy(AMesure.Echantillons.data(), echantillons.data(),
                sizeof(std::int32_t) * static_cast<std::size_t>(echantillons.size()));
  }
}

// The bytes' count, 0 when the message does not read back.
[[gnu::noinline]] std::size_t AllerRetourProtobuf(const TypeMesure& ASource,
                                                  TypeMesure& ADestination) {
  proto::Mesure ecrit;
  EcrireProtobuf(ecrit, ASource);
  std::string tampon;
  ecrit.SerializeToString(&tampon);
  proto::Mesure lu;
  // On a failed parse the destination is left untouched and 0 is returned, so the check after the
  // loop fails.
  if (!lu.ParseFromString(tampon)) return 0;
  LireProtobuf(lu, ADestination);
  return tampon.size();
}

void BM_Protobuf(benchmark::State& AEtat) {
  const TypeMesure source = Exemple();
  TypeMesure destination{};
  std::size_t octets = 0;
  for (auto _ : AEtat) {
    octets = AllerRetourProtobuf(source, destination);
    benchmark::DoNotOptimize(destination);
  }
  if (!Egales(source, destination)) AEtat.SkipWithError("la mesure relue diffère de l'originale");
  AEtat.counters["octets"] = static_cast<double>(octets);
}
BENCHMARK(BM_Protobuf);

}  // namespace
}  // namespace kv::banc
