#!/usr/bin/env bash
# Plays the game at random in the test configuration for a number of minutes:
#
#   bash scripts/soak.sh [minutes (default 60)]
#
# BRIO_SOAK_SEED replays a run's seed (a new one each run when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
bash scripts/install-deps.sh
# The configuration of scripts/test.sh, so that the two share build/test.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIO_SANITIZE=ON \
      -DBRIO_BUILD_BENCH=OFF -DBRIO_FUZZ_TARGETS=ON -DBRIO_WERROR=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/test --target test_playthrough
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A save that wrote a callback without a registered name fails the run wherever it was printed.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
BRIO_SOAK_SECONDS=$((minutes * 60)) build/test/bin/test_playthrough --gtest_filter='Soak.*' 2>&1 | tee "$log" \
  || status=$?
if grep -q "Saving boost::function failed" "$log"; then
  echo "soak: a save wrote a callback without a registered name (see above)" >&2
  status=1
fi
exit "$status"
