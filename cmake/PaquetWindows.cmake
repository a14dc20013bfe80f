# The Windows archive of the tool: `cpack -G ZIP` in the Windows build folder
# gives talvane-<version>-win64.zip holding talvane.exe alone. The program is
# linked statically and loads ICU from the system folder when it is there, so
# it needs nothing beside it.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME talvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Talvane;talvane;/")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/paquets)
set(CPACK_STRIP_FILES ON)

include(CPack)
