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
# tests run (their executables and libraries, with what those depend on), or everything when a
# test's command does not name what it runs (a script given the build folder, say) or the
# targeted build fails. Target names are the files' names (lib and .so taken off libraries).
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
    found = False
    for token in commands[name]:
        path = os.path.realpath(token) if token.startswith("/") else ""
        if path == build:
            sys.exit(1)  # the whole build folder: take everything
        folder, file = os.path.split(path)
        if folder == os.path.join(build, "bin"):
            targets.add(file)
            found = True
        elif folder == os.path.join(build, "lib"):
            targets.add((file[3:] if file.startswith("lib") else file).split(".so")[0])
            found = True
    if not found:
        sys.exit(1)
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
