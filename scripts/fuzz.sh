#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a number of seconds:
#
#   bash scripts/fuzz.sh [seconds per target (default 60)] [target...]   (default: every target)
#
# FUZZ_JOBS targets run at a time (default 1); FUZZ_BUILD_DIR is the build folder (default
# build/fuzz; a folder configured with -DBRIO_FUZZ_TARGETS=ON, as scripts/test.sh's build/test,
# is used as it is). Each run starts from the target's seeds and the
# corpus earlier runs grew (corpus/<target> of the build folder, kept). Each run's output goes
# to logs/<target>.log there. An input that crashes, hangs or runs out of memory is written to
# findings/ there and fails the script; replay it with bin/fuzz_<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD_DIR:-build/fuzz}

bash scripts/install-deps.sh
echo "== fuzz build"
if ! grep -qs '^BRIO_FUZZ_TARGETS:BOOL=ON$' "$build/CMakeCache.txt"; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIO_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target fuzz
echo "== fuzz runs"

cd "$build"
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < fuzz_targets.txt
fi
mkdir -p findings logs

run_target() {
  local name=$1
  mkdir -p "corpus/$name"
  # -close_fd_mask=3: the readers' messages are not printed; the sanitizers' reports are.
  # -timeout=60: a picture of the largest size a decoder accepts (2^26 pixels) made from a few
  # bytes takes seconds under the sanitizers on a busy machine; a hang takes forever.
  if bin/fuzz_"$name" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
       -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="findings/$name-" \
       "corpus/$name" "seeds/$name" >"logs/$name.log" 2>&1; then
    local runs rate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "logs/$name.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "logs/$name.log")
    printf '%-12s ok     %10s runs %8s exec/s\n' "$name" "$runs" "$rate"
  else
    printf '%-12s FAILED (%s/logs/%s.log)\n' "$name" "$build" "$name"
    grep -m1 -E 'ERROR|SUMMARY|Test unit written' "logs/$name.log" || true
    return 1
  fi
}
export -f run_target
export seconds build

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'
