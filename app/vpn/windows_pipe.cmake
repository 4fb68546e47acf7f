# The app's blocking client of the service's control channel. Plain C++ with one source per
# platform, so that it builds in the Windows (mingw) tree as well as the Linux one and its
# Win32 source is tested under Wine; the Qt app links it and wraps it for the event loop.
if(WIN32)
    set(zemora_windows_pipe_platform win32)
else()
    set(zemora_windows_pipe_platform posix)
endif()

add_library(zemora_windows_pipe STATIC
    ${CMAKE_CURRENT_LIST_DIR}/windows_pipe_failures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/windows_pipe_${zemora_windows_pipe_platform}.cpp
)
# Users include it as "vpn/windows_pipe.h".
target_include_directories(zemora_windows_pipe PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_features(zemora_windows_pipe PUBLIC cxx_std_20)
if(WIN32)
    # advapi32: the pipe object's owner and the SIDs it is compared with, checked before a
    # request is sent.
    target_link_libraries(zemora_windows_pipe PUBLIC advapi32)
    target_compile_definitions(zemora_windows_pipe PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                                                           NOMINMAX)
endif()
zemora_warnings(zemora_windows_pipe)

if(BUILD_TESTING AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/../tests/windows_pipe/CMakeLists.txt)
    add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../tests/windows_pipe
                     ${CMAKE_BINARY_DIR}/windows_pipe_tests)
endif()
