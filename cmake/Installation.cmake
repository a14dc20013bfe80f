# What `cmake --install` puts in place for applications built on the framework
# (component "CommunProduits"): every library declared with kv_bibliotheque,
# its public headers under include/CommunProduits/<subsystem>/, and the CMake
# package CommunProduits whose imported targets CommunProduits::<library>
# carry their link dependencies, and the build helpers (kv_incorporer_version)
# that the package offers. The tool itself is the component "talvane". The
# component is also the framework's Debian development package and Windows
# archive (cmake/PaquetCadriciel.cmake).
#
# A library is installed as soon as kv_bibliotheque declares it; its public
# headers are the ones it lists with
#
#   kv_entetes_publiques(<library> <file or pattern>... [SAUF <file>...])
#
# in its own folder. Every other header stays private: visible to the build
# tree (tests) only. A public header may include only public headers.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KV_DOSSIER_PAQUET_CMAKE ${CMAKE_INSTALL_LIBDIR}/cmake/CommunProduits)

function(kv_entetes_publiques bibliotheque)
  cmake_parse_arguments(PARSE_ARGV 1 _kv "" "" "SAUF")
  file(GLOB _entetes RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${_kv_UNPARSED_ARGUMENTS})
  foreach(_prive IN LISTS _kv_SAUF)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_prive})
      message(FATAL_ERROR "kv_entetes_publiques : ${_prive} n'existe pas")
    endif()
  endforeach()
  if(_kv_SAUF)
    list(REMOVE_ITEM _entetes ${_kv_SAUF})
  endif()
  if(NOT _entetes)
    message(FATAL_ERROR "kv_entetes_publiques : aucun en-tête pour ${bibliotheque}")
  endif()
  target_sources(${bibliotheque} PUBLIC FILE_SET HEADERS
    BASE_DIRS ${PROJECT_SOURCE_DIR}/CommunProduits FILES ${_entetes})
endfunction()

# Called once, after every library is declared.
function(kv_installer_cadriciel)
  get_property(_bibliotheques GLOBAL PROPERTY KV_BIBLIOTHEQUES)
  foreach(_bibliotheque IN LISTS _bibliotheques)
    get_target_property(_entetes ${_bibliotheque} HEADER_SET)
    if(NOT _entetes)
      message(WARNING "${_bibliotheque} s'installe sans en-tête public : "
                      "ajoutez kv_entetes_publiques(${_bibliotheque} ...) à côté de sa déclaration")
    endif()
  endforeach()
  install(TARGETS ${_bibliotheques} EXPORT CommunProduitsCibles
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT CommunProduits
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/CommunProduits
      COMPONENT CommunProduits)
  install(EXPORT CommunProduitsCibles NAMESPACE CommunProduits::
    DESTINATION ${KV_DOSSIER_PAQUET_CMAKE} COMPONENT CommunProduits)

  # The build helpers an application takes from the package: every
  # cmake/Incorporer*.cmake, which the package's configuration includes, with
  # the templates they read (every other cmake/*.in). Found by name, so that a
  # new helper comes along without a word here.
  file(GLOB _aides CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/Incorporer*.cmake)
  file(GLOB _modeles CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/*.in)
  list(REMOVE_ITEM _modeles ${PROJECT_SOURCE_DIR}/cmake/CommunProduitsConfig.cmake.in)
  # The manifest the Windows helper embeds is no template, but goes with it.
  list(APPEND _modeles ${PROJECT_SOURCE_DIR}/cmake/ManifesteApplication.xml)
  install(FILES ${_aides} ${_modeles} DESTINATION ${KV_DOSSIER_PAQUET_CMAKE}
    COMPONENT CommunProduits)
  set(KV_AIDES_CMAKE)
  foreach(_aide IN LISTS _aides)
    get_filename_component(_nom ${_aide} NAME)
    list(APPEND KV_AIDES_CMAKE ${_nom})
  endforeach()
  if(WIN32)
    # The Windows archive stands alone: an application cross-builds with the
    # toolchain file beside the package, without the framework's sources.
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/BoiteOutilsMingw64.cmake
      DESTINATION ${KV_DOSSIER_PAQUET_CMAKE} COMPONENT CommunProduits)
  endif()

  set(KV_BIBLIOTHEQUES_EXPORTEES ${_bibliotheques})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/CommunProduitsConfig.cmake.in
    ${PROJECT_BINARY_DIR}/CommunProduitsConfig.cmake
    INSTALL_DESTINATION ${KV_DOSSIER_PAQUET_CMAKE})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/CommunProduitsConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/CommunProduitsConfig.cmake
                ${PROJECT_BINARY_DIR}/CommunProduitsConfigVersion.cmake
    DESTINATION ${KV_DOSSIER_PAQUET_CMAKE} COMPONENT CommunProduits)

  # Builds what the component installs, without the tests and benchmarks.
  add_custom_target(cadriciel DEPENDS ${_bibliotheques})
endfunction()
