#pragma once
// What the library's rewrite of pictures may hold at once in the whole process. The
// rewrite holds every DCT coefficient of a picture twice (the source's, and the new
// scan's read back for the check): about 600 MB for a 100-megapixel picture, so writers
// that each start one would together hold gigabytes. A rewrite takes its share before it
// reads the coefficients and waits while the others' shares leave no room for it; one
// larger than the whole budget runs when it is alone. A share is held only while the
// rewrite itself runs, which waits for nothing else, so every wait ends.
#include <condition_variable>
#include <cstdint>
#include <mutex>

class XpJpegTranscodeBudget
{
public:
    explicit XpJpegTranscodeBudget(uint64_t limit);
    XpJpegTranscodeBudget(const XpJpegTranscodeBudget&) = delete;
    XpJpegTranscodeBudget& operator=(const XpJpegTranscodeBudget&) = delete;

    // The budget every rewrite of this process shares.
    static XpJpegTranscodeBudget& Process();

    // Bytes held until it ends (or is moved from).
    class Share
    {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share();
        uint64_t Bytes() const { return bytes_; }

    private:
        friend class XpJpegTranscodeBudget;
        Share(XpJpegTranscodeBudget* budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        void Release();
        XpJpegTranscodeBudget* budget_ = nullptr;
        uint64_t bytes_ = 0;
    };

    // Waits until `bytes` fit beside what is held (or nothing is), then holds them.
    Share Take(uint64_t bytes);
    uint64_t Held() const;
    // How many rewrites wait for room.
    int Waiting() const;
    uint64_t Limit() const { return limit_; }

private:
    void Give(uint64_t bytes);
    const uint64_t limit_;
    mutable std::mutex lock_;
    std::condition_variable freed_;
    uint64_t held_ = 0;
    int holders_ = 0;
    int waiting_ = 0;
};

// The process budget: 1 GiB, the most one decompressor may allocate.
constexpr uint64_t kXpJpegTranscodeBudget = 1ull << 30;
