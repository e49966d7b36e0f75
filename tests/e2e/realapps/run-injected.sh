#!/bin/sh
# run-injected.sh INJECT_LIBRARY SCRIPT_LIBRARY PROGRAM [ARGS...]
# Runs PROGRAM with the test script injected, in a fresh home of its own (so that the program
# starts with its default settings and leaves nothing behind), and exits with the script's result.
set -eu
inject=$1
script=$2
shift 2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config" "$home/.local/share" "$home/runtime"
chmod 700 "$home/runtime"
status=0
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_RUNTIME_DIR=$home/runtime VEL_SCRIPT_HOME=$home \
  LD_PRELOAD=$inject VEL_TEST_SCRIPT=$script "$@" || status=$?
exit $status
