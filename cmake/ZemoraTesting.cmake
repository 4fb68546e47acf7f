# GoogleTest for the host build comes from Debian's packages; the mingw build compiles it
# from /usr/src/googletest, since Debian ships no Windows binaries of it.
if(CMAKE_CROSSCOMPILING AND WIN32)
    if(NOT TARGET gtest)
        set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    endif()
    # GoogleTest 1.12's own build already names these; older ones do not.
    foreach(lib gtest gtest_main gmock)
        if(NOT TARGET GTest::${lib})
            add_library(GTest::${lib} ALIAS ${lib})
        endif()
    endforeach()
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Registers a GoogleTest executable with CTest; the label selects its suite
# (unit, integration, ui, windows, e2e). Windows builds always get the windows label.
# Further test properties may follow the label: zemora_add_gtest(t integration RUN_SERIAL TRUE).
function(zemora_add_gtest target label)
    set(labels ${label})
    if(WIN32)
        set(labels windows)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
                         PROPERTIES LABELS "${labels}" TIMEOUT 300 ${ARGN})
endfunction()
