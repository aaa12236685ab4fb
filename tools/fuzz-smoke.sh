#!/bin/sh
# Runs every fuzz target of a fuzz build for a short while; fails on any crash.
# usage: tools/fuzz-smoke.sh BUILD_DIR [SECONDS]
set -u
build=$1
secs=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for t in $(cat "$build/fuzz-targets.txt"); do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds="$root/fuzz/corpus/$t"
  [ -d "$seeds" ] || seeds=""
  echo "fuzz: $t for ${secs}s"
  if ! "$build/fuzz/$t" -max_total_time="$secs" -print_final_stats=0 -artifact_prefix="$build/crash-$t-" \
      "$corpus" $seeds >"$build/$t.log" 2>&1; then
    echo "fuzz: $t FAILED"; tail -n 40 "$build/$t.log"; status=1
  fi
done
exit $status
