# Run by CPack on the files of the framework's Debian package, once installed
# in the staging folder: what Debian asks of a development package beyond
# what `cmake --install` puts in place.
#  - Static libraries without their debugging information and compiler notes
#    (.comment), deterministic: the debugging information would multiply their size.
#  - The package's copyright and changelog (compressed, reproducibly) in
#    /usr/share/doc/<package>/, from the shared metadata of paquet/debian/.
file(GLOB_RECURSE _kv_archives "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.a")
foreach(_kv_archive IN LISTS _kv_archives)
  execute_process(COMMAND strip --strip-debug --remove-section=.comment --enable-deterministic-archives ${_kv_archive}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(_kv_doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY ${_kv_doc})
file(COPY_FILE ${KV_DOCUMENTS_DEBIAN}/copyright ${_kv_doc}/copyright)
execute_process(COMMAND gzip -9nc ${KV_DOCUMENTS_DEBIAN}/changelog
  OUTPUT_FILE ${_kv_doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
