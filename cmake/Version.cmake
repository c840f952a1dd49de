# The one version of the programs is project(VERSION); the desktop files name
# the program by its reverse-DNS id. Both reach the code through Version.h.
set(KESTROVANE_APP_ID io.github.kestrovane.Kestrovane)
# The day of this version, for the software centres; set it with the version.
set(KESTROVANE_RELEASE_DATE 2026-12-22)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${PROJECT_BINARY_DIR}/generated/Version.h
    @ONLY)
add_library(version INTERFACE)
target_include_directories(version INTERFACE ${PROJECT_BINARY_DIR}/generated)
