#!/usr/bin/env bash
# Rewrites the golden runs: every file the program writes for each run under
# tests/data/golden-runs, which the test GoldenRun compares byte for byte.
#
#   tools/update-golden.sh [RUN...]      all runs, or only the named ones
#
# Using this is a deliberate act. The golden files pin the program's own
# digits; a change that is not meant to change a digit (speed, layout of the
# code, refactoring) must pass GoldenRun untouched, and this script is not the
# way to make a failing GoldenRun pass. Run it only when the output is meant to
# change, review the diff line by line (`git diff --stat tests/data/golden-runs`
# first), and commit the new files in a commit of their own whose message says
# which output changed and why its digits changed.
#
# Each run is made as the test makes it: a fresh folder holding the run's
# inputs (the regular files of its folder but `options`) and the tests' copy of
# the built-in seed catalogue (tests/data/seeds/*.DAT, so that the report names
# the seed file without a folder), then `rvtmatch OPTIONS deck.dat report.txt
# freq.dat`, OPTIONS being the words of the folder's `options` file (none
# without one). The run's expected/ folder is replaced by the files written,
# `.status` (the exit status), `.stdout` and `.stderr` (the console). A new run
# is a new folder there holding deck.dat and freq.dat (a seed file where the
# deck names one, and `options` for a run with options); the test finds it by
# itself. Without names every run is made again, with options or without, in
# one command.
#
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
golden="$root/tests/data/golden-runs"
bin=${RVTMATCH_BINARY:-$root/build/src/rvtmatch}
[[ -x $bin ]] || { echo "update-golden: no program at $bin (build it first)" >&2; exit 1; }

runs=("$@")
if [[ ${#runs[@]} -eq 0 ]]; then
  for dir in "$golden"/*/; do runs+=("$(basename "$dir")"); done
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for run in "${runs[@]}"; do
  src="$golden/$run"
  [[ -f $src/deck.dat && -f $src/freq.dat ]] ||
    { echo "update-golden: $src has no deck" >&2; exit 1; }
  options=()
  if [[ -f $src/options ]]; then
    read -r -d '' -a options < "$src/options" || true
  fi
  work="$scratch/$run"
  mkdir -p "$work"
  find "$src" -maxdepth 1 -type f ! -name options -exec cp {} "$work/" \;
  cp "$root"/tests/data/seeds/*.DAT "$work/"
  inputs=$(cd "$work" && ls -A)
  status=0
  (cd "$work" && "$bin" "${options[@]}" deck.dat report.txt freq.dat \
    > "$scratch/$run.out" 2> "$scratch/$run.err" < /dev/null) || status=$?
  rm -rf "$src/expected"
  mkdir "$src/expected"
  for name in $(cd "$work" && ls -A); do
    grep -qxF "$name" <<< "$inputs" || cp "$work/$name" "$src/expected/"
  done
  echo "$status" > "$src/expected/.status"
  cp "$scratch/$run.out" "$src/expected/.stdout"
  cp "$scratch/$run.err" "$src/expected/.stderr"
  echo "$run: ${options[*]:-no options}, exit status $status," \
    "$(($(ls -A "$src/expected" | wc -l) - 3)) files"
  [[ $status -eq 0 ]] || sed 's/^/  /' "$scratch/$run.err"
done
echo "Review with: git diff --stat -- tests/data/golden-runs"
