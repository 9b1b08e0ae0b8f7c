#!/usr/bin/env bash
# Every test, as CI runs it (.ci/run calls this script). First it installs
# what the machine lacks: as root with apt-get, GoogleTest, Google Benchmark,
# clang with its sanitizer and fuzzing runtimes, clang-format and Chromium;
# with pip, into a virtual environment in the build folder, the package under
# test and its test dependencies. Then the stages, in order:
#   formatting  every C++ file against .clang-format (tools/check-format.sh);
#   release     the Release build, warnings in the program's code as errors,
#               and its whole suite (the install check uses a prefix in the
#               build folder);
#   python      a wheel made with pip wheel from this folder, installed with
#               pip and the test dependencies into BUILD/venv, and the
#               Python tests run from another folder against the installed
#               package;
#   sanitizer   a Debug build with clang, warnings in the program's code as
#               errors, the address and undefined-behaviour sanitizers and
#               the fuzz targets, and its whole suite (the fuzz corpora are
#               replayed in both builds);
#   fuzzing     each fuzz target for FUZZ_SECONDS seconds (default 10);
#   untouched   nothing appeared under the system's Python or /usr/local.
# The release, python and sanitizer stages run in two lanes, python then
# release in one, sanitizer in the other, each compiling on one core (two
# compilers per core thrash its caches: the builds took a seventh longer),
# so that one lane's configuring, linking, installing and waiting keep no
# core idle; the tests run two at a time, which also fills the core of a
# lane that has ended. Each stage writes its output to BUILD/STAGE.log, printed whole
# when the lanes end, in the order above. Fuzzing runs after them, alone, so
# that its targets have the cores to themselves for their seconds.
# A stage that cannot run fails the script, naming the stage and why. A stage
# is left out only when RVTMATCH_SKIP names it (RVTMATCH_SKIP="sanitizer
# fuzzing"); the last lines list every stage with its count of tests.
#
# RVTMATCH_BUILD_DIR names the Release build folder (default build); the
# sanitizer build goes beside it with -asan-fuzz appended.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${RVTMATCH_BUILD_DIR:-build}
[[ $build = /* ]] || build=$root/$build
asan_build=$build-asan-fuzz
fuzz_seconds=${FUZZ_SECONDS:-10}
skip=" ${RVTMATCH_SKIP:-} "
started=$SECONDS
stages=(formatting release python sanitizer fuzzing untouched)
declare -A outcome
for s in $skip; do
  [[ " ${stages[*]} " == *" $s "* ]] ||
    { echo "test-all: RVTMATCH_SKIP names no stage '$s' (stages: ${stages[*]})" >&2; exit 2; }
done

stage() { echo "== $1 (at $((SECONDS - started)) s)"; }
wanted() { [[ $skip != *" $1 "* ]]; }
fail() {
  echo "test-all: stage '$1' cannot run: $2" >&2
  exit 1
}
failed() {
  echo "test-all: stage '$1' failed: $2" >&2
  exit 1
}

# Debian packages the stages need, by the file each provides.
declare -A debian=(
  [/usr/include/gtest/gtest.h]=libgtest-dev
  [/usr/include/gmock/gmock.h]=libgmock-dev
  [/usr/include/benchmark/benchmark.h]=libbenchmark-dev
  [/usr/bin/clang++]=clang
  [/usr/bin/clang-format]=clang-format
  [/usr/bin/chromium]=chromium
)
# The sanitizer and libFuzzer runtimes of Debian 12's clang 14.
clang_runtime_dir=/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux
debian[$clang_runtime_dir/libclang_rt.asan-x86_64.a]=libclang-rt-14-dev
debian[$clang_runtime_dir/libclang_rt.fuzzer-x86_64.a]=libclang-rt-14-dev

install_debian_packages() {
  local missing=() file log
  for file in "${!debian[@]}"; do
    [[ -e $file || " ${missing[*]} " == *" ${debian[$file]} "* ]] || missing+=("${debian[$file]}")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  [[ $(id -u) -eq 0 ]] && command -v apt-get > /dev/null ||
    fail "packages" "${missing[*]} missing; installing them needs root and apt-get"
  log=$build/apt-get.log
  mkdir -p "$build"
  export DEBIAN_FRONTEND=noninteractive
  { apt-get install -y --no-install-recommends "${missing[@]}" > "$log" 2>&1 ||
    { apt-get update > "$log" 2>&1 &&
      apt-get install -y --no-install-recommends "${missing[@]}" >> "$log" 2>&1; }; } ||
    { tail -20 "$log" >&2; fail "packages" "apt-get could not install ${missing[*]} (log: $log)"; }
  for file in "${!debian[@]}"; do
    [[ -e $file ]] || fail "packages" "${debian[$file]} installed but $file is missing"
  done
  echo "installed ${missing[*]}"
}

# The counts of a ctest run from its log: "N tests, K skipped (names)".
ctest_counts() {
  local total skipped
  total=$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\)/\1/p;
    s/.*100% tests passed out of \([0-9]*\)/\1/p' "$1" | tail -1)
  mapfile -t skipped < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$1")
  if [[ ${#skipped[@]} -gt 0 ]]; then
    echo "${total:-?} tests, ${#skipped[@]} skipped themselves: ${skipped[*]}"
  else
    echo "${total:-?} tests, none skipped"
  fi
}

# Files under the system's Python and /usr/local newer than the marker.
system_changes() {
  local places=(/usr/local)
  local python
  for python in /usr/bin/python3 "$(command -v python3 || true)"; do
    [[ -x $python ]] || continue
    mapfile -t -O "${#places[@]}" places < <("$python" -c \
      "import site, sysconfig; print(*{*site.getsitepackages(), sysconfig.get_paths()['purelib']}, sep='\n')")
  done
  for place in "${places[@]}"; do
    [[ -d $place ]] && find "$place" -newer "$1" \( -type f -o -type l \) -print 2> /dev/null | head -20
  done
  true
}

mkdir -p "$build"
stage "packages"
install_debian_packages
marker=$(mktemp)

if wanted formatting; then
  stage "formatting"
  tools/check-format.sh | tee "$build/format.log"
  outcome[formatting]=$(sed -n 's/^All \([0-9]*\) files.*/\1 files formatted/p' "$build/format.log")
fi

# The lanes: each runs its stages in turn in a process group of its own (so
# that a failure elsewhere can stop all of it), a stage's output in
# $build/STAGE.log and its count line in $build/STAGE.outcome; a lane stops
# at its first failing stage. With both lanes running, each compiles with
# one job (build_jobs); the tests run two at a time.
build_jobs=2
declare -A lane
run_lane() {
  local s
  for s in "$@"; do "${s}_stage" > "$build/$s.log" 2>&1; done  # set -e ends the lane
}
start_lane() {
  [[ $# -gt 1 ]] || return 0
  local name=$1
  shift
  set -m
  run_lane "$@" &
  lane[$name]=$!
  set +m
}
stop_lanes() {
  local pid
  for pid in "${lane[@]}"; do kill -- "-$pid" 2> /dev/null || true; done
}
trap stop_lanes EXIT

release_stage() {
  stage "release: build"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRVTMATCH_TESTS=ON -DRVTMATCH_BENCH=ON \
    -DRVTMATCH_WERROR=ON -DRVTMATCH_PYTHON=OFF || fail release "cmake could not configure $build"
  cmake --build "$build" -j"$build_jobs" || failed release "the build failed"
  stage "release: tests"
  ctest --test-dir "$build" --output-on-failure -j2 | tee "$build/ctest.log" ||
    failed release "tests failed"
  ctest_counts "$build/ctest.log" > "$build/release.outcome"
}

# The package as a user gets it: a wheel built by pip from this folder (the
# same build backend as `pip install .`), installed with pip and its test
# dependencies into an environment of its own.
python_stage() {
  local venv=$build/venv wheel
  stage "python: pip wheel, installed into $venv"
  rm -rf "$venv" "$build/wheel" "$build/pytest"
  python3 -m venv "$venv" || fail python "python3 -m venv failed"
  CMAKE_BUILD_PARALLEL_LEVEL=$build_jobs "$venv/bin/pip" wheel -q --disable-pip-version-check --no-deps \
    --config-settings=build-dir="$build/pip/{wheel_tag}" -w "$build/wheel" "$root" ||
    fail python "pip wheel of the package failed"
  wheel=$(ls "$build"/wheel/rvtmatch-*.whl)
  "$venv/bin/pip" install -q --disable-pip-version-check "$wheel[test]" ||
    fail python "the wheel and its test dependencies do not install"
  mkdir -p "$build/pytest"
  (cd "$build/pytest" && "$venv/bin/rvtmatch" --version &&
    "$venv/bin/python" -c "import rvtmatch; print('installed:', rvtmatch.__file__)") ||
    fail python "the installed program or package does not start"
  stage "python: tests"
  # From a folder outside the source tree, so that the package imported is
  # the installed one.
  (cd "$build/pytest" && RVTMATCH_SOURCE_DIR=$root "$venv/bin/python" -m pytest -rs \
    -p no:cacheprovider "$root/python/tests") | tee "$build/pytest.log" ||
    failed python "tests failed"
  tail -1 "$build/pytest.log" | tr -d '=' | sed 's/^ *//;s/ *$//' > "$build/python.outcome"
}

# The benchmarks are not built here: under the sanitizers they measure
# nothing. The sanitizer build also holds the fuzz targets (the libraries
# instrumented for coverage as well), so that the libraries are built twice,
# not three times. The program's own sources are compiled with -O1 there
# (the whole-run tests then take seconds), the tests unoptimised.
sanitizer_stage() {
  stage "sanitizer: build"
  cmake -S . -B "$asan_build" -DCMAKE_BUILD_TYPE=Debug -DRVTMATCH_SANITIZE=ON -DRVTMATCH_TESTS=ON \
    -DRVTMATCH_BENCH=OFF -DRVTMATCH_LIBRARY_OPTIONS=-O1 -DCMAKE_CXX_COMPILER=clang++ \
    -DRVTMATCH_FUZZ=ON -DRVTMATCH_WERROR=ON || fail sanitizer "cmake could not configure $asan_build"
  cmake --build "$asan_build" -j"$build_jobs" || failed sanitizer "the build failed"
  stage "sanitizer: tests"
  ctest --test-dir "$asan_build" --output-on-failure -j2 | tee "$asan_build/ctest.log" ||
    failed sanitizer "tests failed"
  ctest_counts "$asan_build/ctest.log" > "$build/sanitizer.outcome"
}

laned=()
for s in release python sanitizer; do wanted $s && laned+=("$s"); done
if [[ ${#laned[@]} -gt 0 ]]; then
  first=()
  for s in python release; do wanted $s && first+=("$s"); done
  wanted sanitizer && [[ ${#first[@]} -gt 0 ]] && build_jobs=1
  stage "${laned[*]} in two lanes (each stage's output follows when they end)"
  for s in "${laned[@]}"; do rm -f "$build/$s.log" "$build/$s.outcome"; done
  start_lane first "${first[@]}"
  wanted sanitizer && start_lane second sanitizer
  for l in "${!lane[@]}"; do
    wait "${lane[$l]}" || { unset "lane[$l]"; break; }
    unset "lane[$l]"
  done
  stop_lanes
  for s in "${laned[@]}"; do
    [[ -f $build/$s.log ]] && cat "$build/$s.log"
    [[ -s $build/$s.outcome ]] ||
      failed "$s" "it did not complete (its output above, also in $build/$s.log)"
    outcome[$s]=$(< "$build/$s.outcome")
  done
fi

if wanted fuzzing; then
  [[ $fuzz_seconds -gt 0 ]] || fail fuzzing "FUZZ_SECONDS=$fuzz_seconds (RVTMATCH_SKIP=fuzzing leaves it out)"
  stage "fuzzing, $fuzz_seconds s per target"
  RVTMATCH_FUZZ_BUILD="$asan_build" tools/fuzz.sh "$fuzz_seconds" | tee "$build/fuzz.log"
  outcome[fuzzing]="$(grep -c ', no finding$' "$build/fuzz.log") targets, no finding"
fi

if wanted untouched; then
  stage "untouched"
  changed=$(system_changes "$marker")
  if [[ -n $changed ]]; then
    echo "$changed" >&2
    failed untouched "the tests wrote under the system's Python or /usr/local (above)"
  fi
  outcome[untouched]="nothing written under the system's Python or /usr/local"
fi
rm -f "$marker"

echo "== all passed in $((SECONDS - started)) s"
for s in "${stages[@]}"; do
  printf '  %-11s %s\n' "$s" "${outcome[$s]:-left out (RVTMATCH_SKIP)}"
done
