#pragma once
// The child's two ends of the conversation with the main program: requests arrive on
// one descriptor, replies leave on the other. Both calls move whole buffers or fail; a
// read that delivers no byte means the main program has closed its end (it is gone), so
// it is a failure, never a reason to wait and read again.
#include <cstddef>

class ThumbnailPipe
{
public:
    // Takes ownership of both descriptors (-1 for one that is not there).
    ThumbnailPipe(int input, int output);
    ~ThumbnailPipe();
    ThumbnailPipe(const ThumbnailPipe&) = delete;
    ThumbnailPipe& operator=(const ThumbnailPipe&) = delete;

    bool ReadExact(void* buffer, size_t count);
    // Writes in pieces of at most 32,768 bytes; true only when every byte was written.
    bool WriteAll(const void* data, size_t count);
    void Close();

private:
    int input_;
    int output_;
};
