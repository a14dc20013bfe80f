#include <windows.h>
#include <winver.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "plateforme/RessourceVersion.h"
#include "plateforme/TexteWindows.h"

namespace kv::plateforme {
namespace {

static_assert(sizeof(VS_FIXEDFILEINFO) == sizeof(TypeInfosFixesFichier));
static_assert(offsetof(VS_FIXEDFILEINFO, dwFileVersionMS) ==
              offsetof(TypeInfosFixesFichier, VersionFichierMS));
static_assert(offsetof(VS_FIXEDFILEINFO, dwFileType) ==
              offsetof(TypeInfosFixesFichier, TypeFichier));
static_assert(offsetof(VS_FIXEDFILEINFO, dwFileDateLS) == offsetof(TypeInfosFixesFichier, DateLS));

// A version resource states its length in 16 bits; the system asks for room
// to convert it on top. A larger answer is no version resource.
constexpr DWORD TailleMaximale = 4 * 65536;

bool Echouer(DWORD ACode) {
  SetLastError(ACode);
  return false;
}

// The system's reason, or a generic one when the call failed without giving
// any: a failure is never reported with the code of success.
bool EchouerSysteme(DWORD ACodeSinonAucun) {
  const DWORD code = GetLastError();
  return Echouer(code != ERROR_SUCCESS ? code : ACodeSinonAucun);
}

// Whether AChemin opens as a file on a disk; if not, the reason is left. The
// version functions would wait for ever on a named pipe that nobody writes
// to, or read a device: neither is an executable.
bool EstFichierDisque(const std::wstring& AChemin) {
  const HANDLE fichier = CreateFileW(AChemin.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (fichier == INVALID_HANDLE_VALUE) return EchouerSysteme(ERROR_OPEN_FAILED);
  const DWORD type = GetFileType(fichier);
  CloseHandle(fichier);
  return type == FILE_TYPE_DISK || Echouer(ERROR_BAD_EXE_FORMAT);
}

}  // namespace

// Failures: the system's code when the file cannot be opened or is no image
// (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED for a folder, ...),
// ERROR_BAD_EXE_FORMAT for a pipe or a device, the system's code for a missing
// resource (ERROR_RESOURCE_TYPE_NOT_FOUND, ...), ERROR_INVALID_NAME for a
// path holding a NUL, ERROR_INVALID_DATA for a resource too large or a block
// without its signature.
bool LireInfosVersion(std::u16string_view AChemin, TypeInfosFixesFichier& AInfos) {
  // A NUL would cut the path short: another file would be read.
  if (AChemin.find(u'\0') != std::u16string_view::npos) return Echouer(ERROR_INVALID_NAME);
  const std::wstring chemin = windows::Large(AChemin);
  if (!EstFichierDisque(chemin)) return false;
  SetLastError(ERROR_SUCCESS);
  DWORD inutilise = 0;
  const DWORD taille = GetFileVersionInfoSizeW(chemin.c_str(), &inutilise);
  if (taille == 0) return EchouerSysteme(ERROR_RESOURCE_DATA_NOT_FOUND);
  if (taille > TailleMaximale) return Echouer(ERROR_INVALID_DATA);
  const auto tampon = std::make_unique_for_overwrite<std::byte[]>(taille);
  SetLastError(ERROR_SUCCESS);
  if (!GetFileVersionInfoW(chemin.c_str(), 0, taille, tampon.get())) {
    return EchouerSysteme(ERROR_RESOURCE_DATA_NOT_FOUND);
  }
  void* bloc = nullptr;
  UINT longueur = 0;
  if (!VerQueryValueW(tampon.get(), L"\\", &bloc, &longueur) || bloc == nullptr) {
    return Echouer(ERROR_RESOURCE_DATA_NOT_FOUND);
  }
  // The block must lie whole in what was read, and be signed.
  const auto debut = reinterpret_cast<std::uintptr_t>(bloc);
  const auto tamponDebut = reinterpret_cast<std::uintptr_t>(tampon.get());
  if (longueur < sizeof AInfos || debut < tamponDebut || debut - tamponDebut > taille ||
      taille - (debut - tamponDebut) < sizeof AInfos) {
    return Echouer(ERROR_INVALID_DATA);
  }
  TypeInfosFixesFichier infos;
  std::memcpy(&infos, bloc, sizeof infos);
  if (infos.Signature != SignatureInfosFixesFichier) return Echouer(ERROR_INVALID_DATA);
  AInfos = infos;
  return true;
}

}  // namespace kv::plateforme
