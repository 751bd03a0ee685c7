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
#   current build (10^4 to 10^7 triangles, 10^3 to 10^5 frames, 10 to 10,000 animated frames).
#   With a baseline, the frame tree, animation and mesh memory figures end with a table of
#   medians over separate processes and their ratios current / baseline.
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

# The frame tree, the animation and the big mesh's memory against the baseline: $runs
# processes of each build taken in turn (so that the machine's load weighs on both alike),
# the medians of each build, and the ratios current / baseline. Peak memory is the process's
# maximum resident size as /usr/bin/time reports it.
if [[ -n "$baseline" && -x /usr/bin/time ]]; then
  echo "== frames, animation and mesh memory against the baseline (medians of $runs processes)"
  figures=$(mktemp -d)
  for ((run = 0; run < runs; ++run)); do
    for side in baseline current; do
      folder=$build
      [[ $side == baseline ]] && folder=$baseline
      /usr/bin/time -f "%M" -o "$figures/$side.frames.rss.$run" \
        "$folder/bench/bench_frames_vs_export" 1 10000 > "$figures/$side.frames.$run"
      /usr/bin/time -f "%M" -o "$figures/$side.animation.rss.$run" \
        "$folder/bench/bench_animation" --benchmark_format=json \
        --benchmark_filter='^BM_Animation[A-Za-z]+(/1000)?/iterations' \
        > "$figures/$side.animation.$run" 2> /dev/null
      for threads in 1 8; do
        "$folder/bench/bench_big_mesh_phases" 709 1 "$threads" \
          > "$figures/$side.mesh$threads.$run"
      done
    done
  done
  python3 - "$figures" "$runs" <<'SUMMARY'
import json, re, statistics, sys
folder, runs = sys.argv[1], int(sys.argv[2])

def read(side, name, run):
    with open(f"{folder}/{side}.{name}.{run}") as f:
        return f.read()

def median(side, name, parse):
    return statistics.median(parse(read(side, name, run)) for run in range(runs))

def frames(pattern):
    return lambda text: float(re.search(pattern, text).group(1))

def animation(benchmark):
    def parse(text):
        for entry in json.loads(text)["benchmarks"]:
            if entry["name"].startswith(benchmark):
                return float(entry["real_time"])  # ms
        raise ValueError(f"{benchmark} missing")
    return parse

def rss_mb(text):
    return int(text.split()[-1]) * 1024 / 1e6

rows = [
    ("10,000 frames: calls, ms", "frames", frames(r"frame calls\s+([0-9.]+) ms")),
    ("10,000 frames: export, ms", "frames", frames(r"export\s+([0-9.]+) ms")),
    ("10,000 frames: disposal, ms", "frames", frames(r"disposal\s+([0-9.]+) ms")),
    ("10,000 frames: (calls + disposal) / export", "frames",
     frames(r"ratio \(calls \+ disposal\) / export: ([0-9.]+)")),
    ("10,000 frames: peak memory, MB", "frames.rss", rss_mb),
    ("animation 1,000 x 1,000: calls, ms", "animation", animation("BM_AnimationCalls/1000/")),
    ("animation 1,000 x 1,000: export on one thread, ms", "animation",
     animation("BM_AnimationExport/1000/")),
    ("animation 1,000 x 1,000: peak memory, MB", "animation.rss", rss_mb),
    ("big mesh, 1 thread: peak / host arrays as doubles", "mesh1",
     frames(r"peak during export\s+[0-9.]+ MB\s+\(([0-9.]+)x")),
    ("big mesh, 8 threads: peak / host arrays as doubles", "mesh8",
     frames(r"peak during export\s+[0-9.]+ MB\s+\(([0-9.]+)x")),
]
print(f"  {'figure':52} {'baseline':>10} {'current':>10} {'ratio':>7}")
for title, name, parse in rows:
    before = median("baseline", name, parse)
    now = median("current", name, parse)
    print(f"  {title:52} {before:10.3f} {now:10.3f} {now / before:7.3f}")
SUMMARY
  rm -rf "$figures"
fi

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
      # The two functions by their full names: a pattern matching the lambdas inside them too
      # would toggle the collection off again.
      valgrind --tool=callgrind "--toggle-collect=(anonymous namespace)::WriteThroughStream(*" \
        "--toggle-collect=(anonymous namespace)::CompressAndWrite(*" \
        --callgrind-out-file="$counts/$encoder.$side" \
        "$build/bench/bench_arrays_vs_zlib" "binary-$side" 1 "$encoder" 2> "$counts/$encoder.$side.log"
      collected[$side]=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$counts/$encoder.$side.log")
    done
    awk -v e="$encoder" -v s="${collected[stream]}" -v r="${collected[reference]}" \
      'BEGIN { printf "  %-10s field stream %14.0f  limit %14.0f  ratio %.3f\n", e, s, r, s / r }'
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
