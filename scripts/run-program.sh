#!/usr/bin/env bash
# Starts the program from the program folder of a build.
set -euo pipefail
build=$1
exe="$build/bin/trailmark"
if [[ ! -x "$exe" ]]; then
  echo "run: $exe is not built yet" >&2
  exit 1
fi
exec "$exe"
