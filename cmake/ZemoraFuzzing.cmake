# libFuzzer targets, with ZEMORA_BUILD_FUZZ (clang only). scripts/test builds them in
# build/fuzz and runs them as CTest tests (label fuzz).
#
#   zemora_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>] CORPUS <dir>)
#
# builds <name> with -fsanitize=fuzzer,address,undefined, adds it to the target
# zemora_fuzzers and registers the test fuzz.<name>: the fuzzer runs for ZEMORA_FUZZ_SECONDS
# over a scratch copy of the seed corpus <dir> (the committed corpus is never written) and the
# test fails on any crash, leak or disagreement the target reports by aborting.
#
# Run with -P, this file is the test's runner itself:
#   cmake -DFUZZER=<exe> -DCORPUS=<dir> -DSCRATCH=<dir> -DSECONDS=<n> -P ZemoraFuzzing.cmake
if(CMAKE_SCRIPT_MODE_FILE)
    file(REMOVE_RECURSE "${SCRATCH}")
    file(MAKE_DIRECTORY "${SCRATCH}/corpus" "${SCRATCH}/artifacts")
    file(GLOB seeds "${CORPUS}/*")
    if(seeds)
        file(COPY ${seeds} DESTINATION "${SCRATCH}/corpus")
    endif()
    execute_process(
        COMMAND "${FUZZER}" -max_total_time=${SECONDS} -print_final_stats=1
                "-artifact_prefix=${SCRATCH}/artifacts/" "${SCRATCH}/corpus"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${FUZZER} failed (${status}); the input is in ${SCRATCH}/artifacts")
    endif()
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZEMORA_BUILD_FUZZ needs clang as the C++ compiler (CXX=clang++), "
                        "not ${CMAKE_CXX_COMPILER_ID}")
endif()

set(ZEMORA_FUZZ_SECONDS 60 CACHE STRING "How long each fuzz test runs its fuzzer, in seconds")
add_custom_target(zemora_fuzzers)
set(zemora_fuzzing_runner ${CMAKE_CURRENT_LIST_FILE})

function(zemora_add_fuzzer name)
    cmake_parse_arguments(PARSE_ARGV 1 fuzz "" "CORPUS" "SOURCES;LIBS")
    if(NOT fuzz_SOURCES OR NOT fuzz_CORPUS)
        message(FATAL_ERROR "zemora_add_fuzzer(${name}) needs SOURCES and CORPUS")
    endif()
    if(NOT IS_DIRECTORY ${fuzz_CORPUS})
        message(FATAL_ERROR "zemora_add_fuzzer(${name}): no corpus folder ${fuzz_CORPUS}")
    endif()
    add_executable(${name} ${fuzz_SOURCES})
    set(sanitizers -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_compile_options(${name} PRIVATE ${sanitizers} -g -O1)
    target_link_options(${name} PRIVATE ${sanitizers})
    target_link_libraries(${name} PRIVATE ${fuzz_LIBS})
    add_dependencies(zemora_fuzzers ${name})
    math(EXPR timeout "${ZEMORA_FUZZ_SECONDS} * 2 + 120")
    add_test(NAME fuzz.${name}
             COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DCORPUS=${fuzz_CORPUS}
                     -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/${name}-run
                     -DSECONDS=${ZEMORA_FUZZ_SECONDS} -P ${zemora_fuzzing_runner})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout})
endfunction()
