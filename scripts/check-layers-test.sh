#!/usr/bin/env bash
# Self-test of check-layers.sh: a small tree in a temporary folder, one file per case, and
# the exact fault lines the checker must print for it (none for the files that are fine).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# path | content (\n for new lines) | expected fault line, or empty when the file is fine
cases=(
'media/Up.cpp|#include "media/Up.h"\n#include "model/Thing.h"|media/Up.cpp:2: media/ may not include model/Thing.h (model/ is not below media/)'
'shell/Across.cpp|#include "ui/Dialog.h"|shell/Across.cpp:1: shell/ may not include ui/Dialog.h (ui/ is not below shell/)'
'cartela/Beside.cpp|#include "wirelane/IConnector.h"|cartela/Beside.cpp:1: cartela/ may not include wirelane/IConnector.h (wirelane/ is not below cartela/)'
'ui/tests/UpTest.cpp|#include "app/DlgMurexMain.h"|ui/tests/UpTest.cpp:1: ui/ may not include app/DlgMurexMain.h (app/ is not below ui/)'
'app/tests/RelativeTest.cpp|#include "../../media/tests/support/Data.cpp"|'
'app/Down.cpp|#include "ui/Dialog.h"\n#include "shell/XfStrings.h"\n#include "model/Thing.h"|'
'model/Header.cpp|#include <sys/stat.h>|model/Header.cpp:1: operating-system header outside the foundation: #include <sys/stat.h>'
'ui/Call.cpp|int Size()\n{\n    return ::statvfs(path, &info);\n}|ui/Call.cpp:3: operating-system call outside the foundation: ::statvfs('
'app/Paths.cpp|auto p = std::filesystem::path(name);|app/Paths.cpp:1: std::filesystem outside the foundation (use foundation/XpFileSys.h)'
'shell/Time.cpp|localtime_r(&now, &parts);|shell/Time.cpp:1: operating-system call outside the foundation: localtime_r('
'ui/NotCalls.cpp|file.open(name);\nfile->close();\nXpFileSys::Stat(native, &info);\n// stat(path) in a comment\nauto text = "open(";\n/* rmdir(\n   fsync( */|'
'foundation/XpFileSys.cpp|#include <sys/stat.h>\nreturn ::stat(path, info);|'
'ui/tests/FixtureTest.cpp|#include <unistd.h>\nunlink(path);|'
)

expected=$(mktemp)
for entry in "${cases[@]}"; do
    IFS='|' read -r path content fault <<< "$entry"
    mkdir -p "$tree/$(dirname "$path")"
    printf '%b\n' "$content" > "$tree/$path"
    [[ -n "$fault" ]] && echo "$fault" >> "$expected"
done
LC_ALL=C sort -o "$expected" "$expected"

status=0
actual=$(bash "$here/check-layers.sh" "$tree" 2>/dev/null | LC_ALL=C sort) || status=$?
if [[ $status -ne 1 ]]; then
    echo "check-layers-test: the checker exited with $status on a tree with faults" >&2
    exit 1
fi
if ! diff -u "$expected" <(echo "$actual"); then
    echo "check-layers-test: the checker's faults differ from the expected ones (above)" >&2
    rm -f "$expected"
    exit 1
fi
rm -f "$expected"

# A tree without faults passes.
clean=$(mktemp -d)
trap 'rm -rf "$tree" "$clean"' EXIT
mkdir -p "$clean/model"
echo '#include "media/XpPixmap.h"' > "$clean/model/Fine.cpp"
bash "$here/check-layers.sh" "$clean"
echo "check-layers-test: passed"
