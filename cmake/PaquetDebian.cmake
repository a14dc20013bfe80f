# The Debian package of the tool (component "talvane" only, not the framework):
# `cpack -G DEB` in the build folder gives talvane_<version>_<arch>.deb.
#
# The linked libraries (C++ runtime, pugixml) come from dpkg-shlibdeps. ICU is
# loaded with the dynamic loader, never linked, so dpkg-shlibdeps cannot see
# it: the package names the runtime of the release whose headers the build
# uses (libicu72 on Debian 12), which is the one the program finds there.

find_package(ICU QUIET COMPONENTS uc)
if(ICU_FOUND AND ICU_VERSION MATCHES "^([0-9]+)")
  set(_kv_paquet_icu "libicu${CMAKE_MATCH_1}")
else()
  set(_kv_paquet_icu "")
endif()
set(TALVANE_PAQUET_ICU "${_kv_paquet_icu}" CACHE STRING
    "Paquet Debian de l'exécution d'ICU dont dépend le paquet de talvane")
if(NOT TALVANE_PAQUET_ICU)
  message(WARNING "ICU introuvable : donnez TALVANE_PAQUET_ICU (par exemple libicu72) pour construire le paquet")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Crée le dossier des listes de mots de l'utilisateur pour le correcteur orthographique")
set(CPACK_PACKAGE_CONTACT "Équipe Talvane <talvane@localhost>")
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Talvane;talvane;/")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/paquets)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TALVANE_PAQUET_ICU}")

include(CPack)
