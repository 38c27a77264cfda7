#pragma once
// The logs an import or the start-up move kept beside a different log of the same name in
// the log folder (ImportFileResult::kKeptBeside). They are collected while the copy runs
// (on the importer's thread) and told to the user in one message that names both files
// of each, so nobody takes the new name for a replaced log.
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/XpString.h"
#include "model/ImportFileResult.h"

class KeptLogNotice
{
public:
    // The message of the message table that tells of them.
    static constexpr int kMessageCode = 15;

    // Takes a result of kind kKeptBeside; others are left alone. False for those.
    bool Add(const ImportFileResult& result);
    bool IsEmpty() const;
    // One line per log: its new name and the name of the log it was kept beside.
    XpString Text() const;
    // Each moved log's former path with the path it now has.
    std::vector<std::pair<XpString, XpString>> Renamed() const;
    // Queues the message (kind 1) for `owner`, shows the queue and forgets the logs.
    void Post(void* owner);
    void Clear();

private:
    mutable std::mutex lock_;
    // Source path, path of the copy.
    std::vector<std::pair<XpString, XpString>> kept_;
};
