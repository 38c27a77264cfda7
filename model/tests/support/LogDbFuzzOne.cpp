#include "model/tests/support/LogDbFuzzOne.h"

#include <string>
#include <string_view>

#include "foundation/XpUtf8.h"
#include "foundation/tests/support/FuzzReplay.h"
#include "model/DBManager.h"

void LogDbFuzzOne(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // As a load reads them: one work record, fields missing at a line's end kept.
    LogHeader work;
    for (size_t start = 0; start <= bytes.size();)
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!DBManager::ParseRecord(XpUtf8::Decode(line), &work))
            continue;
        std::string stored;
        if (!DBManager::FormatRecord(work, &stored))
            continue; // a path too long to store is refused, never cut
        fuzzreplay::Require(stored.size() <= size_t(DBManager::kMaxLineBytes),
                            "a stored line fits");
        stored.pop_back();
        LogHeader back;
        fuzzreplay::Require(DBManager::ParseRecord(XpUtf8::Decode(stored), &back),
                            "a stored line reads back");
        std::string again;
        fuzzreplay::Require(DBManager::FormatRecord(back, &again) && again == stored + "\n",
                            "a read-back record stores the same");
    }
}

std::vector<std::vector<uint8_t>> LogDbFuzzSeeds()
{
    return {
        fuzzreplay::Bytes(
            "\"10\",\"/home/u/L/a\\\\b.log\",\"Walk\",\"39511.5\",\"39511.75\",\"-540\"\n"
            "\"2\",\"/l/x.log\",\"a\\,b\"\"c\\nd\\re\",\"39511.4274537036981\",\"39512\",\"60\"\n"
            "\"-1\",\"/l/\xc3\xa9t\xc3\xa9.log\",\"\",\"0\",\"0\",\"0\"\r\n"
            "\"10\",\"/a.log\",\"W\",\"39511.5\"\n"),
        // A negative time with fewer digits left in a stored field.
        fuzzreplay::Bytes(
            "\"2\",\"\",\"\",\"-.7\"\n\"2\",\"/n.log\",\"n\",\"-0.012\",\"-1e-7\",\"0\"\n"),
        // Times whose full text is longer than a stored field.
        fuzzreplay::Bytes(
            "\"1\",\"/big.log\",\"n\",\"3951274537453703698\",\"1.2345678901234567e19\",\"0\"\n"),
    };
}
