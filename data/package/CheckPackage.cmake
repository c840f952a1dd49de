# Makes the Debian package of the build as `cpack -G DEB` does, into a folder
# of its own, and fails unless it holds every installed file under /usr (the
# Python module where Debian's Python finds it, the manual pages compressed),
# its control data names the package, version and architecture with the
# libraries dpkg-shlibdeps found, and lintian reports no error.
include(${CMAKE_CURRENT_LIST_DIR}/../CheckSupport.cmake)

function(run out)
    run_command(output ${ARGN})
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

require_checkers(DPKG_DEB:dpkg LINTIAN:lintian)

file(REMOVE_RECURSE ${FOLDER})
run(ignored ${CMAKE_COMMAND} -E env --unset=DESTDIR
    ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${FOLDER})
run(architecture dpkg --print-architecture)
string(STRIP "${architecture}" architecture)
set(deb ${FOLDER}/kestrovane_${VERSION}_${architecture}.deb)
if(NOT EXISTS ${deb})
    file(GLOB made ${FOLDER}/*.deb)
    fail("expected ${deb}, found: ${made}")
endif()

run(info ${DPKG_DEB} --info ${deb})
foreach(field "Package: kestrovane" "Version: ${VERSION}" "Architecture: ${architecture}"
        "Section: science" "Maintainer: ")
    string(FIND "${info}" "\n ${field}" at)
    if(at LESS 0)
        fail("the control data lacks '${field}':\n${info}")
    endif()
endforeach()
# What the programs link, found by dpkg-shlibdeps, and what the Python module
# needs beyond it.
string(REGEX MATCH "\n Depends: [^\n]*" depends "${info}")
foreach(needed libc6 libstdc\\+\\+6 libqt6core6 libqt6gui6 libqt6widgets6 libpng16-16 libavcodec
        libavformat libavutil python3-numpy "python3 \\(>= 3")
    if(NOT depends MATCHES "[ ,]${needed}")
        fail("the package does not depend on ${needed}:${depends}")
    endif()
endforeach()

string(REGEX MATCH "\n Recommends: [^\n]*" recommends "${info}")
foreach(wanted python3-distributed python3-tqdm)
    if(NOT recommends MATCHES "[ ,]${wanted}")
        fail("the package does not recommend ${wanted}:${recommends}")
    endif()
endforeach()

run(contents ${DPKG_DEB} --contents ${deb})
string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" files "${contents}")
list(TRANSFORM files REPLACE "^\\./(.*)\n$" "\\1")
set(share usr/share)
set(icons ${share}/icons/hicolor)
set(python usr/lib/python3/dist-packages/kestrovane)
set(expected
    usr/bin/kestrovane
    usr/bin/kestrovane-run
    ${share}/applications/${ID}.desktop
    ${share}/metainfo/${ID}.metainfo.xml
    ${share}/mime/packages/${ID}.xml
    ${icons}/scalable/apps/${ID}.svg
    ${icons}/16x16/apps/${ID}.png
    ${icons}/32x32/apps/${ID}.png
    ${icons}/48x48/apps/${ID}.png
    ${icons}/128x128/apps/${ID}.png
    ${share}/kestrovane/help/english.html
    ${share}/man/man1/kestrovane.1.gz
    ${share}/man/man1/kestrovane-run.1.gz
    ${share}/doc/kestrovane/copyright
    ${share}/doc/kestrovane/changelog.gz
    ${python}/__init__.py
    ${python}/__init__.pyi
    ${python}/py.typed
    ${python}/_kestrovane.SUFFIX
    ${python}/_picture.SUFFIX)
list(TRANSFORM files REPLACE "^(${python}/_kestrovane|${python}/_picture)\\..*\\.so$" "\\1.SUFFIX")
list(SORT expected)
list(SORT files)
if(NOT files STREQUAL expected)
    string(REPLACE ";" "\n  " e "${expected}")
    string(REPLACE ";" "\n  " f "${files}")
    fail("the package should hold\n  ${e}\nbut holds\n  ${f}")
endif()

execute_process(COMMAND ${LINTIAN} --no-tag-display-limit ${deb} RESULT_VARIABLE status
    OUTPUT_VARIABLE report ERROR_VARIABLE ignored)
if(report MATCHES "(^|\n)E: ")
    fail("lintian finds errors in the package:\n${report}")
endif()
