#!/usr/bin/env bash
# Self-test of check-naming.sh: a small tree in a temporary folder, one file per case, and
# the exact fault lines the checker must print for it (none for the files that are fine).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cases=(
'model/Plain.h|class A\n{\n    int m_count;\n};|model/Plain.h:3: m_count: data members are named count_'
'model/Init.h|    std::vector<int> m_items = {};\n    Thing* m_owner{nullptr};\n    char m_name[8];\n    unsigned m_flag : 1;|model/Init.h:1: m_items: data members are named items_;model/Init.h:2: m_owner: data members are named owner_;model/Init.h:3: m_name: data members are named name_;model/Init.h:4: m_flag: data members are named flag_'
'cartela/Two.h|    int m_width, m_height;|cartela/Two.h:1: m_width: data members are named width_'
'ui/Toolkit.cpp|    event.m_keyCode = WXK_F1;\n    mouse->m_x = 3;\n    Base::m_y = 4;|'
'app/Uses.cpp|    return m_a;\n    delete m_b;\n    Call(m_c, m_d);\n    x = m_e;\n    if (m_f == 1) {}|'
'shell/Words.cpp|// int m_old;\nauto text = "int m_quoted;";\n/* int m_block;\n   int m_more; */\nint item_m_ok;|'
'model/Good.h|class B\n{\n    int count_ = 0;\n};\nstruct Point\n{\n    int x;\n};|'
)

. "$here/checker-selftest.sh"
run_checker_selftest check-naming 'model/Fine.h' 'class C\n{\n    int size_ = 0;\n};'
