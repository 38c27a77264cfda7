#!/usr/bin/env bash
# Starts the program from the program folder of a build.
set -euo pipefail
build=$1
shift || true
exe="$build/bin/trailmark"
if [[ ! -x "$exe" ]]; then
  echo "run: $exe is not built yet" >&2
  exit 1
fi
# A sanitizer build gets the settings of the sanitizer test runs: reports about the
# system's own libraries are left out, and one about our code still stops the program.
if readelf -d "$exe" 2>/dev/null | grep -q 'libasan\|libubsan'; then
  here=$(cd "$(dirname "$0")" && pwd)
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lsan-gui-libraries.supp}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$here/ubsan-system-libraries.supp}
fi
exec "$exe" "$@"
