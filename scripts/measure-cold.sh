#!/usr/bin/env bash
# Times a cold run of scripts/test.sh: a fresh clone of a commit into a temporary folder, no
# compiler cache, pinned to some cores, then a table of its phases and the ten slowest build
# steps.
#
#   bash scripts/measure-cold.sh [commit (default HEAD)] [cores (default 0,1)]
#
# KEEP=1 keeps the clone (its path is printed); on a failure it is kept, and what each failed test
# printed is shown with the run's last lines.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$repo" rev-parse "${1:-HEAD}")
cores=${2:-0,1}

work=$(mktemp -d "${TMPDIR:-/tmp}/measure-cold.XXXXXX")
if [ "${KEEP:-0}" != 1 ]; then
  trap 'rm -rf "$work"' EXIT
fi
git clone --quiet --no-local --no-checkout "$repo" "$work/src"
git -C "$work/src" checkout --quiet "$commit"
echo "cold run of scripts/test.sh at $commit, cores $cores, in $work/src"

# Every line of the run with the seconds since its start; the scripts mark each phase with a
# line "== <phase>".
log=$work/run.log
start=$EPOCHREALTIME
status=0
(cd "$work/src" && CCACHE_DISABLE=1 taskset -c "$cores" bash scripts/test.sh 2>&1) |
  while IFS= read -r line; do
    printf '%s %s\n' "$EPOCHREALTIME" "$line"
  done | awk -v start="$start" '{ t = $1 - start; line = $0; sub(/^[^ ]* /, "", line); printf "%.1f %s\n", t, line; fflush() }' >"$log" ||
  status=$?
total=$(awk -v start="$start" -v end="$EPOCHREALTIME" 'BEGIN { printf "%.1f", end - start }')
if ! grep -q '^[0-9.]* == fuzz runs' "$log" || ! grep -q '100% tests passed' "$log"; then
  status=1
fi

echo
echo "phase                    wall (s)"
awk -v total="$total" '
  $2 == "==" {
    if (name != "") printf "%-22s %10.0f\n", name, $1 - at
    name = $0; sub(/^[0-9.]* == /, "", name); at = $1
  }
  END { if (name != "") printf "%-22s %10.0f\n", name, total - at }' "$log"
printf '%-22s %10.0f\n' "total" "$total"

# The build's steps from .ninja_log (start and end in milliseconds): per kind, the number of
# steps, their summed time and the wall span from the first start to the last end.
ninja_log=$work/src/build/test/.ninja_log
if [ -f "$ninja_log" ]; then
  echo
  echo "build steps              steps   summed (s)   span (s)"
  awk '
    NR > 1 {
      out = $4
      if (out ~ /^bin\/[^.]*$/ || out ~ /\.a$/) kind = "links"
      else if (out ~ /CMakeFiles\/(platform|framework|game)\.dir\//) kind = "libraries"
      else if (out ~ /^fuzz\//) kind = "fuzz targets"
      else if (out ~ /^tests\//) kind = "tests"
      else kind = "other"
      n[kind]++; sum[kind] += ($2 - $1) / 1000
      if (!(kind in first) || $1 < first[kind]) first[kind] = $1
      if ($2 > last[kind]) last[kind] = $2
    }
    END {
      kinds[1] = "libraries"; kinds[2] = "tests"; kinds[3] = "fuzz targets"; kinds[4] = "links"; kinds[5] = "other"
      for (i = 1; i <= 5; i++) {
        k = kinds[i]
        if (k in n) printf "%-22s %7d %12.0f %10.0f\n", k, n[k], sum[k], (last[k] - first[k]) / 1000
      }
    }' "$ninja_log"
  echo
  echo "ten slowest build steps (s)"
  # awk keeps the first ten but reads all: head would close the pipe on sort, which pipefail
  # turns into the end of the script.
  awk 'NR > 1 { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$ninja_log" | sort -rn | awk 'NR <= 10'
fi

# The slowest tests, as ctest reports them.
echo
echo "ten slowest ctest entries (s)"
sed -n 's/^[0-9.]* *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) [ .]*Passed *\([0-9.]*\) sec$/\2 \1/p' "$log" |
  sort -rn | awk 'NR <= 10'

if [ "$status" -ne 0 ]; then
  echo
  echo "FAILED (exit $status); what each failed test printed:"
  # ctest prints a failed test's output after its status line, before the next status or start.
  awk '/Test +#[0-9]+: / { show = ($0 ~ /\*\*\*|Failed/) } / Start +[0-9]+: / { show = 0 } show' "$log"
  echo
  echo "the run's last lines:"
  tail -40 "$log"
  # The clone stays on a failure, for its build and ctest's logs.
  trap - EXIT
  echo "log: $log; the clone stays in $work"
  exit 1
fi
echo
echo "green"
