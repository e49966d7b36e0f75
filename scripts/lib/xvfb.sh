# shellcheck shell=bash
# Private Xvfb for tests and the demo: a free display from -displayfd, stopped by its process id.
# Usage: source this file; vel_start_xvfb; ...; vel_stop_xvfb
# Any number of them may run at once: each finds its own free display number.
# Each server takes only clients that hold its fresh MIT-MAGIC-COOKIE-1: the cookie is in files
# of a 0700 folder (VEL_XVFB_AUTH_DIR) and XAUTHORITY names the clients' one, so the programs
# started after vel_start_xvfb get in and other users' do not.
# A window manager (openbox, with scripts/lib/openbox-rc.xml, which binds no keys) runs on it
# with that cookie, so that windows are activated, placed and maximized as on a desktop; it is
# ready before vel_start_xvfb returns and vel_stop_xvfb stops it first. VEL_WINDOW_MANAGER=off
# keeps the display bare.

# Most that the server takes to write its display number, in tenths of a second (loaded machines
# start a few dozen servers at once).
VEL_XVFB_START_TENTHS=${VEL_XVFB_START_TENTHS:-300}
# Most tries, one every VEL_WM_POLL_SECONDS, until the window manager has taken the display (it
# takes a few tens of milliseconds on an idle machine).
VEL_WM_START_TRIES=${VEL_WM_START_TRIES:-1500}
VEL_WM_POLL_SECONDS=0.02
VEL_WM_CONFIG="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/openbox-rc.xml"

# Writes an entry for DISPLAY with COOKIE into FILE. The command goes to xauth on its standard
# input: on its command line every user could read the cookie.
vel_xauth_add() {
  local file=$1 display=$2 cookie=$3
  (umask 077 && touch "$file" &&
    printf 'add %s . %s\n' "$display" "$cookie" | xauth -q -f "$file" source -)
}

