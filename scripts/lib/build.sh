# Configures and builds the project into $VEL_BUILD_DIR (default: build/ in the checkout).

vel_root() { cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd; }

vel_build() {
  local root build_dir
  root=$(vel_root)
  build_dir=${VEL_BUILD_DIR:-$root/build}
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${VEL_BUILD_TYPE:-RelWithDebInfo}" \
    "$@" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)"
  VEL_BUILT_DIR=$build_dir
}
