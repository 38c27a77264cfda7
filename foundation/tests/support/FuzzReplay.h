#pragma once
// The replay of a fuzz target inside the unit tests: its seeds and a fixed series of
// mutations of them (the same on every run), so every test run, and every sanitizer run,
// feeds damaged input to the reader; the open-ended search is the libFuzzer program
// under fuzz/. Header-only, so the tests of every folder can include it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace fuzzreplay
{

// xorshift64: the same mutations on every run.
class Random
{
public:
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t Below(size_t bound) { return bound ? size_t(Next() % bound) : 0; }

private:
    uint64_t state;
};

// One to four changes: a flipped bit, an edge value, a random byte, an offset into the
// input (for formats that point within themselves), a cut, a copied run of bytes.
inline void Mutate(std::vector<uint8_t>& bytes, Random& random)
{
    static const uint8_t interesting[] = {0, 1, 2, 7, 8, 12, 13, 0x7F, 0x80, 0xFE, 0xFF};
    const int changes = 1 + int(random.Below(4));
    for (int i = 0; i < changes && !bytes.empty(); ++i)
    {
        const size_t at = random.Below(bytes.size());
        switch (random.Below(6))
        {
        case 0:
            bytes[at] ^= uint8_t(1u << random.Below(8));
            break;
        case 1:
            bytes[at] = interesting[random.Below(sizeof interesting)];
            break;
        case 2:
            bytes[at] = uint8_t(random.Next());
            break;
        case 3: // an offset to somewhere inside the input
            if (at + 4 <= bytes.size())
            {
                const uint32_t offset = uint32_t(random.Below(bytes.size()));
                for (int b = 0; b < 4; ++b)
                    bytes[at + b] = uint8_t(offset >> (8 * b));
            }
            break;
        case 4:
            bytes.resize(at);
            break;
        case 5:
        { // a run of the input copied elsewhere (repeats lines, tags, blocks)
            const size_t from = random.Below(bytes.size());
            const size_t length = 1 + random.Below(std::min<size_t>(64, bytes.size() - from));
            std::vector<uint8_t> run(bytes.begin() + long(from),
                                     bytes.begin() + long(from + length));
            bytes.insert(bytes.begin() + long(at), run.begin(), run.end());
            break;
        }
        }
    }
}

// Runs `one` over every seed and `rounds` mutations of each. The rounds are a replay's
// reach: each one is another damaged input, the same on every run, so fewer rounds would
// feed the reader fewer of them, and there is no cheaper way to the same inputs. The
// time goes to the code under test and mostly to the sanitizers' checks of it: a replay
// of about a second in the normal build takes ten to twenty under the sanitizers.
template <class One>
void Replay(const std::vector<std::vector<uint8_t>>& seeds, int rounds, uint64_t seed, One one)
{
    Random random(seed);
    for (const std::vector<uint8_t>& input : seeds)
    {
        one(input.data(), input.size());
        for (int round = 0; round < rounds; ++round)
        {
            std::vector<uint8_t> bytes = input;
            Mutate(bytes, random);
            one(bytes.data(), bytes.size());
        }
    }
}

} // namespace fuzzreplay

namespace fuzzreplay
{

// A broken invariant ends the program, so libFuzzer and the replay test both stop on it.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline void Require(bool holds, const char* what)
{
    if (!holds)
        Fail(what);
}

inline std::vector<uint8_t> Bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace fuzzreplay
