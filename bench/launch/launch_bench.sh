#!/bin/sh
# Launch time: the whole host process with --frames 1, exec to exit, against
# the minimal EGL + GLES2 program (quad_reference) drawing one textured quad
# into the same headless frame buffer. Runs them in alternating pairs (host,
# reference, host, reference, ...) after one pair of warm-up, and prints each
# pair, the median of each side and the median, min and max of the pairs'
# ratios: the machine is shared, so only the ratio within a pair counts.
#
#   bench/launch/launch_bench.sh [BUILD_DIR [PAIRS]]
#
# BUILD_DIR (default build-rel) holds a Release build with host/host,
# bench/launch/quad_reference and the generated resources; PAIRS defaults
# to 15. Extra host arguments go in $HOST_ARGS.
set -eu

build="${1:-build-rel}"
pairs="${2:-15}"
host="$build/host/host"
reference="$build/bench/launch/quad_reference"
for f in "$host" "$reference"; do
  [ -x "$f" ] || { echo "launch_bench: $f is missing (build host and quad_reference)" >&2; exit 2; }
done
writable="$(mktemp -d)"
trap 'rm -rf "$writable"' EXIT

# Nanoseconds one run of "$@" takes, its output discarded.
run_ns() {
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null || echo "launch_bench: '$*' exited $?" >&2
  end=$(date +%s%N)
  echo $((end - start))
}

run_host() {
  # shellcheck disable=SC2086
  run_ns "$host" --resources "$build/resources" --writable "$writable" --frames 1 ${HOST_ARGS:-}
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
run_host >/dev/null
run_ns "$reference" >/dev/null
results="$(mktemp)"
i=1
while [ "$i" -le "$pairs" ]; do
  a=$(run_host)
  b=$(run_ns "$reference")
  echo "$a $b" >>"$results"
  awk -v i="$i" -v a="$a" -v b="$b" \
    'BEGIN { printf "pair %2d: host %7.1f ms  reference %7.1f ms  ratio %.2f\n", i, a / 1e6, b / 1e6, a / b }'
  i=$((i + 1))
done
host_ms=$(awk '{ print $1 / 1e6 }' "$results" | median)
ref_ms=$(awk '{ print $2 / 1e6 }' "$results" | median)
ratio=$(awk '{ print $1 / $2 }' "$results" | median)
spread=$(awk '{ print $1 / $2 }' "$results" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }')
rm -f "$results"
printf 'launch: host %.1f ms vs reference %.1f ms (medians of %d pairs); ratio median %.2fx (pairs %s)\n' \
  "$host_ms" "$ref_ms" "$pairs" "$ratio" "$spread"
