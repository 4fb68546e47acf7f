# The pin that holds a downloaded update installer unchanged from its digest check to its
# run. Plain C++ with one source per platform, so that it builds in the Windows (mingw) tree
# as well as the Linux one and its Win32 source is tested under Wine; the Qt app links it.
if(WIN32)
    set(zemora_installer_file_pin_platform win32)
else()
    set(zemora_installer_file_pin_platform posix)
endif()

add_library(zemora_installer_file_pin STATIC
    ${CMAKE_CURRENT_LIST_DIR}/installer_file_pin_${zemora_installer_file_pin_platform}.cpp
)
# Users include it as "state/installer_file_pin.h".
target_include_directories(zemora_installer_file_pin PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_features(zemora_installer_file_pin PUBLIC cxx_std_20)
if(WIN32)
    target_compile_definitions(zemora_installer_file_pin PRIVATE UNICODE _UNICODE
                                                                 WIN32_LEAN_AND_MEAN NOMINMAX)
endif()
zemora_warnings(zemora_installer_file_pin)

if(BUILD_TESTING AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/../tests/installer_file_pin/CMakeLists.txt)
    add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../tests/installer_file_pin
                     ${CMAKE_BINARY_DIR}/installer_file_pin_tests)
endif()
