#pragma once
// The local end of a download: bytes go to a temporary file beside the target, and the
// target appears only once the whole file is on the disk. A download that fails or is
// cancelled leaves neither a partial file nor a damaged earlier one.

#include <cstddef>
#include <cstdint>
#include <string>

class FileSink
{
public:
    FileSink() = default;
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Creates the missing folders of `target` (owner-only write) and the temporary file.
    bool Open(const std::string& target);
    bool Write(const char* data, size_t size);
    // Flushes the file and renames it onto the target.
    bool Commit();
    // Removes the temporary file; nothing happens to the target.
    void Abort();
    int64_t Written() const { return written_; }

private:
    static bool MakeFolders(const std::string& folder);

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    int64_t written_ = 0;
};
