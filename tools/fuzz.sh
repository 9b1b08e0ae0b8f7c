#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang++ with libFuzzer and the address
# and undefined-behaviour sanitizers) and runs each one for SECONDS seconds
# (default 60) from its committed corpus, two targets at a time.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]      targets: those of fuzz/CMakeLists.txt
#                                            (fuzz_targets), all by default
#
# A target fails on a crash, a sanitizer report, a finding of its own (a
# property of the program that does not hold), an input that runs longer
# than 5 s, or memory beyond 512 MB. The script then prints the report, keeps
# the input under BUILD/fuzz-work/TARGET/artifacts/ and exits 1. To replay an
# input: BUILD/fuzz/TARGET_fuzz FILE. Inputs that found a fault belong in
# fuzz/regressions/TARGET/ (ctest replays them in every build).
#
# RVTMATCH_FUZZ_BUILD names the build folder (default build-fuzz). A folder
# already configured with RVTMATCH_FUZZ=ON (tools/test-all.sh builds its
# sanitizer suite that way) is used as it is configured.
# RVTMATCH_FUZZ_RUNS=N runs each target for N inputs instead of SECONDS
# (the count that a hardening pass asks for, e.g. 1000000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[[ $# -gt 0 ]] && shift
targets=("$@")
# By default every target that fuzz/CMakeLists.txt declares.
[[ ${#targets[@]} -eq 0 ]] &&
  read -r -a targets < <(sed -n 's/^set(fuzz_targets \(.*\))$/\1/p' "$root/fuzz/CMakeLists.txt")
build=${RVTMATCH_FUZZ_BUILD:-$root/build-fuzz}
[[ $build = /* ]] || build=$root/$build

if ! command -v clang++ > /dev/null; then
  echo "fuzz.sh: clang++ not found; the fuzz targets need clang++ with libFuzzer" >&2
  exit 2
fi
mkdir -p "$build"
if ! grep -q '^RVTMATCH_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2> /dev/null; then
  cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRVTMATCH_FUZZ=ON -DRVTMATCH_TESTS=OFF -DRVTMATCH_BENCH=OFF \
    > "$build/fuzz-configure.log" 2>&1 ||
    { cat "$build/fuzz-configure.log" >&2; exit 1; }
fi
cmake --build "$build" -j2 --target "${targets[@]/%/_fuzz}" > "$build/fuzz-build.log" 2>&1 ||
  { tail -40 "$build/fuzz-build.log" >&2; exit 1; }

limit=(-max_total_time="$seconds")
[[ -n ${RVTMATCH_FUZZ_RUNS:-} ]] && limit=(-runs="$RVTMATCH_FUZZ_RUNS")

# Runs one target; its outcome goes to WORK/outcome, its report to WORK/log.
fuzz_one() {
  local t=$1 work=$build/fuzz-work/$1 started=$SECONDS runs
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work/outcome"
  # Absolute paths throughout: the targets change their working folder.
  # Standard output and error of the program are closed (-close_fd_mask=3);
  # libFuzzer and the sanitizers still report.
  if "$build/fuzz/${t}_fuzz" "${limit[@]}" -timeout=5 -rss_limit_mb=512 \
      -malloc_limit_mb=512 -close_fd_mask=3 -print_final_stats=1 -dict="$root/fuzz/rvtmatch.dict" \
      -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/fuzz/corpus/$t" \
      > "$work/log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    echo "fuzz $t: ${runs:-?} inputs in $((SECONDS - started)) s, no finding" > "$work/outcome"
  else
    echo "FAILED" > "$work/outcome"
  fi
}

# RVTMATCH_FUZZ_JOBS targets run at once (default 2, one per core).
max_jobs=${RVTMATCH_FUZZ_JOBS:-2}
for t in "${targets[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $max_jobs ]]; do wait -n || true; done
  fuzz_one "$t" &
done
wait

failed=()
for t in "${targets[@]}"; do
  work=$build/fuzz-work/$t
  if [[ $(cat "$work/outcome" 2> /dev/null) == fuzz* ]]; then
    cat "$work/outcome"
  else
    echo "fuzz $t: FAILED; the report follows, the input is in $work/artifacts/" >&2
    grep -v -E '^#[0-9]+ +(NEW|REDUCE|pulse|INITED|RELOAD)' "$work/log" | tail -60 >&2
    failed+=("$t")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: findings in: ${failed[*]}" >&2
  exit 1
fi
