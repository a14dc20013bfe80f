#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <filesystem>

#include "plateforme/Processus.h"
#include "plateforme/Texte.h"

namespace kv::plateforme {
namespace {

namespace fs = std::filesystem;

int FonctionDeCetExecutable() { return 0; }

#ifdef _WIN32
// Lower case, for paths the system compares without regard to case.
std::u16string Minuscules(std::u16string ATexte) {
  for (char16_t& c : ATexte) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return ATexte;
}

TEST(Processus, ModuleContenantUneAdresse) {
  const std::u16string executable = CheminModuleExecutable();
  ASSERT_GE(executable.size(), 3u);
  EXPECT_EQ(executable.substr(1, 2), u":\\") << "a full path with its drive";
  EXPECT_TRUE(Minuscules(executable).ends_with(u"\\tests_plateforme.exe"));
  EXPECT_EQ(CheminModuleContenant(reinterpret_cast<const void*>(&FonctionDeCetExecutable)),
            executable);
  // A function of the system is in a library of its own, named by its full path.
  const void* systeme = reinterpret_cast<const void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetCurrentProcessId"));
  ASSERT_NE(systeme, nullptr);
  const std::u16string bibliotheque = Minuscules(CheminModuleContenant(systeme));
  EXPECT_EQ(bibliotheque.substr(1, 2), u":\\") << "a full path with its drive";
  EXPECT_TRUE(bibliotheque.ends_with(u"\\kernel32.dll") ||
              bibliotheque.ends_with(u"\\kernelbase.dll"))
      << VersUtf8(bibliotheque);
  EXPECT_EQ(CheminModuleContenant(nullptr), u"");
  int local = 0;
  EXPECT_EQ(CheminModuleContenant(&local), u"") << "the stack belongs to no module";
}
#else
TEST(Processus, ModuleContenantUneAdresse) {
  const std::u16string executable = DepuisUtf8(fs::canonical("/proc/self/exe").string());
  EXPECT_EQ(CheminModuleExecutable(), executable);
  EXPECT_EQ(CheminModuleContenant(reinterpret_cast<const void*>(&FonctionDeCetExecutable)),
            executable);
  // A function of the C library is in a shared library, named by its full path.
  const std::u16string bibliotheque =
      CheminModuleContenant(reinterpret_cast<const void*>(&::getpid));
  EXPECT_EQ(bibliotheque.front(), u'/');
  EXPECT_NE(bibliotheque, executable);
  EXPECT_TRUE(fs::exists(VersUtf8(bibliotheque)));
  EXPECT_NE(bibliotheque.find(u"libc"), std::u16string::npos);
  EXPECT_EQ(CheminModuleContenant(nullptr), u"");
}
#endif

TEST(Processus, LArgumentZeroEstLeCheminDeLExecutable) {
  const auto& arguments = ArgumentsProcessus();
  ASSERT_FALSE(arguments.empty());
  EXPECT_EQ(arguments[0], CheminModuleExecutable());
  EXPECT_EQ(&ArgumentsProcessus(), &arguments);  // read once
}

}  // namespace
}  // namespace kv::plateforme
