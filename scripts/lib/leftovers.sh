# Processes a test or demo run starts and must end: the keyring daemon, the session bus, the
# X server, the app, the service and its stand-in tunnel, the stand-in backend, Wine's server.
# Sourced by scripts/test and scripts/demo.

# Names as the kernel keeps them (at most 15 characters).
zemora_run_process_names='^(gnome-keyring-d|dbus-daemon|Xvfb|zemora|zemora-service|zemora-devbacke|sing-box|wineserver)$'

# PIDs of such processes that are alive (zombies have ended and wait for their parent only).
zemora_run_processes() {
  ps -eo pid=,stat=,comm= | awk -v names="$zemora_run_process_names" \
    '$2 !~ /^Z/ && $3 ~ names { print $1 }' | sort -n
}

# Call before the run: remembers what was running already (another session's bus, say).
zemora_note_processes() {
  zemora_processes_before=$(zemora_run_processes)
}

# Call after the run: prints every such process started since the note and still alive, and
# returns non-zero when there is one.
zemora_check_leftovers() {
  local after left pid
  sleep 1  # what was told to stop a moment ago
  after=$(zemora_run_processes)
  left=$(comm -13 <(echo "$zemora_processes_before") <(echo "$after") | sed '/^$/d')
  [ -z "$left" ] && return 0
  echo "left running after the run:" >&2
  for pid in $left; do
    ps -o pid=,args= -p "$pid" >&2 || true
  done
  return 1
}
