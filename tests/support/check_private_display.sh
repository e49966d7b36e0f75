#!/usr/bin/env bash
# Run by run_with_xvfb.sh (so by the demo's and the bench's X server helper too): the server
# lets this process in with the cookie that DISPLAY and XAUTHORITY give it, refuses a client
# without the cookie, and refuses another local user's client even when it is told the file.
# Exit 77 (skipped) after the first checks when not root: runuser needs root.
set -euo pipefail
other_user=velother
fail() {
  echo "private display: $*" >&2
  exit 1
}
[ -n "${XAUTHORITY:-}" ] || fail "no XAUTHORITY for $DISPLAY"
mode=$(stat -c %a "$XAUTHORITY")
[ "$mode" = 600 ] || fail "the cookie file $XAUTHORITY has mode $mode"
mode=$(stat -c %a "$(dirname "$XAUTHORITY")")
[ "$mode" = 700 ] || fail "the cookie's folder has mode $mode"
xset q >/dev/null || fail "the holder of the cookie was refused"
if XAUTHORITY=/dev/null xset q >/dev/null 2>&1; then
  fail "a client without the cookie got in"
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "private display: the check as another user needs root (runuser); skipped"
  exit 77
fi
# Another test may make the user at the same moment: then the second look finds it.
id "$other_user" >/dev/null 2>&1 ||
  useradd --system --no-create-home --shell /usr/sbin/nologin "$other_user" 2>/dev/null ||
  id "$other_user" >/dev/null
for told in no yes; do
  cookie=()
  [ $told = yes ] && cookie=("XAUTHORITY=$XAUTHORITY")
  if runuser -u "$other_user" -- env -i PATH="$PATH" DISPLAY="$DISPLAY" ${cookie[@]+"${cookie[@]}"} \
    xset q >/dev/null 2>&1; then
    fail "user $other_user got in ${cookie[*]-without a cookie}"
  fi
done
echo "private display: only the holder of the cookie got in"
