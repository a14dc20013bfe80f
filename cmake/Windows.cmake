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
