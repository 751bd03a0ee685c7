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
