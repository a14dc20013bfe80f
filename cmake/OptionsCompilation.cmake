# Options shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(TALVANE_WERROR)
  add_compile_options(-Werror)
endif()

if(TALVANE_SANITISEURS)
  set(_kv_sanitiseurs -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_kv_sanitiseurs})
  add_link_options(${_kv_sanitiseurs})
endif()

# ThreadSanitizer: a build of its own, as it cannot share one with
# AddressSanitizer; the tests that start threads run in it.
if(TALVANE_CONCURRENCE)
  set(_kv_concurrence -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_kv_concurrence})
  add_link_options(${_kv_concurrence})
endif()

# Declares one framework library: sources of the current folder, headers found as
# "<subsystem>/<Header>.h" from the CommunProduits folder (every header in the
# build tree; once installed, its public ones: cmake/Installation.cmake).
function(kv_bibliotheque nom)
  add_library(${nom} STATIC ${ARGN})
  target_include_directories(${nom} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/CommunProduits>)
  set_property(GLOBAL APPEND PROPERTY KV_BIBLIOTHEQUES ${nom})
endfunction()

# Fuzzing with libFuzzer: everything is instrumented for coverage and checked by
# the sanitizers; only the fuzz targets (tests/fuzz) take libFuzzer's main.
if(TALVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TALVANE_FUZZ demande clang (CXX=clang++)")
  endif()
  set(_kv_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                -fno-omit-frame-pointer)
  add_compile_options(${_kv_fuzz})
  add_link_options(-fsanitize=address,undefined)
endif()
