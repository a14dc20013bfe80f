// Executable memory: code written into a block runs, and runs again after a
// later write; the pages are read-execute outside the writes; addresses that
// are not blocks are refused; the heap unmaps what is left of it.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "outils/ProjectionsMemoire.h"
#include "plateforme/MemoireExecutable.h"

namespace kv::plateforme {
namespace {

using tests::PermissionsProjection;

// mov $AValeur, %eax; ret
void EcrireRenvoyer(void* ADestination, std::uint32_t AValeur) {
  std::uint8_t code[6] = {0xB8, 0, 0, 0, 0, 0xC3};
  for (int i = 0; i < 4; ++i) code[1 + i] = static_cast<std::uint8_t>(AValeur >> (8 * i));
  ASSERT_TRUE(EcrireCodeExecutable(ADestination, code, sizeof code)) << "errno " << errno;
}

TEST(MemoireExecutable, LeCodeEcritSExecuteEtSeReecritSansPageEcriturePlusExecution) {
  TTasExecutable* tas = CreerTasExecutable();
  ASSERT_NE(tas, nullptr);
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* bloc = AllouerBlocExecutable(*tas, 2 * page);
  ASSERT_NE(bloc, nullptr) << "errno " << errno;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bloc) % 16, 0u) << "blocks are aligned on 16 bytes";
  EXPECT_EQ(PermissionsProjection(bloc), "r-xp") << "a new block is read-execute";
  // Across the end of a page too: the write must switch both pages.
  void* const destinations[] = {bloc, static_cast<std::uint8_t*>(bloc) + page - 3};
  for (void* destination : destinations) {
    for (std::uint32_t valeur : {42u, 7u}) {
      EcrireRenvoyer(destination, valeur);
      EXPECT_EQ(PermissionsProjection(bloc), "r-xp")
          << "the pages go back to read-execute after a write";
      EXPECT_EQ(PermissionsProjection(static_cast<std::uint8_t*>(bloc) + page), "r-xp")
          << "both of them";
      EXPECT_EQ(reinterpret_cast<std::uint32_t (*)()>(destination)(), valeur)
          << "the code just written must be the code that runs";
    }
  }
  EXPECT_TRUE(DetruireTasExecutable(tas));
}

TEST(MemoireExecutable, UneAdresseQuiNEstPasUnBlocEstRefuseeEtLeTasLibereCeQuiReste) {
  TTasExecutable* tas = CreerTasExecutable();
  ASSERT_NE(tas, nullptr);
  void* bloc = AllouerBlocExecutable(*tas, 36);
  void* reste = AllouerBlocExecutable(*tas, 5000);
  ASSERT_TRUE(bloc && reste);
  int local = 0;
  errno = 0;
  EXPECT_FALSE(LibererBlocExecutable(*tas, &local)) << "not a block of the heap";
  EXPECT_EQ(errno, EINVAL);
  EXPECT_TRUE(LibererBlocExecutable(*tas, bloc));
  errno = 0;
  EXPECT_FALSE(LibererBlocExecutable(*tas, bloc)) << "a block freed twice is refused";
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(AllouerBlocExecutable(*tas, 0), nullptr) << "an empty block is refused";
  EXPECT_TRUE(DetruireTasExecutable(tas));
  EXPECT_EQ(PermissionsProjection(reste), "(absent)")
      << "destroying the heap unmaps the blocks left";
}

}  // namespace
}  // namespace kv::plateforme
