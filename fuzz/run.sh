#!/usr/bin/env bash
# Builds the fuzz targets and runs one of them for a given time:
#   bash fuzz/run.sh decode_file|component_stream|cache|picture SECONDS [libFuzzer options]
# The build lives in build-fuzz/ (clang, -DTESSARIN_FUZZ=ON; TESSARIN_FUZZ_BUILD names another).
# The target runs from a copy in a scratch folder, where it writes its caches, starting from
# seeds that the program makes there (make_seeds) and from the corpus kept in
# build-fuzz/fuzz/corpus/TARGET, which grows from run to run. A finding stops the run with a
# non-zero status and is saved under build-fuzz/fuzz/findings/TARGET/; to replay one:
#   bash fuzz/run.sh TARGET 0 build-fuzz/fuzz/findings/TARGET/crash-...
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 decode_file|component_stream|cache|picture SECONDS [libFuzzer options or inputs]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
# The picture loader's largest picture takes 256 MB (64 million points of 4 bytes); any single
# allocation beyond 512 MB is a finding there. The other targets cap their own buffers.
dict=tessarin.dict
malloc_limit=2048
case "$target" in
  decode_file|component_stream|cache) ;;
  picture) dict=picture.dict; malloc_limit=512 ;;
  *) echo "$0: unknown target $target" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARIN_FUZZ_BUILD:-$root/build-fuzz}
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTESSARIN_FUZZ=ON -DTESSARIN_GUI=OFF -DTESSARIN_TESTS=OFF "${launcher[@]}"
fi
cmake --build "$build" --parallel "$(nproc)" --target "${target}_fuzzer" make_seeds

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/.fuzz-scratch"
cp "$build/fuzz/${target}_fuzzer" "$build/fuzz/make_seeds" "$scratch/"
"$scratch/make_seeds" "$scratch/seeds"

corpus="$build/fuzz/corpus/$target"
findings="$build/fuzz/findings/$target"
mkdir -p "$corpus" "$findings"
# Given inputs are replayed, once each.
for arg in "$@"; do
  if [ -f "$arg" ]; then
    "$scratch/${target}_fuzzer" -rss_limit_mb=2048 -malloc_limit_mb="$malloc_limit" "$@"
    exit
  fi
done
# -timeout: one input running longer than this is a hang; -malloc_limit_mb bounds each
# allocation, so a huge one is a finding even when the program would report it as its own error.
"$scratch/${target}_fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
  -malloc_limit_mb="$malloc_limit" -print_final_stats=1 -dict="$root/fuzz/$dict" -artifact_prefix="$findings/" "$@" "$corpus" "$scratch/seeds/$target"
