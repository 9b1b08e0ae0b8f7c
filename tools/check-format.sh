#!/usr/bin/env bash
# Checks the tree against .clang-format: every C++ source, header and
# included fragment that git tracks (or the files named) must be exactly as
# clang-format would write it. Lists each file that is not and exits 1; exit
# status 0 when all are formatted. Nothing is changed: to format a file, run
# `clang-format -i FILE`.
#
#   tools/check-format.sh [FILE...]
#
# CLANG_FORMAT names the program (default clang-format).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" > /dev/null ||
  { echo "check-format: $clang_format not found" >&2; exit 2; }

if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cc' '*.h' '*.inc')
fi

# Fifty files to a call, two calls at a time (one per core); clang-format
# names each file that differs in a message of its own.
report=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 50 -P 2 "$clang_format" --dry-run -Werror --style=file 2>&1) && status=0 || status=$?
named='s/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p'
mapfile -t unformatted < <(sed -n "$named" <<< "$report" | sort -u)
if [[ $status -ne 0 && ${#unformatted[@]} -eq 0 ]]; then
  echo "check-format: $clang_format failed:" >&2
  echo "$report" >&2
  exit 2
fi

if [[ ${#unformatted[@]} -gt 0 ]]; then
  echo "Not formatted as .clang-format says (${#unformatted[@]} of ${#files[@]} files):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "All ${#files[@]} files are formatted as .clang-format says."
