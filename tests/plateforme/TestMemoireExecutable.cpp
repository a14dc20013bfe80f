// Executable memory: code written into a block runs, and runs again after a
// later write; the pages have the rights the system's row promises outside
// the writes (read-execute on POSIX, read-write-execute on Windows); addresses
// that are not blocks are refused; the heap gives back what is left of it.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <string>

#include "outils/ProjectionsMemoire.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/MemoireExecutable.h"

namespace kv::plateforme {
namespace {

using tests::CodeRetire;
using tests::PermissionsProjection;

#ifdef _WIN32
// DroitsBloc is the rights string PermissionsProjection is expected to give for a block's pages
// between writes. ErreurArgument is the error a refused address or size must leave.
const std::string DroitsBloc = "rwxp";
const int ErreurArgument = ERROR_INVALID_PARAMETER;
std::size_t TaillePage() {
  SYSTEM_INFO systeme{};
  ::GetSystemInfo(&systeme);
  return systeme.dwPageSize;
}
// Clears the last error so that the check after the next call sees only what that call set.
void EffacerErreur() { ::SetLastError(0); }
#else
const std::string DroitsBloc = "r-xp";
const int ErreurArgument = EINVAL;
std::size_t TaillePage() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }
void EffacerErreur() { errno = 0; }
#endif

// mov $AValeur, %eax; ret
void EcrireRenvoyer(void* ADestination, std::uint32_t AValeur) {
  // Opcode 0xB8 takes a four-byte immediate in little-endian order, built by the shifts: 42 gives
  // B8 2A 00 00 00 C3.
  std::uint8_t code[6] = {0xB8, 0, 0, 0, 0, 0xC3};
  for (int i = 0; i < 4; ++i) code[1 + i] = static_cast<std::uint8_t>(AValeur >> (8 * i));
  ASSERT_TRUE(EcrireCodeExecutable(ADestination, code, sizeof code))
      << "system error " << DerniereErreurSysteme();
}

TEST(MemoireExecutable, LeCodeEcritSExecuteEtSeReecritSansPageEcriturePlusExecution) {
  TTasExecutable* tas = CreerTasExecutable();
  ASSERT_NE(tas, nullptr);
  const std::size_t page = TaillePage();
  // The block is two pages long, so that a write starting three bytes before the end of the first
  // page spans both pages.
  void* bloc = AllouerBlocExecutable(*tas, 2 * page);
  ASSERT_NE(bloc, nullptr) << "system error " << DerniereErreurSysteme();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bloc) % 16, 0u) << "blocks are aligned on 16 bytes";
  EXPECT_EQ(PermissionsProjection(bloc), DroitsBloc) << "a new block has the rights promised";
  EXPECT_EQ(*static_cast<const std::uint8_t*>(bloc), 0) << "a new block is filled with zeros";
  // Across the end of a page too: the write must switch both pages.
  void* const destinations[] = {bloc, static_cast<std::uint8_t*>(bloc) + page - 3};
  for (void* destination : destinations) {
    // Writing twice at the same place, 42 then 7, shows that a block already run can be rewritten
    // and that the new code is what runs.
    for (std::uint32_t valeur : {42u, 7u}) {
      EcrireRenvoyer(destination, valeur);
      EXPECT_EQ(PermissionsProjection(bloc), DroitsBloc)
          << "the pages go back to their rights after a write";
      EXPECT_EQ(PermissionsProjection(static_cast<std::uint8_t*>(bloc) + page), DroitsBloc)
          << "both of them";
      // The bytes are called as a function with no arguments, returning the value the code left in
      // eax.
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
  // reste is never freed, so only destroying the heap can give it back, which the last check looks
  // for.
  void* reste = AllouerBlocExecutable(*tas, 5000);
  ASSERT_TRUE(bloc && reste);
  int local = 0;
  EffacerErreur();
  EXPECT_FALSE(LibererBlocExecutable(*tas, &local)) << "not a block of the heap";
  EXPECT_EQ(DerniereErreurSysteme(), ErreurArgument);
  EffacerErreur();
  // An address 16 bytes into a live block is refused just like a foreign one, because only a
  // block's start frees it.
  EXPECT_FALSE(LibererBlocExecutable(*tas, static_cast<std::uint8_t*>(reste) + 16))
      << "inside a block, not its start";
  EXPECT_EQ(DerniereErreurSysteme(), ErreurArgument);
  EXPECT_TRUE(LibererBlocExecutable(*tas, bloc));
  EffacerErreur();
  EXPECT_FALSE(LibererBlocExecutable(*tas, bloc)) << "a block freed twice is refused";
  EXPECT_EQ(DerniereErreurSysteme(), ErreurArgument);
  EffacerErreur();
  // A size of zero is refused with the same argument error rather than giving a block.
  EXPECT_EQ(AllouerBlocExecutable(*tas, 0), nullptr) << "an empty block is refused";
  EXPECT_EQ(DerniereErreurSysteme(), ErreurArgument);
  EXPECT_TRUE(DetruireTasExecutable(tas));
  EXPECT_TRUE(CodeRetire(reste)) << "destroying the heap gives back the blocks left";
}

}  // namespace
}  // namespace kv::plateforme
