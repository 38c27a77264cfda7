#!/bin/sh
# Runs one browser test program: on the display there is, or on a private Xvfb server.
# The time limit keeps a stuck browser from holding the test run.
if [ -n "${DISPLAY:-}" ]; then
  exec timeout 150 "$@"
fi
exec timeout 150 xvfb-run -a -s "-screen 0 1280x800x24" "$@"
