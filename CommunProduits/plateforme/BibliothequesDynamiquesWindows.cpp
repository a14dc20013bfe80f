#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "plateforme/BibliothequesDynamiques.h"
#include "plateforme/ErreurSysteme.h"
#include "plateforme/TexteWindows.h"

namespace kv::plateforme {

namespace {

// The code of this thread's last failure here, kept apart from the last error
// that later calls overwrite.
thread_local DWORD GDerniereErreur = ERROR_SUCCESS;

void NoterErreur() { GDerniereErreur = ::GetLastError(); }

// The path as the loader takes it: absolute ("C:\..." or "\\server\..."),
// so that it is not searched for, and written with backslashes, as the search
// in the library's own folder wants. Nothing for any other name.
std::optional<std::wstring> CheminChargeur(std::u16string_view AChemin) {
  const bool lecteur = AChemin.size() >= 3 && AChemin[1] == u':' &&
                       (AChemin[2] == u'\\' || AChemin[2] == u'/');
  const bool reseau = AChemin.starts_with(u"\\\\") || AChemin.starts_with(u"//");
  if ((!lecteur && !reseau) || AChemin.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  std::wstring chemin = windows::Large(AChemin);
  std::replace(chemin.begin(), chemin.end(), L'/', L'\\');
  return chemin;
}

}  // namespace

TypeModule ChargerBibliotheque(std::u16string_view AChemin) {
  const std::optional<std::wstring> chemin = CheminChargeur(AChemin);
  if (!chemin) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    NoterErreur();
    return nullptr;
  }
  // The library's folder, then the system folder: never the current folder
  // nor PATH, where anyone may have planted a library of the same name.
  HMODULE module = ::LoadLibraryExW(chemin->c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) NoterErreur();
  return module;
}

void* AdresseProcedure(TypeModule AModule, const std::string& ANom) {
  if (!AModule) return nullptr;
  const FARPROC adresse = ::GetProcAddress(static_cast<HMODULE>(AModule), ANom.c_str());
  if (!adresse) NoterErreur();
  return reinterpret_cast<void*>(adresse);
}

void LibererBibliotheque(TypeModule AModule) noexcept {
  if (AModule) ::FreeLibrary(static_cast<HMODULE>(AModule));
}

bool BibliothequeChargee(std::u16string_view AChemin) {
  const std::optional<std::wstring> chemin = CheminChargeur(AChemin);
  if (!chemin) return false;
  // Takes no reference: nothing to give back.
  const DWORD sauvee = ::GetLastError();
  const bool chargee = ::GetModuleHandleW(chemin->c_str()) != nullptr;
  ::SetLastError(sauvee);
  return chargee;
}

std::u16string DerniereErreurBibliotheque() {
  if (GDerniereErreur == ERROR_SUCCESS) return {};
  return MessageErreurSysteme(static_cast<int>(GDerniereErreur));
}

TypeFichiersIcu FichiersIcuVersion(unsigned AVersion) {
  const std::wstring version = std::to_wstring(AVersion);
  return {windows::DeLarge(L"icuuc" + version + L".dll"),
          windows::DeLarge(L"icuin" + version + L".dll")};
}

// The system's copy lives in the system folder under unversioned names, with
// ICU's plain entry-point names.
std::optional<TypeIcuSysteme> EmplacementIcuSysteme() {
  PWSTR brut = nullptr;
  const HRESULT resultat = ::SHGetKnownFolderPath(FOLDERID_System, 0, nullptr, &brut);
  const std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> dossier(brut, &::CoTaskMemFree);
  if (FAILED(resultat) || !dossier || *dossier == L'\0') return std::nullopt;
  std::u16string chemin = windows::DeLarge(dossier.get());
  if (chemin.back() != u'\\') chemin += u'\\';
  return TypeIcuSysteme{std::move(chemin), {u"icuuc.dll", u"icuin.dll"}, ""};
}

}  // namespace kv::plateforme
