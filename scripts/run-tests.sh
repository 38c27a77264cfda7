#!/usr/bin/env bash
# Runs every CTest test of one build folder. Window tests need a display: when none
# is there, the whole run goes under Xvfb.
set -euo pipefail
build=$1
jobs=${2:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
# The window libraries keep allocations for the life of the process; our own leaks
# are still reported.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lsan-gui-libraries.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$here/ubsan-system-libraries.supp}
cmd=(ctest --test-dir "$build" --output-on-failure -j "$jobs" --no-tests=error)
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "${cmd[@]}"
fi
exec "${cmd[@]}"
