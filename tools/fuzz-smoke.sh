#!/bin/sh
# Runs every fuzz target of a fuzz build for a while; fails on any crash.
# Ends with one table: target, runs, runs/s, edges, crashes.
# usage: tools/fuzz-smoke.sh BUILD_DIR [SECONDS]
#   VEXO_FUZZ_RUNS: also stop a target after this many runs (make fuzz-long)
set -u
build=$1
secs=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
table=""
# A small quarantine: freed blocks are still caught when touched, and a run's
# memory stays warm instead of being handed back and faulted in again (about a
# quarter of the Jet reader's time went to that). No stack is taken at each
# allocation and free (a tenth of the time of the text targets): a failing
# input is run once more with them, for the report.
given_asan_options=${ASAN_OPTIONS:-}
export ASAN_OPTIONS="quarantine_size_mb=16:malloc_context_size=0${given_asan_options:+:$given_asan_options}"
for t in $(cat "$build/fuzz-targets.txt"); do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds="$root/fuzz/corpus/$t"
  [ -d "$seeds" ] || seeds=""
  echo "fuzz: $t for ${secs}s"
  runs=""
  [ -n "${VEXO_FUZZ_RUNS:-}" ] && runs="-runs=$VEXO_FUZZ_RUNS"
  rm -f "$build/crash-$t-"*
  if ! "$build/fuzz/$t" -max_total_time="$secs" $runs -print_final_stats=1 -artifact_prefix="$build/crash-$t-" \
      "$corpus" $seeds >"$build/$t.log" 2>&1; then
    echo "fuzz: $t FAILED"; tail -n 40 "$build/$t.log"; status=1
    # The same input again with the allocation and free stacks in the report.
    for input in "$build/crash-$t-"*; do
      [ -f "$input" ] || continue
      ASAN_OPTIONS=$given_asan_options "$build/fuzz/$t" -timeout=60 "$input" >"$input.log" 2>&1
      echo "fuzz: $t report with full stacks for $input (in $input.log):"; tail -n 60 "$input.log"
    done
  fi
  # The figures: runs, coverage (edges) and features of the last report.
  last=$(grep -E '^#[0-9]+' "$build/$t.log" | tail -n 1)
  [ -z "$last" ] || echo "fuzz: $t $last"
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/$t.log" | tail -n 1)
  edges=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  # Inputs that failed; a slow input (libFuzzer's "slow-unit") is kept too, but
  # is no failure, and the reports beside the inputs are no inputs.
  crashes=$(ls "$build/crash-$t-"* 2>/dev/null | grep -v -e '\.log$' -e "crash-$t-slow-unit-" | wc -l)
  # A target that takes several steps a run tells how many it took in all.
  steps=$(sed -n 's/.*: \([0-9]*\) steps checked.*/\1/p' "$build/$t.log" | tail -n 1)
  table="$table$(printf '%-22s %10s %8s %7s %7s' "$t" "${executed:-?}" "${rate:-?}" "${edges:-?}" "$crashes")${steps:+  ($steps steps)}
"
done
echo
printf '%-22s %10s %8s %7s %7s\n' target runs runs/s edges crashes
printf '%s' "$table"
exit $status
