#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (clang, RelWithDebInfo with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the libFuzzer targets on the same
# libraries; a compiler warning in our code fails the build) and runs every test, then runs
# every fuzz target briefly (BRIO_FUZZ_SECONDS each, 0 to leave them out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
echo "== configure"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIO_SANITIZE=ON \
      -DBRIO_BUILD_BENCH=OFF -DBRIO_FUZZ_TARGETS=ON -DBRIO_WERROR=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
echo "== build"
cmake --build build/test
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build/test
echo "== ctest"
# The entries labelled "long" (the locations' standalone walkthroughs and their variants with
# minigames skipped, which the whole-game chain plays as its segments) are left out: ctest -L long
# runs them.
ctest --output-on-failure --no-tests=error -j "$(nproc)" -LE long
cd ../..
seconds=${BRIO_FUZZ_SECONDS:-5}
if [ "$seconds" -gt 0 ]; then
  FUZZ_BUILD_DIR=build/test FUZZ_JOBS=${FUZZ_JOBS:-$(nproc)} bash scripts/fuzz.sh "$seconds"
fi
