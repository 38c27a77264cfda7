#!/usr/bin/env bash
# Runs every benchmark program that the build made (bench/ folder).
set -euo pipefail
build=$1
shopt -s nullglob
for b in "$build"/bench/*; do
  [[ -x "$b" && -f "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b"
done
