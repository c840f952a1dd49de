# One function per kind of test, so each folder's tests register the same way.
find_package(GTest REQUIRED)
include(GoogleTest)

# kestrovane_gtest(NAME SOURCES... LIBS libs...)
function(kestrovane_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# kestrovane_qtest(NAME SOURCES... LIBS libs...): a QtTest program run on the
# offscreen platform, so it needs no display.
function(kestrovane_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT 300)
endfunction()

# The real-display tests run under Debian's Python, which has pytest; the
# python3 found first on PATH may be another one.
set(KESTROVANE_E2E_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with pytest for the e2e tests")

# kestrovane_e2e_test(NAME FILE test_file.py): tests of the built programs on
# a real X display (Xvfb with openbox), driven by pytest; each test starts its
# own server and keeps its files under the build folder.
function(kestrovane_e2e_test name)
    cmake_parse_arguments(ARG "" "FILE" "" ${ARGN})
    add_test(NAME ${name}
        COMMAND ${KESTROVANE_E2E_PYTHON} -m pytest -q -p no:cacheprovider
            --basetemp=${CMAKE_CURRENT_BINARY_DIR}/${name}
            ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FILE})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "KESTROVANE_BIN_DIR=$<TARGET_FILE_DIR:kestrovane>;PYTHONDONTWRITEBYTECODE=1"
        LABELS e2e
        TIMEOUT 300)
endfunction()
