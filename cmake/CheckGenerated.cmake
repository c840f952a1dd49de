# Runs a generator into an empty folder and fails unless the committed files
# are exactly what it writes: the same names, the same bytes.
#   GENERATOR  the program, run as GENERATOR FOLDER
#   COMMITTED  the folder that holds its committed output
#   FRESH      a scratch folder
#   PATTERNS   the file names that belong to the output, comma-separated
#   UPDATE     the build target that rewrites the committed files
file(REMOVE_RECURSE ${FRESH})
file(MAKE_DIRECTORY ${FRESH})
get_filename_component(generator_name ${GENERATOR} NAME)
execute_process(COMMAND ${GENERATOR} ${FRESH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${generator_name} failed: ${status}")
endif()

string(REPLACE "," ";" patterns "${PATTERNS}")
set(fresh_globs)
set(committed_globs)
foreach(pattern IN LISTS patterns)
    list(APPEND fresh_globs ${FRESH}/${pattern})
    list(APPEND committed_globs ${COMMITTED}/${pattern})
endforeach()
file(GLOB_RECURSE fresh RELATIVE ${FRESH} ${fresh_globs})
file(GLOB_RECURSE committed RELATIVE ${COMMITTED} ${committed_globs})
list(REMOVE_ITEM committed CMakeLists.txt)
list(SORT fresh)
list(SORT committed)
if(NOT fresh STREQUAL committed)
    message(FATAL_ERROR "${generator_name} writes [${fresh}] but ${COMMITTED} holds "
        "[${committed}]; run 'cmake --build build --target ${UPDATE}'")
endif()
if(NOT fresh)
    message(FATAL_ERROR "${generator_name} wrote nothing")
endif()

foreach(name IN LISTS fresh)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        ${FRESH}/${name} ${COMMITTED}/${name} RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${COMMITTED}/${name} is not what ${generator_name} writes; "
            "run 'cmake --build build --target ${UPDATE}'")
    endif()
endforeach()
