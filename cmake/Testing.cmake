# One function per kind of test, so each folder's tests register the same way.
if(KESTROVANE_TESTS)
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# kestrovane_gtest(NAME SOURCES... LIBS libs...)
function(kestrovane_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    # A case without a printer lists as its bytes or as an address that
    # differs at every start; every case must print by its name.
    add_test(NAME ${name}.CasesPrintByName COMMAND ${name} --gtest_list_tests)
    set_tests_properties(${name}.CasesPrintByName PROPERTIES
        FAIL_REGULAR_EXPRESSION "byte object|pointing to")
endfunction()

# kestrovane_qtest_run(TEST PROGRAM [ENVIRONMENT VAR=value...]): runs a
# QtTest program on the offscreen platform, so it needs no display, in a
# folder of its own that is also its HOME: ctest runs the window tests side
# by side, and they write files into the working folder and a start file
# under HOME.
function(kestrovane_qtest_run test program)
    cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${test}.home)
    file(MAKE_DIRECTORY ${folder})
    add_test(NAME ${test} COMMAND ${program} WORKING_DIRECTORY ${folder})
    set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${folder};${ARG_ENVIRONMENT}"
        TIMEOUT 300)
endfunction()

# kestrovane_qtest(NAME SOURCES... LIBS libs...): a QtTest program, run as
# kestrovane_qtest_run runs it.
function(kestrovane_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    kestrovane_qtest_run(${name} ${name})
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
