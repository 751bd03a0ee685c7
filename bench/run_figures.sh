#!/usr/bin/env bash
# The export speed and memory figures in one run, for the current build and, when a second
# build folder is given, for a baseline build measured alternately in the same run (so the
# machine's load weighs on both alike). Each benchmark already sets its own work against the
# reference work it cannot avoid (zlib, std::to_chars, the export itself); this script only
# runs them in order and keeps their output in one log.
#
# Usage: bench/run_figures.sh BUILD [BASELINE_BUILD] [--scaling]
#   BUILD and BASELINE_BUILD are CMake build folders with the benchmarks built
#   (cmake --build BUILD --target bench_big_mesh bench_big_mesh_phases bench_arrays_vs_zlib
#    bench_frames_vs_export bench_animation). --scaling adds the growth tables of the
#   current build (10^4 to 10^7 triangles, 10^4 to 10^5 frames, 10 to 10,000 animated frames).
#
# Files go to tmpfs (/dev/shm) unless VKFBX_BENCH_DIR says otherwise; the figures that show
# what the durable write (temporary file, fsync, rename) costs are run a second time in
# VKFBX_BENCH_DISK_DIR (default /var/tmp, on disk). With valgrind installed the user-space
# instructions of the export call alone are counted with callgrind, and with strace the
# write system calls of the animation export.
set -euo pipefail

build=${1:?usage: run_figures.sh BUILD [BASELINE_BUILD] [--scaling]}
shift
baseline=""
scaling=0
for argument in "$@"; do
  case "$argument" in
    --scaling) scaling=1 ;;
    *) baseline=$argument ;;
  esac
done

runs=5

# Runs one benchmark command line for each build in turn, labelled.
side_by_side() {
  local title=$1
  shift
  echo "== $title"
  for folder in ${baseline:+"$baseline"} "$build"; do
    local label="current"
    [[ "$folder" == "$baseline" ]] && label="baseline"
    echo "-- $label ($folder)"
    "$folder/bench/$1" "${@:2}"
  done
}

side_by_side "binary 7.4, one thread, against deflate + write" bench_arrays_vs_zlib binary "$runs"
side_by_side "ASCII 7.4 against std::to_chars + write" bench_arrays_vs_zlib ascii "$runs"
side_by_side "big mesh: calls, export, memory" bench_big_mesh
side_by_side "big mesh by phase and thread count" bench_big_mesh_phases 709 "$runs" 1 2 4 8 0
echo "== big mesh as ASCII 7.4: memory (current build)"
"$build/bench/bench_big_mesh_phases" ascii 709 "$runs" 1
if [[ -x "$build/bench/bench_compressors" ]]; then
  echo "== compressors (current build)"
  "$build/bench/bench_compressors"
fi
side_by_side "10,000 frames: calls + disposal against export" bench_frames_vs_export "$runs" 10000
# Older builds name the one size without its argument; the pattern picks 1,000 frames in both.
side_by_side "animation: 1,000 bones x 1,000 frames" bench_animation \
  --benchmark_filter='^BM_Animation[A-Za-z]+(/1000)?/iterations'

disk=${VKFBX_BENCH_DISK_DIR:-/var/tmp}
encoders=(zlib libdeflate isal)

# The encoders are the current build's (older builds know zlib and libdeflate only and take
# no encoder argument).
echo "== each encoder on one thread against its own limit (current build, tmpfs)"
for encoder in "${encoders[@]}"; do
  "$build/bench/bench_arrays_vs_zlib" binary "$runs" "$encoder"
done
echo "== each encoder by thread count against the zlib limit (current build, tmpfs)"
for encoder in "${encoders[@]}"; do
  "$build/bench/bench_arrays_vs_zlib" threads "$runs" "$encoder"
done
echo "== each encoder by thread count on disk ($disk; fsync and rename included)"
for encoder in "${encoders[@]}"; do
  VKFBX_BENCH_DIR=$disk "$build/bench/bench_arrays_vs_zlib" threads "$runs" "$encoder"
done
VKFBX_BENCH_DIR=$disk side_by_side "big mesh by phase and thread count, on disk ($disk)" \
  bench_big_mesh_phases 709 "$runs" 1 8
echo "== big mesh as ASCII 7.4 by thread count (current build, tmpfs, then disk)"
"$build/bench/bench_big_mesh_phases" ascii 709 "$runs" 1 8 0
VKFBX_BENCH_DIR=$disk "$build/bench/bench_big_mesh_phases" ascii 709 "$runs" 1 8

if command -v valgrind > /dev/null; then
  echo "== user-space instructions of the export call alone (callgrind, current build)"
  counts=$(mktemp -d)
  for encoder in "${encoders[@]}"; do
    declare -A collected=()
    for side in stream reference; do
      valgrind --tool=callgrind --toggle-collect='*WriteThroughStream*' \
        --toggle-collect='*CompressAndWrite*' --callgrind-out-file="$counts/$encoder.$side" \
        "$build/bench/bench_arrays_vs_zlib" "binary-$side" 1 "$encoder" 2> "$counts/$encoder.$side.log"
      collected[$side]=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$counts/$encoder.$side.log")
    done
    awk -v e="$encoder" -v s="${collected[stream]}" -v r="${collected[reference]}" \
      'BEGIN { printf "  %-10s field stream %14d  limit %14d  ratio %.3f\n", e, s, r, s / r }'
    unset collected
  done
  rm -rf "$counts"
fi

if command -v strace > /dev/null; then
  echo "== write system calls of one animation export, 1,000 bones x 1,000 frames (strace -c)"
  for folder in ${baseline:+"$baseline"} "$build"; do
    trace=$(mktemp)
    strace -f -c -e trace=write,pwrite64,writev,pwritev -o "$trace" \
      "$folder/bench/bench_animation" --benchmark_filter='^BM_AnimationExport(/1000)?/iterations' \
      > /dev/null
    # The benchmark exports three times.
    awk -v f="$folder" '$NF ~ /^(write|pwrite64|writev|pwritev)$/ { calls += $4 }
      END { printf "  %-40s %8.0f write calls per export\n", f, calls / 3 }' "$trace"
    rm -f "$trace"
  done
fi

if [[ $scaling == 1 ]]; then
  echo "== scaling in triangles (current build)"
  for side in 72 225 708 2237; do
    "$build/bench/bench_big_mesh_phases" "$side" 1 1
  done
  echo "== scaling in frames (current build)"
  for frames in 1000 10000 100000; do
    "$build/bench/bench_frames_vs_export" 1 "$frames"
  done
  echo "== scaling in keys (current build; one size per process for its peak memory)"
  for frames in 10 100 1000 10000; do
    "$build/bench/bench_animation" --benchmark_filter="/$frames/"
  done
fi