vel_start_xvfb() {
  local fdfile log cookie
  if ! command -v xauth >/dev/null 2>&1; then
    echo "xvfb: xauth is missing (scripts/setup installs it)" >&2
    return 1
  fi
  case "${VEL_WINDOW_MANAGER:-on}" in
    on | off) ;;
    *)
      echo "xvfb: VEL_WINDOW_MANAGER is on or off, not '$VEL_WINDOW_MANAGER'" >&2
      return 1
      ;;
  esac
  VEL_XVFB_AUTH_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vel-xauth.XXXXXX")
  chmod 700 "$VEL_XVFB_AUTH_DIR"
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  # The server reads every cookie of its file whatever display an entry names, and the number
  # is known only once it runs: its file first, the clients' entry for that number after.
  if [ ${#cookie} -ne 32 ] || ! vel_xauth_add "$VEL_XVFB_AUTH_DIR/server" :0 "$cookie"; then
    echo "xvfb: could not write the server's cookie" >&2
    vel_remove_xvfb_auth
    return 1
  fi
  fdfile=$(mktemp)
  log=${VEL_XVFB_LOG:-/dev/null}
  # -noreset: otherwise the server resets when its last client leaves and pointer state is lost.
  Xvfb -displayfd 3 -auth "$VEL_XVFB_AUTH_DIR/server" -noreset -nolisten tcp \
    -screen 0 1920x1080x24 3>"$fdfile" >"$log" 2>&1 </dev/null &
  VEL_XVFB_PID=$!
  local tries=0
  while [ ! -s "$fdfile" ] && [ $tries -lt "$VEL_XVFB_START_TENTHS" ]; do
    if ! kill -0 "$VEL_XVFB_PID" 2>/dev/null; then break; fi
    sleep 0.1
    tries=$((tries + 1))
  done
  local number
  number=$(head -n1 "$fdfile" | tr -dc '0-9')
  rm -f "$fdfile"
  if [ -z "$number" ]; then
    echo "xvfb: Xvfb did not start" >&2
    kill "$VEL_XVFB_PID" 2>/dev/null || true
    wait "$VEL_XVFB_PID" 2>/dev/null || true
    VEL_XVFB_PID=""
    vel_remove_xvfb_auth
    return 1
  fi
  if ! vel_xauth_add "$VEL_XVFB_AUTH_DIR/client" ":$number" "$cookie"; then
    echo "xvfb: could not write the clients' cookie" >&2
    vel_stop_xvfb >/dev/null
    return 1
  fi
  export DISPLAY=":$number"
  export XAUTHORITY="$VEL_XVFB_AUTH_DIR/client"
  vel_private_runtime_dir
  export QT_QPA_PLATFORM=xcb
  export QT_XCB_GL_INTEGRATION=none
  if [ "${VEL_WINDOW_MANAGER:-on}" = on ] && ! vel_start_window_manager; then
    vel_stop_xvfb >/dev/null
    return 1
  fi
  echo "xvfb: started on $DISPLAY (pid $VEL_XVFB_PID)"
}

# Whether a window manager has taken DISPLAY: the root window names its check window.
vel_window_manager_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

# The window manager on the fresh DISPLAY, with its cookie, our configuration and a home of its
# own in the cookie's folder (nothing of the user's configuration changes it); returns once it
# has taken the display.
vel_start_window_manager() {
  local home="$VEL_XVFB_AUTH_DIR/window-manager" tries=0
  VEL_WM_PID=""
  if ! command -v openbox >/dev/null 2>&1 || ! command -v xprop >/dev/null 2>&1; then
    echo "xvfb: openbox or xprop is missing (scripts/setup installs them;" \
      "VEL_WINDOW_MANAGER=off runs without a window manager)" >&2
    return 1
  fi
  mkdir -m 700 "$home"
  env -i PATH="$PATH" DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" HOME="$home" \
    XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" \
    XDG_CONFIG_DIRS="$home" XDG_DATA_DIRS=/usr/share \
    openbox --sm-disable --config-file "$VEL_WM_CONFIG" >"$home/log" 2>&1 </dev/null &
  VEL_WM_PID=$!
  until vel_window_manager_ready; do
    if ! kill -0 "$VEL_WM_PID" 2>/dev/null || [ $tries -ge "$VEL_WM_START_TRIES" ]; then
      echo "xvfb: the window manager did not take $DISPLAY" >&2
      tail -n 20 "$home/log" >&2
      vel_stop_window_manager
      return 1
    fi
    sleep "$VEL_WM_POLL_SECONDS"
    tries=$((tries + 1))
  done
}

vel_stop_window_manager() {
  if [ -n "${VEL_WM_PID:-}" ]; then
    kill "$VEL_WM_PID" 2>/dev/null || true
    wait "$VEL_WM_PID" 2>/dev/null || true
    VEL_WM_PID=""
  fi
}

vel_stop_xvfb() {
  vel_stop_window_manager
  if [ -n "${VEL_XVFB_PID:-}" ]; then
    kill "$VEL_XVFB_PID" 2>/dev/null || true
    wait "$VEL_XVFB_PID" 2>/dev/null || true
    echo "xvfb: stopped (pid $VEL_XVFB_PID)"
    VEL_XVFB_PID=""
  fi
  vel_remove_xvfb_auth
}

vel_remove_xvfb_auth() {
  if [ -n "${VEL_XVFB_AUTH_DIR:-}" ]; then
    rm -rf "$VEL_XVFB_AUTH_DIR"
    VEL_XVFB_AUTH_DIR=""
  fi
}

# Qt wants a private 0700 runtime dir.
vel_private_runtime_dir() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    vel_fresh_runtime_dir
  fi
}

# A new private 0700 runtime dir, whatever the caller had: nothing in it is shared with another
# process tree. vel_remove_runtime_dir removes it again.
vel_fresh_runtime_dir() {
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vel-runtime.XXXXXX")
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  VEL_OWN_RUNTIME_DIR=$XDG_RUNTIME_DIR
}

vel_remove_runtime_dir() {
  if [ -n "${VEL_OWN_RUNTIME_DIR:-}" ]; then
    rm -rf "$VEL_OWN_RUNTIME_DIR"
    VEL_OWN_RUNTIME_DIR=""
  fi
}
