# The Windows tree's suites run against the stand-in backend built for the host by the Linux
# tree (scripts/test builds it there first); it is named here as an imported program, so the
# suites refer to it as in the Linux tree.
set(ZEMORA_DEVBACKEND_HOST "${CMAKE_BINARY_DIR}/../linux/tools/devbackend/zemora-devbackend"
    CACHE FILEPATH "The Linux build of tools/devbackend that the Windows suites start")
if(NOT EXISTS "${ZEMORA_DEVBACKEND_HOST}")
    message(STATUS "No host build of the stand-in backend at ${ZEMORA_DEVBACKEND_HOST}: "
                   "the Windows suites that need it are left out")
else()
    add_executable(zemora-devbackend IMPORTED GLOBAL)
    set_target_properties(zemora-devbackend PROPERTIES IMPORTED_LOCATION "${ZEMORA_DEVBACKEND_HOST}")
endif()
