# The framework as a package for other applications: the component
# "CommunProduits" (cmake/Installation.cmake), in a CPack configuration of its
# own, so that the tool's package is made as before (`cpack` alone):
#   cpack --config CPackCadriciel.cmake      in the build folder gives
#   - here, the Debian development package libcommunproduits-dev_<version>_<arch>.deb
#     (static libraries, public headers, CMake package, build helpers);
#   - in the Windows build, the archive communproduits-sdk-<version>-win64.zip,
#     the same for MinGW-w64 with its toolchain file (docs/paquets-cadriciel.md).
# Both carry the project's version, which the CMake package checks
# (SameMajorVersion).

set(_kv_cadriciel_config ${PROJECT_BINARY_DIR}/CPackCadriciel.cmake)
set(_kv_cadriciel_commun "\
set(CPACK_CMAKE_GENERATOR \"${CMAKE_GENERATOR}\")
set(CPACK_INSTALL_CMAKE_PROJECTS \"${PROJECT_BINARY_DIR};${PROJECT_NAME};CommunProduits;/\")
set(CPACK_OUTPUT_CONFIG_FILE \"${_kv_cadriciel_config}\")
set(CPACK_PACKAGE_DIRECTORY \"${PROJECT_BINARY_DIR}/paquets\")
set(CPACK_PACKAGE_VERSION \"${PROJECT_VERSION}\")
set(CPACK_PACKAGE_VENDOR \"Équipe Talvane\")
set(CPACK_PACKAGE_CONTACT \"${KV_RESPONSABLE_PAQUETS}\")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY \"Cadriciel des applications Korvel : fichiers de développement\")
set(CPACK_PACKAGE_DESCRIPTION \"\
Les bibliothèques statiques du cadriciel des applications Korvel (cycle de vie,
dictionnaire des extensions, objets interfacés, environnement, trace,
comparaison avec ICU, invocation multiple, sérialisation), leurs en-têtes
publics et leur paquet CMake : find_package(CommunProduits) donne les cibles
CommunProduits::<bibliothèque> et les aides kv_incorporer_version et
kv_incorporer_manifeste.\")
")

if(WIN32)
  file(CONFIGURE OUTPUT ${_kv_cadriciel_config} CONTENT "${_kv_cadriciel_commun}\
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME communproduits-sdk)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_TOPLEVEL_TAG win64)
set(CPACK_PACKAGE_FILE_NAME \"communproduits-sdk-${PROJECT_VERSION}-win64\")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
")
else()
  # The public headers include none of ICU's (tests/installation checks it), so
  # ICU's development package is not needed; its runtime is, as for the tool:
  # the framework loads it while the program runs. pugixml is linked through
  # the CMake package, which finds it.
  set(_kv_dependances libpugixml-dev ${TALVANE_PAQUET_ICU})
  list(JOIN _kv_dependances ", " _kv_dependances)
  file(CONFIGURE OUTPUT ${_kv_cadriciel_config} CONTENT "${_kv_cadriciel_commun}\
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME libcommunproduits-dev)
set(CPACK_SYSTEM_NAME Linux)
set(CPACK_TOPLEVEL_TAG Linux)
set(CPACK_PACKAGE_FILE_NAME \"libcommunproduits-dev-${PROJECT_VERSION}-Linux\")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE talvane)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS \"${_kv_dependances}\")
set(KV_DOCUMENTS_DEBIAN \"${PROJECT_SOURCE_DIR}/paquet/debian\")
set(CPACK_PRE_BUILD_SCRIPTS \"${PROJECT_SOURCE_DIR}/cmake/PreparerPaquetCadriciel.cmake\")
")
endif()
