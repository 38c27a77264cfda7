#!/usr/bin/env bash
# Builds the Atomline fuzz target with clang (libFuzzer + ASan + UBSan) and runs it for a
# fixed time, seeded with the committed movie fixtures.
#   scripts/fuzz-atomline.sh [seconds] [build-folder]
# CTest runs it for 30 seconds; run it longer by hand after changing the parser.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
build="${2:-$(mktemp -d /tmp/atomline-fuzz.XXXXXX)}"
mkdir -p "$build/corpus" "$build/obj"
cp "$root"/atomline/tests/fixtures/*.mp4 "$root"/atomline/tests/fixtures/*.3gp "$build/corpus/"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined -I"$root")
# The compiler cache, when there is one, spares the test run a rebuild of unchanged sources.
cxx=clang++
command -v ccache >/dev/null && cxx="ccache clang++"
# One compiler per source file, all at once; then one link.
printf '%s\n' "$root"/atomline/*.cpp "$root"/atomline/fuzz/FuzzAtomline.cpp |
    xargs -P "$(nproc)" -I{} sh -c "$cxx"' "$@" -c "{}" -o "'"$build"'/obj/$(basename "{}" .cpp).o"' \
        sh "${flags[@]}"
clang++ -fsanitize=fuzzer,address,undefined "$build"/obj/*.o -o "$build/atomline-fuzz"
cd "$build"
./atomline-fuzz -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 -timeout=10 \
    -print_final_stats=1 corpus
