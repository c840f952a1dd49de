# Runs make-examples into an empty folder and fails unless the committed
# example files are exactly what it writes: the same names, the same bytes.
file(REMOVE_RECURSE ${FRESH})
file(MAKE_DIRECTORY ${FRESH})
execute_process(COMMAND ${GENERATOR} ${FRESH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "make-examples failed: ${status}")
endif()

file(GLOB fresh RELATIVE ${FRESH} ${FRESH}/*.ulv ${FRESH}/*.txt)
file(GLOB committed RELATIVE ${COMMITTED} ${COMMITTED}/*.ulv ${COMMITTED}/*.txt)
list(REMOVE_ITEM committed CMakeLists.txt)
list(SORT fresh)
list(SORT committed)
if(NOT fresh STREQUAL committed)
    message(FATAL_ERROR "make-examples writes [${fresh}] but examples/ holds [${committed}]; "
        "run 'cmake --build build --target update-examples'")
endif()
if(NOT fresh)
    message(FATAL_ERROR "make-examples wrote no example")
endif()

foreach(name IN LISTS fresh)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        ${FRESH}/${name} ${COMMITTED}/${name} RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "examples/${name} is not what make-examples writes; "
            "run 'cmake --build build --target update-examples'")
    endif()
endforeach()
