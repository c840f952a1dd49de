# Installs the build into an empty prefix, as a packager would, and fails
# unless every file lands where the desktop looks for it, the validators
# accept the desktop entry and the metainfo, and every copy of the version
# agrees.
include(${CMAKE_CURRENT_LIST_DIR}/CheckSupport.cmake)

# A command that must succeed and say nothing on stderr; its stdout lands in
# the variable out.
function(run_quietly out)
    run_command(output QUIET ${ARGN})
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

require_checkers(DESKTOP_FILE_VALIDATE:desktop-file-utils APPSTREAMCLI:appstream
    UPDATE_MIME_DATABASE:shared-mime-info GROFF:groff-base)

file(REMOVE_RECURSE ${PREFIX})
run_quietly(ignored ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})

set(apps ${DATADIR}/applications)
set(icons ${DATADIR}/icons/hicolor)
set(expected
    ${BINDIR}/kestrovane
    ${BINDIR}/kestrovane-run
    ${apps}/${ID}.desktop
    ${DATADIR}/metainfo/${ID}.metainfo.xml
    ${DATADIR}/mime/packages/${ID}.xml
    ${icons}/scalable/apps/${ID}.svg
    ${icons}/16x16/apps/${ID}.png
    ${icons}/32x32/apps/${ID}.png
    ${icons}/48x48/apps/${ID}.png
    ${icons}/128x128/apps/${ID}.png
    ${DATADIR}/kestrovane/help/english.html
    ${MANDIR}/man1/kestrovane.1
    ${MANDIR}/man1/kestrovane-run.1)
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
# The Python package has an install test of its own.
list(FILTER installed EXCLUDE REGEX "^${PYTHON_PACKAGE_DIR}/")
list(SORT expected)
list(SORT installed)
if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n  " e "${expected}")
    string(REPLACE ";" "\n  " i "${installed}")
    fail("the install should give\n  ${e}\nbut gave\n  ${i}")
endif()

# Every PNG is as large as the folder it sits in says.
foreach(size 16 32 48 128)
    file(READ ${PREFIX}/${icons}/${size}x${size}/apps/${ID}.png header LIMIT 24 HEX)
    math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING ${hex_size} 2 -1 hex_size)
    string(LENGTH ${hex_size} digits)
    math(EXPR zeros "8 - ${digits}")
    string(REPEAT 0 ${zeros} padding)
    set(side ${padding}${hex_size})
    if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452${side}${side}$")
        fail("${icons}/${size}x${size}/apps/${ID}.png is not a ${size} x ${size} PNG")
    endif()
endforeach()

# The validators; each says nothing about a file it fully accepts.
set(entry ${PREFIX}/${apps}/${ID}.desktop)
run_quietly(said ${DESKTOP_FILE_VALIDATE} ${entry})
if(NOT said STREQUAL "")
    fail("desktop-file-validate has remarks:\n${said}")
endif()
set(metainfo ${PREFIX}/${DATADIR}/metainfo/${ID}.metainfo.xml)
run_quietly(said ${APPSTREAMCLI} validate --no-net --strict ${metainfo})
# The whole tree: the metainfo's launchable is the installed entry.
run_quietly(said ${APPSTREAMCLI} validate-tree --no-net --strict ${PREFIX})

# The entry starts the installed program on the file, shows the installed
# icon and opens the file type that the MIME package gives *.ulv.
file(READ ${entry} entry_text)
foreach(key Exec Icon MimeType)
    string(REGEX MATCH "\n${key}=([^\n]*)" line "${entry_text}")
    set(${key} "${CMAKE_MATCH_1}")
endforeach()
if(NOT Exec STREQUAL "kestrovane %f")
    fail("the entry starts '${Exec}', not the program on one file")
endif()
if(NOT Icon STREQUAL "${ID}")
    fail("the entry shows '${Icon}', not the installed icon ${ID}")
endif()
# With the prefix among the data folders, as a desktop using it would have it.
run_quietly(ignored ${CMAKE_COMMAND} -E env XDG_DATA_DIRS=${PREFIX}/${DATADIR}
    ${UPDATE_MIME_DATABASE} ${PREFIX}/${DATADIR}/mime)
file(STRINGS ${PREFIX}/${DATADIR}/mime/globs2 globs REGEX ":\\*\\.ulv$")
string(REGEX REPLACE "^[0-9]+:([^:]+):.*$" "\\1" ulv_type "${globs}")
if(NOT MimeType STREQUAL "${ulv_type};")
    fail("the entry opens '${MimeType}', but *.ulv files are '${ulv_type}' (globs: '${globs}')")
endif()
file(STRINGS ${metainfo} provided REGEX "<mediatype>")
if(NOT provided MATCHES "<mediatype>${ulv_type}</mediatype>")
    fail("the metainfo provides '${provided}', not ${ulv_type}")
endif()

# One version everywhere: both installed programs run and say it, and the
# metainfo and the manual page carry it.
run_quietly(runner ${PREFIX}/${BINDIR}/kestrovane-run --version)
# The desktop program prints its version and help without a display, as from
# a terminal without one.
set(no_display --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
run_quietly(program ${CMAKE_COMMAND} -E env ${no_display} ${PREFIX}/${BINDIR}/kestrovane --version)
run_quietly(help ${CMAKE_COMMAND} -E env ${no_display} ${PREFIX}/${BINDIR}/kestrovane --help)
if(NOT help MATCHES "^Usage: [^\n]*kestrovane \\[options\\] \\[SET.ulv\\]\n")
    fail("kestrovane --help says '${help}'")
endif()
file(STRINGS ${metainfo} release REGEX "<release ")
file(STRINGS ${PREFIX}/${MANDIR}/man1/kestrovane-run.1 runner_title REGEX "^\\.TH ")
file(STRINGS ${PREFIX}/${MANDIR}/man1/kestrovane.1 program_title REGEX "^\\.TH ")
if(NOT runner STREQUAL "kestrovane-run ${VERSION}\n"
    OR NOT program STREQUAL "kestrovane ${VERSION}\n"
    OR NOT release MATCHES "version=\"${VERSION}\""
    OR NOT runner_title MATCHES "^\\.TH KESTROVANE-RUN 1 .*\"Kestrovane ${VERSION}\""
    OR NOT program_title MATCHES "^\\.TH KESTROVANE 1 .*\"Kestrovane ${VERSION}\"")
    fail("the version is ${VERSION}, but kestrovane-run says '${runner}', kestrovane says "
        "'${program}', the metainfo has '${release}' and the manual pages '${runner_title}' "
        "and '${program_title}'")
endif()

# Both manual pages format without a warning from groff, as man formats them.
foreach(page kestrovane kestrovane-run)
    run_quietly(ignored ${GROFF} -man -ww -z ${PREFIX}/${MANDIR}/man1/${page}.1)
endforeach()
