#!/bin/sh
# Regenerates the twelve built-in seed files from the record collection.
#   make_seeds.sh OUTDIR [SEEDCONV] [RECORDS]
# OUTDIR is created if needed and must not already hold the .DAT files (the
# converter never overwrites). SEEDCONV defaults to the seedconv on PATH,
# RECORDS to the record collection committed with the tests (tests/data/records).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make_seeds.sh OUTDIR [SEEDCONV] [RECORDS]}
seedconv=${2:-seedconv}
records=${3:-$here/../../tests/data/records}
mkdir -p "$out"
for cell in M4-NF M4-FF M5-NF M5-FF M6-NF M6-FF M675-NF M675-FF M725-NF M725-FF M75-NF M75-FF; do
  "$seedconv" "$records/$cell.txt" "$out"
done
