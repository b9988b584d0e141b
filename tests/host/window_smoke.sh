#!/usr/bin/env bash
# Smoke test of `host --window`: under a virtual display, a window with a
# GLES2 context opens, a few frames run and are shown, a screenshot of the
# last one is written, and the run exits 0. Exits 77 (skipped) without xvfb-run.
set -euo pipefail
host="$1"
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
# Under the sanitizer build, leak checking is off for this one run: SDL's
# video backend (libdbus, Mesa's X11 driver) leaves allocations at exit whose
# stacks point into unloaded modules, so no suppression can name them. Memory
# errors are still checked, and every other test checks our code for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
dir="$(mktemp -d /tmp/kite-window-XXXXXX)"
trap 'rm -rf "$dir"' EXIT
out="$(SDL_VIDEO_X11_FORCE_EGL=1 SDL_AUDIODRIVER=dummy xvfb-run -a \
  "$host" --window --frames 20 --writable "$dir/w" --resources "$dir" \
  --screenshots "$dir/shots" --screenshot-at f20 2>&1)"
echo "$out"
grep -q "drawing in a window" <<<"$out"
grep -q "ran 20 frames" <<<"$out"
test -s "$dir/shots/frame-00020.png"
