#!/usr/bin/env bash
# Runs the bundled example scenario in a fresh folder under out/, so that it
# can be run any number of times without meeting its own earlier files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/src/rvtmatch"
dir="$root/out/example-$(date +%Y%m%d-%H%M%S)-$$"
mkdir -p "$dir"
cp "$root/examples/deck.dat" "$root/examples/freq.dat" "$dir/"
cd "$dir"
"$bin" deck.dat report.txt freq.dat
echo "Example run written to $dir:"
ls "$dir"
