#!/usr/bin/env bash
# The app's own executable, started as the demo starts it: against the stand-in backend, with
# a throwaway keyring, on the display of the test run. It must stay up until it is told to
# stop, then stop cleanly, and its views must load without a single QML warning.
# Usage: app_stays_up.sh <zemora> <zemora-devbackend> <with-keyring>
set -euo pipefail
app=$1 devbackend=$2 with_keyring=$3
work=$(mktemp -d)
pids=()
app_group=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -z "$app_group" ] || kill -- "-$app_group" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$devbackend" --listen 127.0.0.1:0 --print-port >"$work/backend.log" 2>&1 &
pids+=($!)
port=
for _ in $(seq 100); do
  port=$(sed -n '1s/^PORT=//p' "$work/backend.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the stand-in backend did not start"; cat "$work/backend.log"; exit 1; }

# A process group of its own (the app, its bus, its keyring), so that the stop reaches all of
# them and none outlives the test.
# Its milestone lines switched on: the benchmarks time its start by them.
ZEMORA_BFF_BASE_URL="http://127.0.0.1:$port" ZEMORA_IP_ECHO_URL="http://127.0.0.1:$port/ip" \
  QT_LOGGING_RULES="zemora.milestones.info=true" \
  setsid dbus-run-session -- "$with_keyring" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
app_group=$app_pid

sleep 4
if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "the app ended on its own:"; cat "$work/app.log"; exit 1
fi
kill -TERM -- "-$app_group"
wait "$app_pid" 2>/dev/null || true
app_group=
if grep -E 'qrc:|\.qml:|QQmlApplicationEngine failed' "$work/app.log"; then
  echo "the views logged warnings (above)"; exit 1
fi
for milestone in "first frame" "route /welcome"; do
  grep -q "$milestone" "$work/app.log" || { echo "no milestone \"$milestone\" logged:"; cat "$work/app.log"; exit 1; }
done
echo "the app stayed up and stopped when told"
