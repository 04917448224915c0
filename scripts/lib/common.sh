# Shared by scripts/run and scripts/test: installs what a fresh Debian 12
# machine lacks, then configures and builds into a build folder.

GRIDLARK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
GRIDLARK_PACKAGES=(qt6-base-dev qt6-5compat-dev libqt6core5compat6 libgl-dev libxcb1-dev cmake ninja-build g++ ccache tzdata)

gridlark_install_deps() {
  local missing=()
  local pkg
  for pkg in "${GRIDLARK_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# gridlark_configure <build-dir> [cmake options...]
gridlark_configure() {
  local dir="$1"; shift
  export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
  export CCACHE_BASEDIR="$GRIDLARK_ROOT"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$GRIDLARK_ROOT" -B "$dir" -G Ninja "$@"
  fi
}

# gridlark_build <build-dir> [cmake options...]
gridlark_build() {
  gridlark_configure "$@"
  cmake --build "$1" -j "${GRIDLARK_JOBS:-$(nproc)}"
}
