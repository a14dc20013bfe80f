// The special folders, the overrides and the parameter stores as a fresh
// process sees them, for the tests to run as a child: the command line (and
// its option "instance") is the child's own, and what it reads comes from the
// files, not from the parent's memory. One command a run:
//   dossier <root> <level> <options> <sub-folder>   GetDossier's answer
//   surcharges                                      what LireSurcharges reads
//   installation                                    NomSurchargeInstallation()
//   surcharges-memoire-limitee <octets>             the same, with no more than
//       <octets> of address space beyond what the process uses at the start
//   enregistrer <nom> <dossier>                     EnregistrerSurcharges of one
//       override, then "enregistré"
//   ecriture-limitee <bytes>                        saves a large parameter
//       document with the file size limited to <bytes>
// A framework exception is printed as "<class>: <message>" and ends with exit
// code 1. The two limited commands need POSIX resource limits: elsewhere they
// end with exit code 4. On Windows the probe reads and writes the registry keys
// that its parent test redirected its own to.

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <signal.h>
#include <sys/resource.h>
#endif

#include <fstream>
#include <iostream>
#include <string>

#include "environnement/ImplDossierSpecial.h"
#include "environnement/ImplPersistanceParametresXml.h"
#include "environnement/ImplSurchargeRepertoiresWindows.h"
#include "environnement/InformationEssai.h"
#include "plateforme/Texte.h"
#ifdef _WIN32
#include "outils/RegistreIsole.h"
#endif

namespace {

using namespace kv;

void Ecrire(std::u16string_view ATexte) { std::cout << plateforme::VersUtf8(ATexte) << '\n'; }

TRef<TDossierSpecial> Dossiers() {
  return Nouveau<TDossierSpecial>(tests::InformationEssai().Get(), nullptr, nullptr);
}

int Dossier(char** AArguments) {
  const auto octet = [](const char* ATexte) {
    return static_cast<std::uint8_t>(std::stoi(ATexte));
  };
  Ecrire(Dossiers()->GetDossier(static_cast<TypeRacineDossierSpecial>(octet(AArguments[0])),
                                static_cast<TypeNiveauDossierSpecial>(octet(AArguments[1])),
                                octet(AArguments[2]), plateforme::DepuisUtf8(AArguments[3])));
  return 0;
}

int Surcharges() {
  std::u16string communes;
  std::u16string documents;
  LireSurcharges(communes, documents);
  Ecrire(u"communes=" + communes);
  Ecrire(u"documents=" + documents);
  return 0;
}

constexpr int CodeNonDisponible = 4;

#ifndef _WIN32
// The address space in use now, from the kernel's own count.
rlim_t EspaceAdressage() {
  std::ifstream etat("/proc/self/status");
  for (std::string ligne; std::getline(etat, ligne);) {
    if (ligne.rfind("VmSize:", 0) == 0) return std::stoul(ligne.substr(7)) * 1024;
  }
  return 0;
}

int SurchargesMemoireLimitee(const char* AMarge) {
  const rlim_t limite = EspaceAdressage() + std::stoul(AMarge);
  const rlimit limites{limite, limite};
  if (::setrlimit(RLIMIT_AS, &limites) != 0) return 3;
  return Surcharges();
}

#endif

int Enregistrer(char** AArguments) {
  const auto surcharges = Nouveau<TSurchargeRepertoireWindows>();
  surcharges->AjouterSurcharge(plateforme::DepuisUtf8(AArguments[0]),
                               plateforme::DepuisUtf8(AArguments[1]));
  EnregistrerSurcharges(*surcharges);
  Ecrire(u"enregistré");
  return 0;
}

#ifndef _WIN32
// A failed write must leave the document that was there.
int EcritureLimitee(const char* ALimite) {
  const auto persistance = Nouveau<TPersistanceParametresXml>(
      Dossiers().Get(), TypeNiveauDossierSpecial::NDS_Application, u"Essai.xml", TypeVersion{2});
  persistance->LireFichier();
  persistance->AjouterNoeud(u"Gros", 1, true).AjouterTexte(std::u16string(65536, u'x'));
  ::signal(SIGXFSZ, SIG_IGN);
  const rlim_t limite = std::stoul(ALimite);
  const rlimit limites{limite, limite};
  if (::setrlimit(RLIMIT_FSIZE, &limites) != 0) return 3;
  Ecrire(persistance->EcrireFichier() ? u"écrit" : u"refusé");
  return 0;
}
#else
int SurchargesMemoireLimitee(const char*) { return CodeNonDisponible; }
int EcritureLimitee(const char*) { return CodeNonDisponible; }
#endif

int Executer(int ANombre, char** AArguments) {
  const std::string commande = ANombre > 1 ? AArguments[1] : "";
  if (commande == "dossier" && ANombre >= 6) return Dossier(AArguments + 2);
  if (commande == "surcharges") return Surcharges();
  if (commande == "installation") {
    Ecrire(NomSurchargeInstallation());
    return 0;
  }
  if (commande == "surcharges-memoire-limitee" && ANombre >= 3) {
    return SurchargesMemoireLimitee(AArguments[2]);
  }
  if (commande == "enregistrer" && ANombre >= 4) return Enregistrer(AArguments + 2);
  if (commande == "ecriture-limitee" && ANombre >= 3) return EcritureLimitee(AArguments[2]);
  std::cerr << "commande inconnue\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The parent compares bytes: no CR added before each line end.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  kv::tests::SuivreRegistreIsole();
#endif
  try {
    return Executer(argc, argv);
  } catch (const kv::Exception& exception) {
    Ecrire(std::u16string(exception.NomClasse()) + u": " + exception.Message());
    return 1;
  }
}
