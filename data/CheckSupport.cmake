# What the build checks of data/ share: a failure with the user's text, a
# command that must succeed, and the checkers they need.
function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

# Runs a command that must succeed; its stdout lands in the variable out.
# QUIET: it must say nothing on stderr either.
function(run_command out)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QUIET" "" "")
    execute_process(COMMAND ${arg_UNPARSED_ARGUMENTS} RESULT_VARIABLE status
        OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
    if(NOT status EQUAL 0 OR (arg_QUIET AND NOT stderr STREQUAL ""))
        string(JOIN " " command ${arg_UNPARSED_ARGUMENTS})
        fail("'${command}' failed (${status}):\n${stdout}${stderr}")
    endif()
    set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

# Each argument is VARIABLE:package, the variable holding a checker's path.
function(require_checkers)
    foreach(tool ${ARGN})
        string(REPLACE ":" ";" tool ${tool})
        list(GET tool 0 variable)
        list(GET tool 1 package)
        if(NOT ${variable})
            fail("a checker is missing: install the Debian package ${package} "
                "(scripts/install-deps does), then configure again")
        endif()
    endforeach()
endfunction()
