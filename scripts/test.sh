#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit
# and end-to-end tests, the same tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds="${QUILLON_FUZZ_SECONDS:-30}"
jobs="$(nproc)"

./scripts/install-deps.sh

echo "== build (g++)"
./scripts/build.sh
echo "== tests"
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300

echo "== build (clang, address and undefined-behaviour sanitizers, fuzzers)"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQUILLON_SANITIZE=ON -DQUILLON_FUZZ=ON >/dev/null
cmake --build build-asan
echo "== tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 600

for target in script_file ini_file vision; do
  echo "== fuzz $target for ${fuzz_seconds}s"
  corpus="build-asan/corpus-$target"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  "build-asan/bin/fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build-asan/" -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz target $target failed"; exit 1; }
done
echo "== all tests passed"
