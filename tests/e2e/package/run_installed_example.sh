#!/usr/bin/env bash
# Usage: run_installed_example.sh BUILD_DIR EXAMPLE_DIR
# The example sees only the installed package, never the source tree or the build tree.
set -euo pipefail
build_dir=$1
example_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
cmake -S "$example_dir" -B "$scratch/build" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/build" >/dev/null
"$scratch/build/vel_minimal_app"
