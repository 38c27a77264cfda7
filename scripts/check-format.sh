#!/usr/bin/env bash
# The C++ sources keep the house format (.clang-format); a file that differs is named with
# its lines, and the run fails. `git ls-files '*.cpp' '*.h' | xargs clang-format -i` mends.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "check-format: every source keeps the house format"
