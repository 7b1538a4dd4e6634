#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the program ("run") or runs every test ("test").
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsimpleini-dev libcli11-dev
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins qt6-translations-l10n libgl-dev libchm-dev
  fonts-dejavu-core fonts-dejavu-extra
)
# The help compiler pulls a large source package when recommends are allowed.
norecommends=(fp-utils-3.2.2)
if [ "$mode" = run ]; then packages+=(xauth); fi

missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

need=($(missing "${packages[@]}"))
need_nr=($(missing "${norecommends[@]}"))
if [ ${#need[@]} -gt 0 ] || [ ${#need_nr[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  [ ${#need[@]} -gt 0 ] && $sudo apt-get install -y -q "${need[@]}"
  [ ${#need_nr[@]} -gt 0 ] && $sudo apt-get install -y -q --no-install-recommends "${need_nr[@]}"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_GUI=ON -DTESSARIN_TESTS=ON
cmake --build "$build" --parallel "$(nproc)"

case "$mode" in
  run)
    if [ -x "$build/tessarin" ]; then
      exec "$build/tessarin"
    else
      echo "Built. The windowed program is not part of this build yet; try $build/tessarin-cli."
    fi
    ;;
  test)
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
