# Lets CTest run the Windows executables under Wine. The prefix comes from WINEPREFIX in
# the environment (scripts/test makes a private one); wine-run silences Wine's debug output.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
