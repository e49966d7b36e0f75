#!/usr/bin/env bash
# Usage: run_installed_example.sh BUILD_DIR EXAMPLE_DIR
# The example sees only the installed package, never the source tree or the build tree.
set -euo pipefail
build_dir=$1
example_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
# The Python package beside the libraries, importable from there, and the server's library.
libdir=$(dirname "$(find "$scratch/prefix" -name 'libVelToolkit.so*' -print -quit)")
test -f "$libdir/libVelAutomation.so"
test -f "$libdir/python/pyproject.toml"
PYTHONPATH="$libdir/python" /usr/bin/python3 -c \
  'import vel, vel.pytest_plugin; assert vel.Client.mouseLeftClick.__doc__'
cmake -S "$example_dir" -B "$scratch/build" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/build" >/dev/null
"$scratch/build/vel_minimal_app"
