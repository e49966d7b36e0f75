#!/usr/bin/env bash
# Runs one end-to-end test on an X server of its own, so that any number of tests run at once
# without sharing focus, pointer, keymap or server state.
# Usage: run_with_xvfb.sh COMMAND [ARG...]
# Starts Xvfb (-displayfd, -noreset, -nolisten tcp, -auth with a fresh cookie), gives COMMAND
# its DISPLAY and XAUTHORITY, a private 0700 XDG_RUNTIME_DIR and Qt's xcb platform without GL,
# and, with VEL_WINDOW_MANAGER=on, the display's window manager (scripts/lib/xvfb.sh), runs it, stops the manager and the server by their process ids and exits with
# COMMAND's exit status. The server's log is printed when it does not start.
set -uo pipefail
if [ $# -eq 0 ]; then
  echo "usage: run_with_xvfb.sh COMMAND [ARG...]" >&2
  exit 2
fi
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib" && pwd)/xvfb.sh"
# A bare display unless asked: a test program that makes and closes many windows in one run
# races the manager's focus (it gives the focus to its own window as one closes while Qt still
# calls the next one active), about once in twenty runs on a busy machine. The Python launcher
# and the demo have the manager; their tests cover it.
export VEL_WINDOW_MANAGER=${VEL_WINDOW_MANAGER:-off}

xvfb_log=$(mktemp "${TMPDIR:-/tmp}/vel-xvfb-log.XXXXXX")
test_pid=""
watcher=""
cleanup() {
  # Not needed when this script ends by itself, and its pids would be stale then.
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  [ -n "$test_pid" ] && kill "$test_pid" 2>/dev/null
  vel_stop_xvfb >/dev/null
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
"$@" &
test_pid=$!
# A runner that kills this script outright at a timeout (SIGKILL to it, its process group or
# its process tree) leaves no trap to run: this watcher then stops the test and the server and
# removes what the script made. It is no child of this script (the subshell ends at once), so
# a kill of the tree misses it; its output goes nowhere, so the runner does not wait for it.
# The window manager's id comes last: a bare display has none.
launcher=$$
watcher=$(
  setsid bash -c '
    while kill -0 "$1" 2>/dev/null; do sleep 1; done
    kill "$2" ${7:+"$7"} "$3" 2>/dev/null
    rm -rf "$4" "$5" "$6"
  ' vel-xvfb-watcher "$launcher" "$test_pid" "$VEL_XVFB_PID" "$VEL_OWN_RUNTIME_DIR" \
    "$xvfb_log" "$VEL_XVFB_AUTH_DIR" "${VEL_WM_PID:-}" </dev/null >/dev/null 2>&1 &
  echo $!
)

# `wait` returns early when a trapped signal arrives; the trap then exits and cleans up.
wait "$test_pid"
status=$?
test_pid=""
exit "$status"
