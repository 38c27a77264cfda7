// Writes the seed corpus of one fuzz target ("seed-1", "seed-2", ... in a folder): the
// seeds its replay test mutates. scripts/fuzz.sh builds it with FUZZ_SEEDS naming the
// target's seed function and FUZZ_HEADER its header.

#include <cstdio>
#include <string>
#include <vector>

#include FUZZ_HEADER

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    bool ok = true;
    int number = 0;
    for (const std::vector<uint8_t>& seed : FUZZ_SEEDS())
    {
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(++number);
        FILE* file = std::fopen(path.c_str(), "wb");
        ok = file != nullptr && std::fwrite(seed.data(), 1, seed.size(), file) == seed.size() && ok;
        ok = file != nullptr && std::fclose(file) == 0 && ok;
    }
    return ok ? 0 : 1;
}
