# Shared by the fuzz scripts (sourced): builds the project's libraries with clang, the
# sanitizers and libFuzzer's coverage into "$build/libs".
# Usage: fuzz_build_libs <root> <build> <parts> <library targets...>
fuzz_build_libs() {
    local root=$1 build=$2 parts=$3
    shift 3
    cmake -S "$root" -B "$build/libs" -G Ninja \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -g -O1" \
        -DTRAILMARK_SANITIZE=ON -DTRAILMARK_TESTS=OFF -DTRAILMARK_WERROR=OFF \
        -DTRAILMARK_PARTS="$parts" > "$build/cmake.log"
    cmake --build "$build/libs" -j 8 --target "$@" > "$build/build.log"
}
