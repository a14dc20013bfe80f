# The Windows build: every program stands alone (no MinGW DLL beside it), and
# its tests run under Wine when cross-built.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
add_link_options(-static)

if(CMAKE_CROSSCOMPILING)
  find_program(TALVANE_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
  # The prefix lives in the build folder; scripts/wine.sh starts its server.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all ${TALVANE_WINE64})
endif()

# Every program the build makes carries the application manifest, the tests'
# too, so that the system answers them as it answers the tool on the users'
# machines. Called once, after every target is declared; a program marked
# KV_SANS_MANIFESTE (a probe of what the system says without it) is left out.
# The programs that carry it are listed, one path a line, in
# programmes-manifeste.txt of the build folder for the tests to check.
function(kv_manifeste_partout)
  set(_dossiers ${PROJECT_SOURCE_DIR})
  set(_fichiers "")
  while(_dossiers)
    list(POP_FRONT _dossiers _dossier)
    get_property(_sous DIRECTORY ${_dossier} PROPERTY SUBDIRECTORIES)
    list(APPEND _dossiers ${_sous})
    get_property(_cibles DIRECTORY ${_dossier} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_cible IN LISTS _cibles)
      get_target_property(_type ${_cible} TYPE)
      get_target_property(_sans ${_cible} KV_SANS_MANIFESTE)
      if(_type STREQUAL "EXECUTABLE" AND NOT _sans)
        kv_incorporer_manifeste(${_cible})
        string(APPEND _fichiers "$<TARGET_FILE:${_cible}>\n")
      endif()
    endforeach()
  endwhile()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/programmes-manifeste.txt CONTENT "${_fichiers}")
endfunction()
