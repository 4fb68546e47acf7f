# Processes a test or demo run starts and must end: the keyring daemon, the session bus, the
# X servers, the app, the service and its stand-in tunnel, the stand-in backend, Wine's
# server. Only this run's count, whatever else runs on the machine.
# Sourced by scripts/test and scripts/demo.

# Names as the kernel keeps them (at most 15 characters).
zemora_run_process_names='^(gnome-keyring-d|dbus-daemon|Xvfb|zemora|zemora-service|zemora-devbacke|sing-box|wineserver)$'

# Whether the process is this run's: it carries the run's mark in its environment (every
# process the run starts inherits it), or it is a program of this checkout (the tunnel
# program, which the service starts with an environment of its own). Another checkout's run,
# or a sing-box elsewhere on the machine, is none of this run's business.
zemora_process_is_this_runs() {
  local pid=$1 exe
  if [ -n "${ZEMORA_RUN_ID:-}" ] &&
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "ZEMORA_RUN_ID=$ZEMORA_RUN_ID"; then
    return 0
  fi
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || exe=
  case "$exe" in "$ZEMORA_ROOT"/*) return 0 ;; esac
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "^$ZEMORA_ROOT/" && return 0
  return 1
}

# PIDs of such processes of this run that are alive (zombies have ended and wait for their
# parent only).
zemora_run_processes() {
  local pid
  for pid in $(ps -eo pid=,stat=,comm= | awk -v names="$zemora_run_process_names" \
    '$2 !~ /^Z/ && $3 ~ names { print $1 }'); do
    if zemora_process_is_this_runs "$pid"; then echo "$pid"; fi
  done | sort -n
}

# Call before the run, before it starts anything: marks what the run starts, and remembers
# what of this checkout was running already (a demo, say).
zemora_note_processes() {
  export ZEMORA_RUN_ID=${ZEMORA_RUN_ID:-"run-$$-$(date +%s%N)"}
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
