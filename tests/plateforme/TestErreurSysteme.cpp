#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "plateforme/ErreurSysteme.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

constexpr TypeRaisonErreur Raisons[] = {TypeRaisonErreur::reParametreInvalide,
                                        TypeRaisonErreur::reDepassement,
                                        TypeRaisonErreur::reMemoireInsuffisante};

TEST(ErreurSysteme, UneRaisonPoseeSeRelitCommeLeCodeDuSysteme) {
  std::set<int> codes;
  for (const TypeRaisonErreur raison : Raisons) {
    const int code = CodeErreurSysteme(raison);
    EXPECT_NE(code, 0) << "raison " << static_cast<int>(raison) << " sans code";
    EXPECT_TRUE(codes.insert(code).second) << "code " << code << " donné à deux raisons";
    DefinirDerniereErreurSysteme(0);
    DefinirDerniereErreurSysteme(raison);
    EXPECT_EQ(DerniereErreurSysteme(), code) << "raison " << static_cast<int>(raison);
  }
  DefinirDerniereErreurSysteme(0);
  EXPECT_EQ(DerniereErreurSysteme(), 0) << "un code 0 doit se relire 0";
}

// The system's texts end with a full stop and a line break on some systems; a
// message built from one must stay on one line, end where the format puts
// its own punctuation, and asking for it must not lose the error being
// reported.
TEST(ErreurSysteme, LeMessageTientSurUneLigneEtLaisseLErreur) {
  for (const TypeRaisonErreur raison : Raisons) {
    const int code = CodeErreurSysteme(raison);
    DefinirDerniereErreurSysteme(code);
    const std::u16string message = MessageErreurSysteme(code);
    EXPECT_FALSE(message.empty()) << "code " << code;
    EXPECT_EQ(message.find_first_of(u"\r\n"), std::u16string::npos)
        << "saut de ligne dans " << VersUtf8(message);
    EXPECT_NE(message.back(), u'.') << "point final dans " << VersUtf8(message);
    EXPECT_EQ(DerniereErreurSysteme(), code) << "MessageErreurSysteme a changé l'erreur";
  }
  // A code the system does not know still gets a text.
  EXPECT_FALSE(MessageErreurSysteme(0x0BADC0DE).empty()) << "code inconnu sans texte";
}

TEST(ErreurSysteme, LExceptionPorteLeCodeLeTexteEtLAppel) {
  const int code = CodeErreurSysteme(TypeRaisonErreur::reParametreInvalide);
  const std::u16string texte = MessageErreurSysteme(code);
  DefinirDerniereErreurSysteme(code);
  const Exception e = CreerExceptionSysteme(FormatErreurInterneSysteme, u"AppelEssai");
  char hexa[16];
  std::snprintf(hexa, sizeof hexa, "%08X", static_cast<unsigned>(code));
  EXPECT_EQ(VersUtf8(e.Message()),
            "Erreur interne (AppelEssai, 0x" + std::string(hexa) + ") : " + VersUtf8(texte))
      << "format de l'erreur système";
}

}  // namespace
}  // namespace kv::plateforme
