# Private Xvfb for tests and the demo: a free display from -displayfd, stopped by its process id.
# Usage: source this file; vel_start_xvfb; ...; vel_stop_xvfb

vel_start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  # -noreset: otherwise the server resets when its last client leaves and pointer state is lost.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 3>"$fdfile" \
    >"${VEL_XVFB_LOG:-/dev/null}" 2>&1 &
  VEL_XVFB_PID=$!
  local tries=0
  while [ ! -s "$fdfile" ] && [ $tries -lt 100 ]; do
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
    return 1
  fi
  export DISPLAY=":$number"
  vel_private_runtime_dir
  export QT_QPA_PLATFORM=xcb
  export QT_XCB_GL_INTEGRATION=none
  echo "xvfb: started on $DISPLAY (pid $VEL_XVFB_PID)"
}

vel_stop_xvfb() {
  if [ -n "${VEL_XVFB_PID:-}" ]; then
    kill "$VEL_XVFB_PID" 2>/dev/null || true
    wait "$VEL_XVFB_PID" 2>/dev/null || true
    echo "xvfb: stopped (pid $VEL_XVFB_PID)"
    VEL_XVFB_PID=""
  fi
}

# Qt wants a private 0700 runtime dir.
vel_private_runtime_dir() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
  fi
}
