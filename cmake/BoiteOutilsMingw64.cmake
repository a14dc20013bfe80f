# Cross-building the Windows x64 program with Debian's MinGW-w64 (threads of
# the posix flavour, for std::thread and std::mutex). Tests run under Wine:
# see CMakeLists.txt and scripts/wine.sh. The framework's Windows archive
# holds this file too, beside its CMake package (docs/paquets-cadriciel.md).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_kv_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_kv_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_kv_triplet}-g++-posix)
set(CMAKE_ASM_COMPILER ${_kv_triplet}-gcc-posix)
set(CMAKE_RC_COMPILER ${_kv_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_kv_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Within the framework's Windows archive (<archive>/lib/cmake/CommunProduits):
# the archive is searched like the compiler's own folder, so that
# find_package(CommunProduits) finds it with nothing more.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/CommunProduitsConfig.cmake)
  get_filename_component(_kv_archive ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
  list(APPEND CMAKE_FIND_ROOT_PATH ${_kv_archive})
endif()
