#!/usr/bin/env bash
# Every test, as CI runs it (.ci/run calls this script):
#   0. the formatting of every C++ file against .clang-format
#      (tools/check-format.sh; skipped with a note where clang-format is missing);
#   1. the Release build and the whole suite;
#   2. a Debug build with the address and undefined-behaviour sanitizers and
#      the whole suite again (the fuzz corpora are replayed in both);
#   3. each fuzz target for FUZZ_SECONDS seconds (default 10; 0 skips them),
#      from the sanitizer build (longer rounds: tools/fuzz.sh).
#   4. the Python module, built for /usr/bin/python3 as part of the Release
#      build (its pytest tests are one test of that suite).
# Chromium, with which a test renders the plot page, is installed first when
# /usr/bin/chromium is missing and apt-get can install it; otherwise that
# test skips. Likewise python3-numpy, python3-pytest, python3-pybind11 and
# python3-dev for the module; without them its stage is skipped with a note.
#
# RVTMATCH_BUILD_DIR names the Release build folder (default build); the
# sanitizer build goes beside it, with -asan-fuzz (clang++) or -asan appended.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${RVTMATCH_BUILD_DIR:-build}
fuzz_seconds=${FUZZ_SECONDS:-10}
started=$SECONDS

stage() { echo "== $1 (at $((SECONDS - started)) s)"; }

ensure_chromium() {
  [[ -x /usr/bin/chromium ]] && return 0
  local log
  log=$(mktemp)
  if [[ $(id -u) -eq 0 ]] && command -v apt-get > /dev/null &&
    { apt-get install -y --no-install-recommends chromium > "$log" 2>&1 ||
      { apt-get update > "$log" 2>&1 &&
        apt-get install -y --no-install-recommends chromium > "$log" 2>&1; }; }; then
    echo "installed chromium for the plot rendering test"
  else
    echo "note: /usr/bin/chromium is missing and could not be installed (needs root and apt-get);" \
      "the plot rendering test will skip"
  fi
  rm -f "$log"
}

python_ready() {
  /usr/bin/python3 -c "import numpy, pytest, pybind11" 2> /dev/null &&
    [[ -e /usr/lib/cmake/pybind11/pybind11Config.cmake ]] &&
    /usr/bin/python3 -c "import sysconfig, os, sys
sys.exit(not os.path.exists(os.path.join(sysconfig.get_paths()['include'], 'Python.h')))"
}

ensure_python() {
  python_ready && return 0
  local log packages=(python3-numpy python3-pytest python3-pybind11 pybind11-dev python3-dev)
  log=$(mktemp)
  if [[ $(id -u) -eq 0 ]] && command -v apt-get > /dev/null &&
    { apt-get install -y --no-install-recommends "${packages[@]}" > "$log" 2>&1 ||
      { apt-get update > "$log" 2>&1 &&
        apt-get install -y --no-install-recommends "${packages[@]}" > "$log" 2>&1; }; }; then
    echo "installed ${packages[*]} for the Python module"
  else
    echo "note: numpy, pytest or pybind11 for /usr/bin/python3 are missing and could not be" \
      "installed (needs root and apt-get); the Python module will not be tested"
  fi
  rm -f "$log"
}

stage "formatting"
if command -v clang-format > /dev/null; then
  tools/check-format.sh
else
  echo "note: clang-format is missing; the formatting was not checked"
fi
stage "chromium"
DEBIAN_FRONTEND=noninteractive ensure_chromium
stage "Python packages"
DEBIAN_FRONTEND=noninteractive ensure_python

stage "Release build"
python_option=-DRVTMATCH_PYTHON=OFF
if python_ready; then
  python_option=-DRVTMATCH_PYTHON=ON
else
  echo "note: the Python module is not built or tested (numpy, pytest or pybind11 missing)"
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "$python_option"
cmake --build "$build" -j2
stage "Release tests"
ctest --test-dir "$build" --output-on-failure -j2

# The benchmarks are not built here: under the sanitizers they measure
# nothing, and the Release build has compiled them already. With clang++ the
# sanitizer build also holds the fuzz targets (the libraries instrumented
# for coverage as well), so that the libraries are built twice, not three
# times; without it, the sanitizer build uses the default compiler and the
# fuzzing is skipped. The program's own sources are compiled with -O1 there
# (the whole-run tests then take seconds), the tests unoptimised.
asan_build=$build-asan
asan_options=(-DCMAKE_BUILD_TYPE=Debug -DRVTMATCH_SANITIZE=ON -DRVTMATCH_BENCH=OFF
  -DRVTMATCH_LIBRARY_OPTIONS=-O1)
fuzzing=false
if [[ $fuzz_seconds -gt 0 ]] && command -v clang++ > /dev/null; then
  fuzzing=true
  asan_build=$build-asan-fuzz
  asan_options+=(-DCMAKE_CXX_COMPILER=clang++ -DRVTMATCH_FUZZ=ON)
fi
stage "sanitizer build"
cmake -S . -B "$asan_build" "${asan_options[@]}"
cmake --build "$asan_build" -j2
stage "sanitizer tests"
ctest --test-dir "$asan_build" --output-on-failure -j2

if $fuzzing; then
  stage "fuzzing, $fuzz_seconds s per target"
  RVTMATCH_FUZZ_BUILD="$asan_build" tools/fuzz.sh "$fuzz_seconds"
elif [[ $fuzz_seconds -gt 0 ]]; then
  echo "note: clang++ is missing; the fuzz targets were not run"
fi
stage "all passed"
