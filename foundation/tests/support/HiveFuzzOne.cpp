/*
 * Feeds arbitrary bytes to the registry hive parser and checks that saving is stable: what was
 * parsed is serialized, parsed again and serialized once more, and both texts must match.
 */
#include "foundation/tests/support/HiveFuzzOne.h"

#include <string>
#include <string_view>

#include "foundation/XpRegistryHive.h"
#include "foundation/tests/support/FuzzReplay.h"

void HiveFuzzOne(const uint8_t* data, size_t size)
{
    XpRegistryHive::Key root;
    // The result is not checked, since damaged input may be refused. Whatever ended up in root
    // must still save to a text that parses.
    XpRegistryHive::Parse(std::string_view(reinterpret_cast<const char*>(data), size), root);
    const std::string saved = XpRegistryHive::Serialize(root);
    XpRegistryHive::Key again;
    fuzzreplay::Require(XpRegistryHive::Parse(saved, again), "a saved hive reads back whole");
    fuzzreplay::Require(XpRegistryHive::Serialize(again) == saved,
                        "a read-back hive saves the same");
}

std::vector<std::vector<uint8_t>> HiveFuzzSeeds()
{
    // The first seed mixes value types and escapes; the second has a byte order mark, CRLF line
    // ends and no final line end.
    return {
        fuzzreplay::Bytes(
            "TRAILMARK REGISTRY 1\n; a comment\n[SOFTWARE\\Vemo\\Trailmark]\n@=\"default\"\n"
            "\"Esc\"=\"a\\\"b\\\\c\\nd\\te\\0\"\n\"D\"=dword:0000001e\n\"Bin\"=hex:00,ff,10\n"
            "\"NoTerm\"=hex(1):41,00\n\"Odd\"=hex(7):01\n\n[SOFTWARE\\Vemo\\Other]\n"
            "\"Gr\xc3\xbc\xc3\x9f\"=\"\xe6\x97\xa5\"\n"),
        fuzzreplay::Bytes(
            "\xEF\xBB\xBFTRAILMARK REGISTRY 1\r\n[A/B]\r\n\"x\"=dword:1\r\n\"cut\"=dword:0"),
    };
}
