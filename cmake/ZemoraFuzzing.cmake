# libFuzzer targets, in a tree of their own configured with clang and ZEMORA_BUILD_FUZZ=ON
# (scripts/test builds it in build/fuzz).
#
#   zemora_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>] CORPUS <dir>)
#
# builds fuzz_<name> with -fsanitize=fuzzer,address,undefined, adds it to the target
# zemora_fuzzers and registers the CTest test fuzz.<name> (label fuzz): it runs the fuzzer for
# ZEMORA_FUZZ_SECONDS over a scratch copy of the committed seed corpus <dir> (which is never
# written) and fails on any crash, leak, undefined behaviour or failed check of the target.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEMORA_BUILD_FUZZ needs clang as the C++ compiler (libFuzzer), "
                        "not ${CMAKE_CXX_COMPILER_ID}")
endif()

set(ZEMORA_FUZZ_SECONDS 60 CACHE STRING "How long each fuzz.<name> test runs its fuzzer")

# Everything the targets link is instrumented alike, so that the fuzzers see the coverage of
# the code they exercise and the sanitizers watch it.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# Debian 12's libstdc++ (GCC 12) offers std::expected only to compilers that announce C++20
# concepts in full (__cpp_concepts 202002L). Clang 16 implements what <expected> relies on
# (conditionally trivial special members) but still announces 201907L.
if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 16)
    add_compile_options(-U__cpp_concepts -D__cpp_concepts=202002L)
endif()

add_custom_target(zemora_fuzzers)

set(ZEMORA_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_DIR}/ZemoraFuzzRun.cmake)

function(zemora_add_fuzzer name)
    cmake_parse_arguments(FUZZ "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    if(NOT FUZZ_SOURCES OR NOT FUZZ_CORPUS)
        message(FATAL_ERROR "zemora_add_fuzzer(${name}) needs SOURCES and CORPUS")
    endif()
    if(NOT IS_DIRECTORY ${FUZZ_CORPUS})
        message(FATAL_ERROR "zemora_add_fuzzer(${name}): no seed corpus ${FUZZ_CORPUS}")
    endif()
    add_executable(fuzz_${name} ${FUZZ_SOURCES})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${FUZZ_LIBS})
    zemora_warnings(fuzz_${name})
    add_dependencies(zemora_fuzzers fuzz_${name})
    add_test(NAME fuzz.${name}
             COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:fuzz_${name}>
                     -DCORPUS=${FUZZ_CORPUS} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz-${name}
                     -DSECONDS=${ZEMORA_FUZZ_SECONDS} -P ${ZEMORA_FUZZ_RUNNER})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
endfunction()
