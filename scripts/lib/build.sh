# Configures and builds the project into $LISTRA_BUILD_DIR (default: build/).
listra_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${LISTRA_BUILD_DIR:=$listra_root/build}"
export LISTRA_BUILD_DIR

listra_build() {
  local generator=()
  if command -v ninja >/dev/null 2>&1 && [[ ! -f "$LISTRA_BUILD_DIR/Makefile" ]]; then
    generator=(-G Ninja)
  fi
  cmake -S "$listra_root" -B "$LISTRA_BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$LISTRA_BUILD_DIR" --parallel "$(nproc)"
}
