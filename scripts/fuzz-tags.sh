#!/bin/bash
# Builds the TIFF/EXIF tag fuzzer (clang, libFuzzer, AddressSanitizer, UBSan) and runs it
# for a fixed time. Usage: scripts/fuzz-tags.sh [seconds, default 60] [build folder]
# See fuzz/README.md.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-/tmp/trailmark-fuzz-tags}
mkdir -p "$build/corpus" "$build/crashes"

source "$root/scripts/fuzz-common.sh"
fuzz_build_libs "$root" "$build" "foundation;media" foundation

# The tag code alone, so the fuzzer does not depend on the rest of the media library.
tags=("$root"/media/TExifTag.cpp "$root"/media/XpTiff*.cpp "$root"/media/XpGPS*.cpp "$root"/media/icc_*.cpp)
libs=("$build/libs/lib/libfoundation.a" $(pkg-config --libs gio-2.0) -lpugixml -lpthread -ldl)
support=("$root/media/tests/support/TiffFuzzOne.cpp" "$root/media/tests/support/TiffTestData.cpp"
         "$root/media/tests/support/IccTestData.cpp" "${tags[@]}")
flags=(-std=c++20 -g -O1 -I"$root" -I"$root/media/tests")

clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "$root/fuzz/tiff_tags_fuzz.cpp" "${support[@]}" "${libs[@]}" -o "$build/tiff_tags_fuzz"
clang++ "${flags[@]}" -fsanitize=address,undefined \
    "$root/fuzz/tiff_tags_seeds.cpp" "${support[@]}" "${libs[@]}" -o "$build/tiff_tags_seeds"
"$build/tiff_tags_seeds" "$build/corpus"

# A single allocation above 256 MB counts as a crash: no block of a few kilobytes may
# make the parser reserve that much.
"$build/tiff_tags_fuzz" "$build/corpus" \
    -dict="$root/fuzz/tiff_tags.dict" -max_total_time="$seconds" -max_len=8192 \
    -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -artifact_prefix="$build/crashes/" -print_final_stats=1
