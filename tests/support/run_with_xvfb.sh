#!/usr/bin/env bash
# Runs one end-to-end test on an X server of its own, so that any number of tests run at once
# without sharing focus, pointer, keymap or server state.
# Usage: run_with_xvfb.sh COMMAND [ARG...]
# Starts Xvfb (-displayfd, -noreset, -nolisten tcp), gives COMMAND its DISPLAY, a private 0700
# XDG_RUNTIME_DIR and Qt's xcb platform without GL, runs it, stops the server by its process id
# and exits with COMMAND's exit status. The server's log is printed when it does not start.
set -uo pipefail
if [ $# -eq 0 ]; then
  echo "usage: run_with_xvfb.sh COMMAND [ARG...]" >&2
  exit 2
fi
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib" && pwd)/xvfb.sh"

xvfb_log=$(mktemp "${TMPDIR:-/tmp}/vel-xvfb-log.XXXXXX")
watchdog=""
cleanup() {
  vel_stop_xvfb >/dev/null
  [ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null
  vel_remove_runtime_dir
  rm -f "$xvfb_log"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

vel_fresh_runtime_dir
if ! VEL_XVFB_LOG=$xvfb_log vel_start_xvfb; then
  cat "$xvfb_log" >&2
  exit 1
fi
unset WAYLAND_DISPLAY
# A runner that kills this script outright (SIGKILL at a timeout) leaves no trap to stop the
# server: this watcher does it. Its output goes nowhere, so the runner does not wait for it.
launcher=$$
server=$VEL_XVFB_PID
(
  while kill -0 "$launcher" 2>/dev/null; do sleep 1; done
  kill "$server" 2>/dev/null
) </dev/null >/dev/null 2>&1 &
watchdog=$!

"$@" &
test_pid=$!
# `wait` returns early when a trapped signal arrives; the trap then exits and cleans up.
wait "$test_pid"
status=$?
exit "$status"
