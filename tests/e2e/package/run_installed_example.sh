#!/usr/bin/env bash
# Usage: run_installed_example.sh BUILD_DIR EXAMPLE_DIR QT_MAJOR QT_SUFFIX
# The example sees only the installed package, never the source tree or the build tree.
# With a suffix (the Qt 6 build), every installed path but the Python client's must carry it, so
# that the Qt 5 and the Qt 6 installation can share one prefix without overwriting each other.
set -euo pipefail
build_dir=$1
example_dir=$2
qt_major=$3
qt_suffix=${4-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
# The installed libraries find each other beside themselves ($ORIGIN) and nowhere else.
search_paths=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../searchpath" && pwd)/elf_search_paths.py
/usr/bin/python3 "$search_paths" --installed "$scratch/prefix"
if [ -n "$qt_suffix" ]; then
  # The Python client speaks only the protocol: both installations put the same files there.
  clashing=$(cd "$scratch/prefix" && find . -type f -not -path './lib/python/*' |
    grep -v -- "$qt_suffix" || true)
  if [ -n "$clashing" ]; then
    echo "installed without the $qt_suffix suffix (would clash with the Qt 5 package):" >&2
    echo "$clashing" >&2
    exit 1
  fi
fi
# The Python package beside the libraries, importable from there, and the server's library.
libdir=$(dirname "$(find "$scratch/prefix" -name "libVelToolkit$qt_suffix.so*" -print -quit)")
test -f "$libdir/libVelAutomation$qt_suffix.so"
test -f "$libdir/python/pyproject.toml"
test -f "$libdir/python/_build/vel_backend.py"
PYTHONPATH="$libdir/python" /usr/bin/python3 -c \
  'import vel, vel.pytest_plugin; assert vel.Client.mouseLeftClick.__doc__'
# Every installed header compiles on its own from the package: it includes only what is
# installed beside it.
include_dir=$(find "$scratch/prefix/include" -mindepth 1 -maxdepth 1 -type d -print -quit)
mkdir -p "$scratch/headers"
sources=""
for header in "$include_dir"/*.h; do
  name=$(basename "$header" .h)
  printf '#include <%s.h>\n' "$name" >"$scratch/headers/$name.cpp"
  sources="$sources $name.cpp"
done
package=VelToolkit$qt_suffix
cat >"$scratch/headers/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(VelInstalledHeaders LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(Qt$qt_major REQUIRED COMPONENTS Widgets)
find_package($package REQUIRED)
add_library(headers OBJECT$sources)
target_link_libraries(headers PRIVATE $package::VelToolkit Qt::Widgets)
EOF
cmake -S "$scratch/headers" -B "$scratch/headers-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/headers-build" >/dev/null
# An application of the other Qt major finds this package refused, rather than loading two Qts.
other_qt=$((qt_major == 5 ? 6 : 5))
mkdir -p "$scratch/other"
cat >"$scratch/other/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(OtherQt LANGUAGES CXX)
find_package(Qt$other_qt QUIET COMPONENTS Core)
if(NOT Qt${other_qt}_FOUND)
  message(STATUS "no Qt $other_qt here")
  return()
endif()
find_package($package REQUIRED)
EOF
if other_log=$(cmake -S "$scratch/other" -B "$scratch/other-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$scratch/prefix" 2>&1); then
  if ! grep -q "no Qt $other_qt here" <<<"$other_log"; then
    echo "$package was accepted by a Qt $other_qt project" >&2
    exit 1
  fi
elif ! grep -q "is built for Qt $qt_major but this project uses Qt $other_qt" <<<"$other_log"; then
  echo "$other_log" >&2
  exit 1
fi
cmake -S "$example_dir" -B "$scratch/build" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix" \
  -DVEL_QT_MAJOR="$qt_major" >/dev/null
cmake --build "$scratch/build" >/dev/null
/usr/bin/python3 "$search_paths" "$scratch/build"
"$scratch/build/vel_minimal_app"
