# The app's suites in the Windows tree, run under Wine (label windows besides their own).
zemora_app_test(app_config unit)
zemora_app_test(account_models unit)
zemora_app_test(service_models unit)
zemora_app_test(bff_client_rules unit)
zemora_app_test(bytes unit)
zemora_app_test(input_formatters unit)
zemora_app_test(links unit)
zemora_app_test(localizations unit)
zemora_app_test(active_localizations unit)
zemora_app_test(failure_message unit)
zemora_app_test(service_replies unit)
zemora_app_test(providers unit)
zemora_app_test(theme unit ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
zemora_app_test(zemora_mark unit)
zemora_app_test(router unit)
zemora_app_test(update_card unit)
zemora_app_test(onboarding_rules unit)
zemora_app_test(connection_content unit)
zemora_app_test(account_content unit)
zemora_app_test(account_timers unit)
zemora_app_test(resume_watcher unit)
zemora_app_test(desktop_rules unit ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The backend client against scripted HTTP servers on loopback.
zemora_app_test(bff_status_mapping integration)
zemora_app_test(bff_wire integration)
zemora_app_test(bff_identity integration)
zemora_app_test(bff_download integration)
# The VPN state holder against a scripted backend and a fake engine.
zemora_app_test(vpn_notifier integration)
# The product's secure store: QtKeychain on Wine's credential store (always there, so the
# case without a store is the Linux tree's).
zemora_app_test(keychain_secure_store integration)
# One running copy per user, on real named pipes, with copies in processes of their own. The
# handover cases pass; the others still expect a socket file and its folder (see the README),
# so the suite has a label of its own that the default run leaves out.
zemora_app_test(single_instance integration)
set_property(TEST app_single_instance APPEND PROPERTY LABELS wine-pending)
target_compile_definitions(tst_single_instance PRIVATE
    ZEMORA_SINGLE_INSTANCE_HOLDER="$<TARGET_FILE:single_instance_holder>")
add_dependencies(tst_single_instance single_instance_holder)
# The VPN engine against a scripted stand-in service on a named pipe of its own.
zemora_app_test(vpn_engine integration)
# The VPN engine driving the real service: zemora-service.exe debug, with the stand-in
# tunnel beside it, over the real named pipe in the same Wine prefix. The pipe's name is
# the machine's one, so nothing else that serves it may run beside.
if(TARGET zemora_service_under_test)
    zemora_app_test(vpn_engine_service integration)
    target_compile_definitions(tst_vpn_engine_service PRIVATE
        ZEMORA_SERVICE_UNDER_TEST_DIR="${CMAKE_BINARY_DIR}/service-under-test")
    add_dependencies(tst_vpn_engine_service zemora_service_under_test)
    set_tests_properties(app_vpn_engine_service PROPERTIES RUN_SERIAL TRUE)
endif()

# Not here: the suites against the stand-in backend (session, update, link e-mail, recovery
# code, view bridge, bff_devbackend) and the window suites that start it. Wine starts a Linux
# program it is asked to start, but gives it neither the suite's pipes nor a process handle,
# so the suite can neither read the backend's port nor end it (see the README).

# The themed QML pieces and the connect button in real windows: Wine's X11 driver under Xvfb,
# Qt Quick through OpenGL (Wine's, onto Mesa), the only one of its back ends that draws items
# there. The grabs go to screenshots/ as in the Linux tree.
foreach(name theme_components connect_button)
    zemora_app_test(${name} ui ENVIRONMENT "QSG_RHI_BACKEND=opengl")
    target_link_libraries(tst_${name} PRIVATE zemora_coreplugin)
    target_compile_definitions(tst_${name} PRIVATE
        ZEMORA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endforeach()
