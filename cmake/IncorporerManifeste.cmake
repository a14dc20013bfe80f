# The application manifest of a Windows program (ManifesteApplication.xml
# beside this file): the systems it was made for up to Windows 10 and 11, so
# that the system reports its true version to it; long-path awareness; the
# invoker's rights. Embedded as resource 1 of type RT_MANIFEST, compiled by
# windres. Elsewhere nothing: the other systems have no such resource.
#
#   kv_incorporer_manifeste(<cible>)
#
# <cible> is an executable (a library's manifest is another resource and not
# what the loader reads for the process). A second call for the same target
# does nothing. The resource lives in a .rc of its own, so that a target that
# also has a version resource (kv_incorporer_version) links both.

if(WIN32)
  enable_language(RC)
  # As for the version resource: windres takes no C++ warning options.
  set(CMAKE_RC_COMPILE_OBJECT "<CMAKE_RC_COMPILER> -O coff <DEFINES> <INCLUDES> <SOURCE> <OBJECT>")
endif()
set(_kv_manifeste ${CMAKE_CURRENT_LIST_DIR}/ManifesteApplication.xml)
set(_kv_modele_manifeste ${CMAKE_CURRENT_LIST_DIR}/ManifesteApplication.rc.in)

function(kv_incorporer_manifeste cible)
  if(ARGN)
    message(FATAL_ERROR "kv_incorporer_manifeste : arguments inconnus ${ARGN}")
  endif()
  get_target_property(_type ${cible} TYPE)
  if(NOT _type STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "kv_incorporer_manifeste : ${cible} n'est pas un exécutable")
  endif()
  get_target_property(_deja ${cible} KV_MANIFESTE)
  if(NOT WIN32 OR _deja)
    return()
  endif()
  set(KV_FICHIER_MANIFESTE ${_kv_manifeste})
  set(_source ${CMAKE_CURRENT_BINARY_DIR}/${cible}_ManifesteApplication.rc)
  configure_file(${_kv_modele_manifeste} ${_source} @ONLY)
  target_sources(${cible} PRIVATE ${_source})
  # windres reads the manifest itself: the build does not see it otherwise.
  set_source_files_properties(${_source} TARGET_DIRECTORY ${cible}
    PROPERTIES OBJECT_DEPENDS ${_kv_manifeste})
  set_target_properties(${cible} PROPERTIES KV_MANIFESTE ON)
endfunction()
