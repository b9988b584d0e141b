#!/bin/sh
# Peak resident memory: the host playing a demo level against the minimal
# EGL + GLES2 program (quad_reference), each measured by /usr/bin/time -v
# (maximum resident set size), in alternating pairs. Prints each pair, the
# medians and the median of the pairs' ratios.
#
#   bench/launch/memory_bench.sh [BUILD_DIR [PAIRS]]
#
# BUILD_DIR (default build-rel) holds a Release build with host/host,
# bench/launch/quad_reference and the generated resources; PAIRS defaults
# to 5. The host plays $HOST_ARGS (default: level 5, the busiest demo level,
# for 600 frames).
set -eu

build="${1:-build-rel}"
pairs="${2:-5}"
host_args="${HOST_ARGS:---level 5 --frames 600}"
host="$build/host/host"
reference="$build/bench/launch/quad_reference"
for f in "$host" "$reference"; do
  [ -x "$f" ] || { echo "memory_bench: $f is missing (build host and quad_reference)" >&2; exit 2; }
done
writable="$(mktemp -d)"
report="$(mktemp)"
results="$(mktemp)"
trap 'rm -rf "$writable" "$report" "$results"' EXIT

# Peak resident KiB of one run of "$@".
peak_kib() {
  /usr/bin/time -v -o "$report" "$@" >/dev/null 2>&1 </dev/null ||
    echo "memory_bench: '$*' exited with an error" >&2
  sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$report"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
i=1
while [ "$i" -le "$pairs" ]; do
  rm -rf "$writable" && mkdir -p "$writable"
  # shellcheck disable=SC2086
  a=$(peak_kib "$host" --resources "$build/resources" --writable "$writable" $host_args)
  b=$(peak_kib "$reference")
  echo "$a $b" >>"$results"
  awk -v i="$i" -v a="$a" -v b="$b" \
    'BEGIN { printf "pair %2d: host %6.1f MiB  reference %6.1f MiB  ratio %.2f\n", i, a / 1024, b / 1024, a / b }'
  i=$((i + 1))
done
host_mib=$(awk '{ print $1 / 1024 }' "$results" | median)
ref_mib=$(awk '{ print $2 / 1024 }' "$results" | median)
ratio=$(awk '{ print $1 / $2 }' "$results" | median)
printf 'peak memory: host %.1f MiB vs reference %.1f MiB (medians of %d pairs); ratio median %.2fx\n' \
  "$host_mib" "$ref_mib" "$pairs" "$ratio"
