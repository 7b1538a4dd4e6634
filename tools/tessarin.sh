#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the program ("run") or runs every test ("test").
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libitpp-dev
  libsimpleini-dev libcli11-dev
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins qt6-translations-l10n libgl-dev libchm-dev
  qt6-l10n-tools
  fonts-dejavu-core fonts-dejavu-extra
  help2man dpkg-dev ccache
  libopenmpi-dev openmpi-bin
)
# CI also fuzzes (libFuzzer comes with clang's runtime libraries) and runs sanitised builds;
# llvm puts llvm-symbolizer on the path, so the sanitizers' reports name the functions.
if [ "$mode" = test ]; then packages+=(clang libclang-rt-14-dev llvm); fi
# The help compiler pulls a large source package when recommends are allowed; so do Qt's tools,
# whose package holds the CMake files of the translation tools.
norecommends=(fp-utils-3.2.2 qt6-tools-dev)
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

# ccache keeps compiled objects between builds and checkouts (paths taken relative to the parent
# folder), so a second checkout or CI's fresh clone compiles only what changed.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}" CCACHE_NOHASHDIR=true
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# CI also builds the benchmarks, so the suite runs each of them once and checks that it leaves no
# file behind.
bench=()
if [ "${CI:-}" = true ]; then bench=(-DTESSARIN_BENCH=ON); fi
# CI stops at any warning of the program's own code, in every build (each reads
# TESSARIN_WERROR when it is first configured).
if [ "${CI:-}" = true ]; then export TESSARIN_WERROR=ON; fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_GUI=ON -DTESSARIN_TESTS=ON \
  "${bench[@]}" "${launcher[@]}"
cmake --build "$build" --parallel "$(nproc)"

# Each fuzz target for a minute; the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer; the thread tests and tessarin-cli under ThreadSanitizer. Every
# finding fails.
sanitised_checks() {
  local started=$SECONDS
  for target in decode_file component_stream cache picture; do
    echo "== fuzzing $target for 60 s"
    bash "$root/fuzz/run.sh" "$target" 60
  done
  echo "== the whole suite under ASan+UBSan"
  cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_GUI=ON \
    -DTESSARIN_TESTS=ON -DTESSARIN_SANITIZE=address,undefined "${launcher[@]}"
  cmake --build "$root/build-asan" --parallel "$(nproc)"
  (cd "$root/build-asan" &&
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)")
  # The tool's tests run it as a child, sanitised too: its worker thread and its Ctrl+C. The
  # concurrent runs are processes sharing caches, not threads, and take the longest: left out.
  echo "== the thread tests, the file jobs and tessarin-cli under TSan"
  cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_GUI=OFF \
    -DTESSARIN_TESTS=ON -DTESSARIN_SANITIZE=thread "${launcher[@]}"
  cmake --build "$root/build-tsan" --parallel "$(nproc)" --target platform_tests coding_tests cli_tests
  (cd "$root/build-tsan" &&
    TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --parallel "$(nproc)" \
      -R 'ThreadTest\.|FileJobTest\.|CliTest\.' -E 'ConcurrentRunsLoseNoCacheEntry')
  echo "== sanitised checks took $((SECONDS - started)) s"
}

case "$mode" in
  run)
    if [ -x "$build/tessarin" ]; then
      exec "$build/tessarin"
    else
      echo "Built. The windowed program is not part of this build yet; try $build/tessarin-cli."
    fi
    ;;
  test)
    (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)")
    # CI (CI=true) goes on once the normal suite has passed, so its failures show first.
    if [ "${CI:-}" = true ]; then
      sanitised_checks
    fi
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
