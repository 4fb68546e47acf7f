# The test host directory: ${ZEMORA_SERVICE_UNDER_TEST_DIR} holds zemora-service(.exe) and the
# stand-in tunnel beside it as sing-box(.exe), both real copies (the service resolves links to
# its own path). Use: add_dependencies(<tests> zemora_service_under_test) and read the folder
# from ZEMORA_SERVICE_UNDER_TEST_DIR.
set(ZEMORA_SERVICE_UNDER_TEST_DIR ${CMAKE_BINARY_DIR}/service-under-test)

set(zemora_sut_service ${ZEMORA_SERVICE_UNDER_TEST_DIR}/zemora-service${CMAKE_EXECUTABLE_SUFFIX})
set(zemora_sut_tunnel ${ZEMORA_SERVICE_UNDER_TEST_DIR}/sing-box${CMAKE_EXECUTABLE_SUFFIX})
# The stand-in's target is defined later (tools/ comes after native/ in the build); target
# names in DEPENDS and generator expressions resolve at generation time.
add_custom_command(
    OUTPUT ${zemora_sut_service} ${zemora_sut_tunnel}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEMORA_SERVICE_UNDER_TEST_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zemora-service> ${zemora_sut_service}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:fake-tunnel> ${zemora_sut_tunnel}
    DEPENDS zemora-service fake-tunnel
    COMMENT "Laying out zemora-service with the stand-in tunnel in ${ZEMORA_SERVICE_UNDER_TEST_DIR}"
    VERBATIM)
add_custom_target(zemora_service_under_test ALL DEPENDS ${zemora_sut_service} ${zemora_sut_tunnel})
