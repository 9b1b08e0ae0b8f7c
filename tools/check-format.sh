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

unformatted=()
for f in "${files[@]}"; do
  "$clang_format" --dry-run -Werror --style=file "$f" > /dev/null 2>&1 || unformatted+=("$f")
done

if [[ ${#unformatted[@]} -gt 0 ]]; then
  echo "Not formatted as .clang-format says (${#unformatted[@]} of ${#files[@]} files):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "All ${#files[@]} files are formatted as .clang-format says."
