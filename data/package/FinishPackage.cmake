# Run by cpack after it installed the files into its staging folder: what
# Debian's rules ask of every package beyond the installed files.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${doc})
file(COPY ${CPACK_KESTROVANE_PACKAGE_SOURCE}/copyright DESTINATION ${doc})
file(WRITE ${doc}/changelog "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Version ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_PACKAGE_CONTACT}  ${CPACK_KESTROVANE_RELEASE_TIME}
")
file(GLOB_RECURSE pages ${root}/share/man/*.[1-9])
foreach(file ${doc}/changelog ${pages})
    execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
