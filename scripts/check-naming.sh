#!/usr/bin/env bash
# Holds the tree to one member-naming style and prints every fault as "file:line: why".
# The rule: data members of classes are named `name_` (trailing underscore). Plain public
# fields of simple structs and records (a position, an event's payload) may stay bare
# (`name`). The `m_name` form is refused wherever our code declares a member; the toolkit's
# own public members (`event.m_keyCode`, `mouse.m_x`) are only used, never declared, and
# are not touched by this check.
# Usage: check-naming.sh [TREE]   (default: the tree this script lives in). Exit 1 on faults.
set -euo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$tree"

find . \( -name .git -o -path './build*' \) -prune -o -type f \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) -printf '%P\0' |
  LC_ALL=C sort -z |
  { xargs -0 -r awk '
    FNR == 1 { in_comment = 0 }
    {
        line = $0
        # Drop comments and string literals so that only code is looked at.
        if (in_comment) {
            if (index(line, "*/") == 0) next
            line = substr(line, index(line, "*/") + 2)
            in_comment = 0
        }
        gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
        gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", line)
        sub(/\/\/.*/, "", line)
        if (match(line, /\/\*/)) { line = substr(line, 1, RSTART - 1); in_comment = 1 }

        # A declaration: a type word (or *, &, >) before the name, and after it the end of
        # the declaration, an initialiser, an array bound or a bit width. A name reached
        # through . or -> is a use of a member someone else declared and is left alone.
        done = 0
        while (match(substr(line, done + 1), /m_[A-Za-z0-9_]+[ \t]*([;={:,]|\[)/)) {
            start = done + RSTART
            done = start + RLENGTH - 1
            lead = substr(line, 1, start - 1)
            if (lead ~ /[A-Za-z0-9_]$/) continue
            name = substr(line, start)
            sub(/[^A-Za-z0-9_].*$/, "", name)
            sub(/[ \t]+$/, "", lead)
            if (lead ~ /(\.|->|::)$/ || lead !~ /[A-Za-z0-9_*&>]$/) continue
            if (lead ~ /(^|[^A-Za-z0-9_])(return|delete|throw|case|else|do|co_return|co_yield)$/)
                continue
            printf "%s:%d: %s: data members are named %s_\n", FILENAME, FNR, name, substr(name, 3)
            faults++
        }
    }
    END { exit faults > 0 ? 1 : 0 }
  '; } || { echo "check-naming: members named m_ above (see scripts/check-naming.sh)" >&2; exit 1; }
echo "check-naming: every data member our code declares is named name_"
