#!/bin/bash
# Builds one fuzz target (clang, libFuzzer, AddressSanitizer, UBSan), writes its seed
# corpus and runs it for a fixed time.
# Usage: scripts/fuzz.sh hive|plist|logdb|gif|tiff_image [seconds, default 60] [build folder]
# See fuzz/README.md; the TIFF tag target has its own script, scripts/fuzz-tags.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?"usage: $0 hive|plist|logdb|gif|tiff_image [seconds] [build folder]"}
seconds=${2:-60}
build=${3:-/tmp/trailmark-fuzz-$target}

case "$target" in
hive)  parts="foundation"; seeds=HiveFuzzSeeds; header=foundation/tests/support/HiveFuzzOne.h
       support=("$root/foundation/tests/support/HiveFuzzOne.cpp"); libs=(foundation) ;;
plist) parts="foundation"; seeds=PlistFuzzSeeds; header=foundation/tests/support/PlistFuzzOne.h
       support=("$root/foundation/tests/support/PlistFuzzOne.cpp"); libs=(foundation) ;;
logdb) parts="foundation;media;model"; seeds=LogDbFuzzSeeds; header=model/tests/support/LogDbFuzzOne.h
       support=("$root/model/tests/support/LogDbFuzzOne.cpp"); libs=(model media foundation) ;;
gif|tiff_image)
       parts="foundation;media"; header=media/tests/support/ImageFuzzOne.h
       seeds=$([ "$target" = gif ] && echo GifFuzzSeeds || echo TiffImageFuzzSeeds)
       support=("$root/media/tests/support/ImageFuzzOne.cpp" "$root/media/tests/support/TiffTestData.cpp")
       libs=(media foundation) ;;
*) echo "unknown target: $target" >&2; exit 2 ;;
esac
mkdir -p "$build/corpus" "$build/crashes"

source "$root/scripts/fuzz-common.sh"
fuzz_build_libs "$root" "$build" "$parts" "${libs[@]}"

archives=()
for lib in "${libs[@]}"; do archives+=("$build/libs/lib/lib$lib.a"); done
system=($(pkg-config --libs gio-2.0) -lpugixml -lgif -ljpeg -ltiff -lpthread -ldl)
flags=(-std=c++20 -g -O1 -I"$root" -I"$root/media/tests")

clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "$root/fuzz/${target}_fuzz.cpp" "${support[@]}" "${archives[@]}" "${system[@]}" -o "$build/${target}_fuzz"
clang++ "${flags[@]}" -fsanitize=address,undefined -DFUZZ_SEEDS="$seeds" -DFUZZ_HEADER="\"$header\"" \
    "$root/fuzz/write_seeds.cpp" "${support[@]}" "${archives[@]}" "${system[@]}" -o "$build/${target}_seeds"
"$build/${target}_seeds" "$build/corpus"

# A single allocation above 256 MB counts as a crash: no input of a few kilobytes may
# make a reader reserve that much.
"$build/${target}_fuzz" "$build/corpus" -max_total_time="$seconds" -max_len=8192 \
    -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -artifact_prefix="$build/crashes/" -print_final_stats=1
