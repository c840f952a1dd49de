# Configures a fresh folder as `make run` does (cmake -C cmake/RunOnly.cmake)
# and fails when a file or folder that the configuration found belongs only to
# packages that `scripts/install-deps run` leaves out: on a fresh machine
# `make run` would stop there.
#   SOURCE     the source tree
#   FRESH      a scratch folder
#   GENERATOR  the build's generator
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND sh ${SOURCE}/scripts/install-deps --list test
    OUTPUT_VARIABLE test_packages RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT test_packages)
    message(FATAL_ERROR "scripts/install-deps --list test gave no list (${status})")
endif()
string(REGEX REPLACE "[ \n]+" ";" test_packages "${test_packages}")

file(REMOVE_RECURSE ${FRESH})
execute_process(
    COMMAND ${CMAKE_COMMAND} -C ${SOURCE}/cmake/RunOnly.cmake -G ${GENERATOR}
        -S ${SOURCE} -B ${FRESH}
    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring as make run does failed:\n${log}")
endif()

# Every absolute path in the cache that exists, with the entry that holds it.
file(STRINGS ${FRESH}/CMakeCache.txt entries REGEX "^[^#/][^:]*:[A-Z]+=.*/")
set(paths)
foreach(entry IN LISTS entries)
    string(REGEX MATCH "^([^:]+):[A-Z]+=(.*)$" _ "${entry}")
    set(name ${CMAKE_MATCH_1})
    foreach(value IN LISTS CMAKE_MATCH_2)
        if(IS_ABSOLUTE "${value}" AND EXISTS "${value}")
            file(REAL_PATH "${value}" real)
            foreach(path IN ITEMS "${value}" "${real}")
                string(MD5 key "${path}")
                if(NOT name IN_LIST "entries_${key}")
                    list(APPEND paths "${path}")
                    list(APPEND "entries_${key}" ${name})
                endif()
            endforeach()
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES paths)
if(NOT paths)
    message(FATAL_ERROR "${FRESH}/CMakeCache.txt names no file")
endif()

# dpkg-query -S prints "owner, owner: path" for each path that packages ship,
# and fails for those none does (a compiler that an alternative links to).
execute_process(COMMAND dpkg-query -S ${paths} OUTPUT_VARIABLE owned ERROR_QUIET)
string(REPLACE "\n" ";" owned "${owned}")
set(faults)
foreach(line IN LISTS owned)
    if(line MATCHES "^diversion "
            OR NOT line MATCHES "^([^/][^:]*(:[a-z0-9]+)?(, [^/][^:]*(:[a-z0-9]+)?)*): (/.*)$")
        continue()
    endif()
    set(path "${CMAKE_MATCH_5}")
    string(REGEX REPLACE ":[a-z0-9]+(,|$)" "\\1" owners "${CMAKE_MATCH_1}")
    string(REPLACE ", " ";" owners "${owners}")
    set(from_test_only TRUE)
    foreach(owner IN LISTS owners)
        if(NOT owner IN_LIST test_packages)
            set(from_test_only FALSE)
        endif()
    endforeach()
    if(from_test_only)
        string(MD5 key "${path}")
        list(JOIN "entries_${key}" ", " names)
        list(JOIN owners ", " owners)
        string(APPEND faults "\n  ${names} = ${path} (${owners})")
    endif()
endforeach()
if(faults)
    message(FATAL_ERROR "The build that make run configures uses what only "
        "'scripts/install-deps test' installs:${faults}\nMove the package into the run list "
        "of scripts/install-deps, or keep its use out of the build that "
        "cmake/RunOnly.cmake configures.")
endif()
list(LENGTH paths count)
message(STATUS "${count} paths found, none only from the test packages")
