# Runs one fuzzer for SECONDS over a scratch copy of the seed corpus CORPUS in WORK; fails
# when the fuzzer reports anything (crash, leak, sanitizer finding, failed check). What it
# found stays in WORK/findings.
#   cmake -DFUZZER=<exe> -DCORPUS=<dir> -DWORK=<dir> -DSECONDS=<n> -P ZemoraFuzzRun.cmake
foreach(var FUZZER CORPUS WORK SECONDS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "ZemoraFuzzRun.cmake needs -D${var}=…")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/findings)
file(GLOB seeds ${CORPUS}/*)
if(NOT seeds)
    message(FATAL_ERROR "the seed corpus ${CORPUS} is empty")
endif()
file(COPY ${seeds} DESTINATION ${WORK}/corpus)

execute_process(
    COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=2048
            -print_final_stats=1 -artifact_prefix=${WORK}/findings/ ${WORK}/corpus
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(GLOB findings ${WORK}/findings/*)
    message(FATAL_ERROR "${FUZZER} failed (${status}); what it found: ${findings}")
endif()
