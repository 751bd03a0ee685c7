#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SECONDS WORKDIR SEEDS: fuzzes for SECONDS from the corpus in SEEDS (left
# unchanged) into WORKDIR/corpus; a crash reproducer lands in WORKDIR as crash-* and fails the
# run. Prints the executions and coverage of the run.
set -euo pipefail
fuzzer=$1
seconds=$2
work=$3
seeds=$4
mkdir -p "$work/corpus"
cd "$work"
if ! "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "$seeds" \
    > "$work/fuzz.log" 2>&1; then
  tail -n 80 "$work/fuzz.log"
  echo "fuzzer failed; reproducers:" "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null
  exit 1
fi
grep -E "^#[0-9]+.*(cov|DONE)|stat::" "$work/fuzz.log" | tail -n 8 || true
