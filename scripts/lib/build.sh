# Configures and builds the project into $LISTRA_BUILD_DIR (default: build/).
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (default: every processor);
# LISTRA_WARNINGS_AS_ERRORS=ON makes every compiler warning fail the build.
listra_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${LISTRA_BUILD_DIR:=$listra_root/build}"
: "${CMAKE_BUILD_PARALLEL_LEVEL:=$(nproc)}"
export LISTRA_BUILD_DIR CMAKE_BUILD_PARALLEL_LEVEL

listra_configure() {
  local options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if command -v ninja >/dev/null 2>&1 && [[ ! -f "$LISTRA_BUILD_DIR/CMakeCache.txt" ]]; then
    options+=(-G Ninja)
  fi
  if [[ -n "${LISTRA_WARNINGS_AS_ERRORS:-}" ]]; then
    options+=("-DLISTRA_WARNINGS_AS_ERRORS=$LISTRA_WARNINGS_AS_ERRORS")
  fi
  cmake -S "$listra_root" -B "$LISTRA_BUILD_DIR" "${options[@]}" "$@" >/dev/null
}

# Everything: the programs, the tests and the benchmarks.
listra_build() {
  listra_configure -DLISTRA_BUILD_TESTS=ON -DLISTRA_BUILD_BENCH=ON "$@"
  cmake --build "$LISTRA_BUILD_DIR"
}

# Only what a user runs: the window, listra-cli, the player service and the modules they load.
# A first build leaves the tests and benchmarks out of the configuration (they need packages
# that scripts/deps installs only for scripts/test); a build that has them keeps them.
listra_build_programs() {
  if [[ -f "$LISTRA_BUILD_DIR/CMakeCache.txt" ]]; then
    listra_configure "$@"
  else
    listra_configure -DLISTRA_BUILD_TESTS=OFF -DLISTRA_BUILD_BENCH=OFF "$@"
  fi
  cmake --build "$LISTRA_BUILD_DIR" --target listra_programs
}
