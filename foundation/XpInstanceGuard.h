#pragma once
// The single-instance guard of the program. The first instance holds an exclusive lock
// on a file named after the guard's name in the user's runtime folder and listens on a
// local socket beside it; a later instance finds the lock taken and asks the first,
// through that socket, to bring its main window to the front, and waits for its answer.
// Nothing of the later instance's command line travels: the request is one fixed byte,
// the answer another.
//
// The runtime folder is $XDG_RUNTIME_DIR, else a folder of the user's own under the
// temporary folder (created with owner-only access and refused when another user owns
// it). The activation callback runs on the guard's listener thread; it must hand its
// work to the UI thread itself, which answers through the reply it is given (any thread,
// once). A reply dropped unanswered tells the later instance that nobody answered.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class XpInstanceGuard
{
public:
    // Whether the holder's window came to the front.
    using Reply = std::function<void(bool shown)>;
    using ActivationHandler = std::function<void(Reply reply)>;
    // How long a later instance waits for the holder's answer.
    static constexpr int kAnswerWaitMs = 10000;

    // Starts listening only after Acquire succeeded.
    explicit XpInstanceGuard(std::string name);
    ~XpInstanceGuard();
    XpInstanceGuard(const XpInstanceGuard&) = delete;
    XpInstanceGuard& operator=(const XpInstanceGuard&) = delete;

    // True when this process now holds the lock; false when another holds it or the
    // lock file cannot be made.
    bool Acquire(ActivationHandler onActivate);
    // Whether Acquire failed because another process holds the lock.
    bool IsHeldElsewhere() const { return heldElsewhere_; }
    // Why Acquire could not make the guard at all (no private folder, a lock file that
    // is not this user's own), for the diagnostic output; empty after it took the lock
    // or found it held. Nothing was asked of whatever holds the name then.
    const std::string& Problem() const { return problem_; }
    // Asks the holder to come to the front; false when no holder answered that it did.
    bool RequestActivation() const;
    // Stops listening and gives the lock up (the destructor does it too).
    void Release();

    // The folder of the lock file and socket; empty when there is no safe one, with the
    // reason in `problem` when given.
    static std::string RuntimeFolder(std::string* problem = nullptr);
    std::string LockPath() const;
    std::string SocketPath() const;

private:
    bool Listen();
    void Serve();

    std::string name_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    bool heldElsewhere_ = false;
    std::string problem_;
    ActivationHandler onActivate_;
    std::thread listener_;
};
