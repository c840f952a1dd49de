# libFuzzer harnesses need clang. With KESTROVANE_FUZZ on, every target of
# the build carries the fuzzer's coverage hooks and the address and
# undefined-behaviour sanitizers, so a harness sees into the libraries it
# links; only the harnesses themselves get libFuzzer's main.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR
        "KESTROVANE_FUZZ needs clang with libFuzzer (Debian packages clang-14 and "
        "libclang-rt-14-dev); configure a fresh build folder with "
        "CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DKESTROVANE_FUZZ=ON")
endif()

# float-divide-by-zero stays off: the engine raises such faults on purpose.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize=float-divide-by-zero -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)

# Builds every fuzzer and nothing else: cmake --build DIR --target fuzzers.
add_custom_target(fuzzers)

# kestrovane_fuzzer(NAME SOURCES... LIBS libs...): a libFuzzer program in bin/.
function(kestrovane_fuzzer name)
    if(NOT name MATCHES "_fuzzer$")
        message(FATAL_ERROR "fuzz target '${name}': the name of every fuzz target ends in _fuzzer")
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
endfunction()
