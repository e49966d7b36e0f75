# shellcheck shell=bash
# Configures and builds the project into $VEL_BUILD_DIR (default: build/ in the checkout).

vel_root() { cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd; }

# vel_configure [CMAKE_ARG...]: sets VEL_BUILT_DIR.
vel_configure() {
  local root build_dir
  root=$(vel_root)
  build_dir=${VEL_BUILD_DIR:-$root/build}
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${VEL_BUILD_TYPE:-RelWithDebInfo}" \
    "$@" >/dev/null
  VEL_BUILT_DIR=$build_dir
}

# vel_build [CMAKE_ARG...]: configures and builds everything.
vel_build() {
  vel_configure "$@"
  cmake --build "$VEL_BUILT_DIR" --parallel "$(nproc)"
}

# vel_build_for_tests [CTEST_SELECTION...]: after vel_configure, builds only what the selected
# tests run when every one of them is an executable of the build (directly or through the
# display launcher): those executables with what they link. Everything when any test runs a
# script or an interpreter (it may find more of the build by itself), or when the targeted
# build fails.
vel_build_for_tests() {
  local targets names
  # The selected tests' names; their commands come from the CTest files, since ctest reports
  # no command for an executable that is not built yet.
  names=$(cd "$VEL_BUILT_DIR" && ctest -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p') || names=""
  targets=$(printf '%s\n' "$names" | python3 -c '
import os, re, sys
build = os.path.realpath(sys.argv[1])
wanted = set(line.strip() for line in sys.stdin if line.strip())
commands = {}
add_test = re.compile(r"^add_test\(\[=\[(.*?)\]=\] (.*)\)$")
for base, dirs, files in os.walk(build):
    if "CTestTestfile.cmake" in files:
        with open(os.path.join(base, "CTestTestfile.cmake"), encoding="utf-8") as f:
            for line in f:
                match = add_test.match(line.strip())
                if match:
                    commands[match.group(1)] = re.findall(r"\"((?:[^\"\\]|\\.)*)\"", match.group(2))
if not wanted or not wanted <= commands.keys():
    sys.exit(1)
targets = set()
for name in wanted:
    command = commands[name]
    # The display launcher runs the program named after it.
    if len(command) >= 2 and command[1].endswith("/tests/support/run_with_xvfb.sh"):
        command = command[2:]
    program = os.path.realpath(command[0]) if command and command[0].startswith("/") else ""
    if os.path.dirname(program) != os.path.join(build, "bin"):
        sys.exit(1)
    targets.add(os.path.basename(program))
print(" ".join(sorted(targets)))
' "$VEL_BUILT_DIR") || targets=""
  if [ -n "$targets" ]; then
    echo "build: only what the selected tests run: $targets"
    # shellcheck disable=SC2086
    cmake --build "$VEL_BUILT_DIR" --parallel "$(nproc)" --target $targets && return 0
    echo "build: the tests' targets did not build alone; building everything" >&2
  fi
  cmake --build "$VEL_BUILT_DIR" --parallel "$(nproc)"
}
