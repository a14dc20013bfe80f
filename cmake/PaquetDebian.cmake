# The Debian package of the tool (component "talvane" only, not the framework):
# `cpack -G DEB` in the build folder gives talvane_<version>_<arch>.deb, which
# lintian accepts without error or warning (scripts/installation.sh checks it).
#
# The linked libraries (C++ runtime, pugixml) come from dpkg-shlibdeps. ICU is
# loaded with the dynamic loader, never linked, so dpkg-shlibdeps cannot see
# it: the package names the runtime of the release whose headers the build
# uses (libicu72 on Debian 12), which is the one the program finds there.
#
# The metadata every Debian package of this tree shares (copyright,
# changelog) lives in paquet/debian/; kv_documentation_debian() installs it
# for a package. The tool's manual pages come from paquet/man/, one source per
# language (a translation cannot be derived from the other page), configured
# with the version and the changelog's date, compressed at build time.

set(KV_METADONNEES_DEBIAN ${PROJECT_SOURCE_DIR}/paquet/debian)
find_program(KV_GZIP gzip REQUIRED)

# The changelog's latest entry is the release: it must be the project's
# version, and its date dates the manual pages.
file(STRINGS ${KV_METADONNEES_DEBIAN}/changelog _kv_journal ENCODING UTF-8)
list(GET _kv_journal 0 _kv_entree)
if(NOT _kv_entree MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
  message(FATAL_ERROR "paquet/debian/changelog : première ligne illisible : ${_kv_entree}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "paquet/debian/changelog décrit la version ${CMAKE_MATCH_1}, "
                      "le projet est en ${PROJECT_VERSION} : ajoutez-y l'entrée de la version")
endif()
list(FILTER _kv_journal INCLUDE REGEX "^ -- ")
list(GET _kv_journal 0 _kv_signature)
if(NOT _kv_signature MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "paquet/debian/changelog : date illisible : ${_kv_signature}")
endif()
set(_kv_jour ${CMAKE_MATCH_1})
set(_kv_annee ${CMAKE_MATCH_3})
set(_kv_mois Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _kv_mois ${CMAKE_MATCH_2} _kv_rang)
math(EXPR _kv_rang "${_kv_rang} + 1")
string(REGEX REPLACE "^(.)$" "0\\1" _kv_rang ${_kv_rang})
string(REGEX REPLACE "^(.)$" "0\\1" _kv_jour ${_kv_jour})
set(TALVANE_DATE_MANUEL "${_kv_annee}-${_kv_rang}-${_kv_jour}")

# Compresses <source> as Debian wants it (-9, no name or time stamp) into
# <destination>; the file joins the list in <variable>.
function(_kv_compresser source destination variable)
  add_custom_command(OUTPUT ${destination}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${destination}.tmp
    COMMAND ${KV_GZIP} -9nf ${destination}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${destination}.tmp.gz ${destination}
    DEPENDS ${source} VERBATIM)
  set(${variable} ${${variable}} ${destination} PARENT_SCOPE)
endfunction()

# Installs the shared copyright and changelog into /usr/share/doc/<package>
# for <component>; <target> builds the compressed changelog.
function(kv_documentation_debian cible composant paquet)
  set(_dossier ${CMAKE_CURRENT_BINARY_DIR}/documentation-debian/${paquet})
  _kv_compresser(${KV_METADONNEES_DEBIAN}/changelog ${_dossier}/changelog.gz _fichiers)
  add_custom_target(${cible} ALL DEPENDS ${_fichiers})
  install(FILES ${KV_METADONNEES_DEBIAN}/copyright ${_dossier}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${paquet} COMPONENT ${composant})
endfunction()

kv_documentation_debian(talvane_documentation talvane talvane)

set(_kv_manuels)
foreach(_langue fr en)
  set(_page ${PROJECT_BINARY_DIR}/paquet/man/${_langue}/talvane.1)
  configure_file(${PROJECT_SOURCE_DIR}/paquet/man/talvane.${_langue}.1.in ${_page} @ONLY)
  _kv_compresser(${_page} ${_page}.gz _kv_manuels)
endforeach()
add_custom_target(talvane_manuels ALL DEPENDS ${_kv_manuels})
install(FILES ${PROJECT_BINARY_DIR}/paquet/man/fr/talvane.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/fr/man1 COMPONENT talvane)
install(FILES ${PROJECT_BINARY_DIR}/paquet/man/en/talvane.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT talvane)
# What the package holds is built with the program.
add_dependencies(talvane talvane_documentation talvane_manuels)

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
# Debian's descriptions are in English; the tool and its French page speak
# French.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"makes sure the spell checker's folder of user word lists exists
A small console tool: it creates the folder where the spell checker keeps the
user's word lists, ~/.config/Microsoft/Spelling/ (below $XDG_CONFIG_HOME when
it is set), with every missing parent, then says in French which folder it
handled, what the path is based on, and whether the folder was already there,
was created, or could not be created.
.
It is built on an application framework of its own: lifecycle, extension
dictionary, environment, trace and locale-aware comparison through ICU.")
set(CPACK_PACKAGE_CONTACT "${KV_RESPONSABLE_PAQUETS}")
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Talvane;talvane;/")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/paquets)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TALVANE_PAQUET_ICU}")

include(CPack)
