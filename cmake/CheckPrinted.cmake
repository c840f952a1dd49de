# Runs a generator that prints source text, and fails unless the committed
# sources hold every line it prints and each of its tables (from a line that
# ends in "= {" to "};") whole: so a changed generator, or a constant edited
# by hand, shows.
#   GENERATOR  the program
#   SOURCES    the folder whose .h and .cpp files hold its output
get_filename_component(generator_name ${GENERATOR} NAME)
execute_process(COMMAND ${GENERATOR} OUTPUT_VARIABLE printed ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${generator_name} failed: ${status}")
endif()

file(GLOB files ${SOURCES}/*.h ${SOURCES}/*.cpp)
set(held "")
foreach(name IN LISTS files)
    file(READ ${name} text)
    string(APPEND held "${text}")
endforeach()

# One list item a line: semicolons would split lines, brackets join them.
foreach(name printed held)
    string(REPLACE ";" "<semicolon>" ${name} "${${name}}")
    string(REPLACE "[" "<open>" ${name} "${${name}}")
    string(REPLACE "]" "<close>" ${name} "${${name}}")
endforeach()
string(REPLACE "\n" ";" lines "${printed}")

set(table "")
set(pieces 0)
foreach(line IN LISTS lines)
    set(piece "")
    if(NOT table STREQUAL "")
        string(APPEND table "\n${line}")
        if(line STREQUAL "}<semicolon>")
            set(piece "${table}")
            set(table "")
        endif()
    elseif(line MATCHES "= {$")
        set(table "${line}")
    elseif(NOT line STREQUAL "")
        set(piece "${line}")
    endif()
    if(NOT piece STREQUAL "")
        math(EXPR pieces "${pieces} + 1")
        string(FIND "${held}" "${piece}" at)
        if(at EQUAL -1)
            string(REGEX REPLACE "\n.*" "" first "${piece}")
            string(REPLACE "<semicolon>" ";" first "${first}")
            string(REPLACE "<open>" "[" first "${first}")
            string(REPLACE "<close>" "]" first "${first}")
            message(FATAL_ERROR "${SOURCES} does not hold what ${generator_name} prints "
                "from \"${first}\" on; put its output there")
        endif()
    endif()
endforeach()
if(pieces EQUAL 0)
    message(FATAL_ERROR "${generator_name} printed nothing")
endif()
