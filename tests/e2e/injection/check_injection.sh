#!/usr/bin/env bash
# check_injection.sh INJECT_LIBRARY SCRIPT_LIBRARY PROGRAM
# The injection library in a plain Qt program: its children get none of its variables, and a
# test script that its group or others may write, that lies in a folder every user may change,
# or that another user owns, is refused with a message and exit status 70 (the last case only as
# root: it needs another user to own the file).
set -euo pipefail
inject=$1
script=$2
program=$3
other_user=velother
refused=70
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 700 "$scratch"
mkdir -m 700 "$scratch/runtime"
failures=0

# run NAME SCRIPT: the program with SCRIPT injected; its status in $status, its output in $out.
run() {
  local name=$1 file=$2
  status=0
  out=$(XDG_RUNTIME_DIR=$scratch/runtime LD_PRELOAD=$inject VEL_TEST_SCRIPT=$file \
    VEL_AUTOMATION_SOCKET=$scratch/socket-$name VEL_AUTOMATION_TASK=VelAutomation \
    timeout 120 "$program" 2>&1) || status=$?
}

expect() {
  local name=$1 want_status=$2 want_text=$3
  if [ "$status" -ne "$want_status" ] || ! grep -qF -- "$want_text" <<<"$out"; then
    echo "FAILED $name: status $status (want $want_status), output:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

run children "$script"
expect children 0 "children are given none of the injection's variables"

for mode in 664 646; do
  install -m "$mode" "$script" "$scratch/script-$mode.so"
  run "mode-$mode" "$scratch/script-$mode.so"
  expect "mode-$mode" $refused "is refused: it is writable by"
done

# Whoever may write the folder may put another file in the script's place after the check.
mkdir -m 777 "$scratch/open"
install -m 644 "$script" "$scratch/open/script.so"
run open-folder "$scratch/open/script.so"
expect open-folder $refused "is refused: its folder $scratch/open is writable by every user"
# A symbolic link to the script is followed to the file it names, which is checked.
ln -s "$scratch/script-664.so" "$scratch/link.so"
run link "$scratch/link.so"
expect link $refused "is refused: it is writable by its group"

if [ "$(id -u)" -eq 0 ]; then
  # Another test may make the user at the same moment: then the second look finds it.
  id "$other_user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --shell /usr/sbin/nologin "$other_user" 2>/dev/null ||
    id "$other_user" >/dev/null
  install -m 644 -o "$other_user" "$script" "$scratch/script-other.so"
  run other-owner "$scratch/script-other.so"
  expect other-owner $refused "is refused: it is owned by user $(id -u "$other_user")"
else
  echo "skipped: a script of another user needs root to make"
fi
[ "$failures" -eq 0 ]
