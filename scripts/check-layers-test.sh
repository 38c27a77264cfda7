#!/usr/bin/env bash
# Self-test of check-layers.sh: a small tree in a temporary folder, one file per case, and
# the exact fault lines the checker must print for it (none for the files that are fine).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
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

. "$here/checker-selftest.sh"
run_checker_selftest check-layers 'model/Fine.cpp' '#include "media/XpPixmap.h"'
