# The suites that the Windows tree builds and runs under Wine (label windows besides their
# own); zemora_app_test leaves every other one out of that tree.
#   unit         all of the app's unit suites but the QR code's (no QR reader is built for
#                Windows here)
#   integration  the backend client against scripted HTTP servers (not the connect time-out,
#                whose never-answering port is the Linux kernel's full listen queue), the VPN
#                state holder, the VPN engine against a scripted service on a named pipe and
#                against the real zemora-service.exe debug, the credential store, and the
#                single-instance suite (label wine-pending, see the README)
#   ui           the themed pieces and the connect button, in real windows under Xvfb
# Not here: the suites against the stand-in backend and the window suites that start it.
# Wine starts a Linux program it is asked to start, but gives it neither the suite's pipes nor
# a process handle, so a suite can neither read the backend's port nor end it.
set(zemora_windows_suites
    app_config account_models service_models bff_client_rules bytes input_formatters links
    localizations active_localizations failure_message service_replies providers theme
    zemora_mark router update_card onboarding_rules connection_content account_content
    account_timers resume_watcher desktop_rules login_item
    bff_status_mapping bff_wire bff_identity bff_download vpn_notifier single_instance
    vpn_engine vpn_engine_service
    theme_components connect_button)
