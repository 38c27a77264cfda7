#include "foundation/XpInstanceGuard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

constexpr char kActivateRequest = 'A';
constexpr char kAnswerShown = 'Y';
constexpr char kAnswerNotShown = 'N';

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A folder that only this user can write to, or empty.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool MakeAddress(const std::string& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The connection of one request, closed when the last copy of its reply has gone.
struct Requester
{
    explicit Requester(int descriptor) : fd(descriptor) {}
    ~Requester() { CloseFd(fd); }
    Requester(const Requester&) = delete;
    Requester& operator=(const Requester&) = delete;

    void Answer(bool shown)
    {
        std::lock_guard<std::mutex> guard(lock);
        const char answer = shown ? kAnswerShown : kAnswerNotShown;
        if (fd >= 0 && send(fd, &answer, 1, MSG_NOSIGNAL) != 1)
        {
            // The later instance gave up waiting; it says so itself.
        }
        CloseFd(fd);
    }

    std::mutex lock;
    int fd;
};

} // namespace

XpInstanceGuard::XpInstanceGuard(std::string name) : name_(std::move(name)) {}

XpInstanceGuard::~XpInstanceGuard()
{
    Release();
}

std::string XpInstanceGuard::RuntimeFolder(std::string* problem)
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime))
        return runtime;
    const char* temp = getenv("TMPDIR");
    std::string folder = std::string(temp != nullptr && temp[0] == '/' ? temp : "/tmp") +
                         "/trailmark-" + std::to_string(getuid());
    std::string why;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        why = "cannot make " + folder + ": " + std::strerror(errno);
    else if (!IsPrivateFolder(folder))
        why = folder + " is not a folder of this user's own that only this user can change";
    if (why.empty())
        return folder;
    if (problem != nullptr)
        *problem = "no private runtime folder ($XDG_RUNTIME_DIR is not one, and " + why + ")";
    return {};
}

std::string XpInstanceGuard::LockPath() const
{
    const std::string folder = RuntimeFolder();
    return folder.empty() ? folder : folder + "/" + name_ + ".lock";
}

std::string XpInstanceGuard::SocketPath() const
{
    const std::string folder = RuntimeFolder();
    return folder.empty() ? folder : folder + "/" + name_ + ".socket";
}

bool XpInstanceGuard::Acquire(ActivationHandler onActivate)
{
    heldElsewhere_ = false;
    problem_.clear();
    if (lockFd_ >= 0)
        return true;
    const std::string folder = RuntimeFolder(&problem_);
    if (folder.empty())
        return false;
    const std::string lockPath = folder + "/" + name_ + ".lock";
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (lockFd_ < 0)
    {
        problem_ = "cannot open " + lockPath + ": " + std::strerror(errno);
        return false;
    }
    // A lock held on something else (a pipe, a device, another user's file) says
    // nothing about an instance of this program.
    struct stat info = {};
    if (fstat(lockFd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid())
    {
        problem_ = lockPath + " is not a file of this user's own";
        CloseFd(lockFd_);
        return false;
    }
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0)
    {
        heldElsewhere_ = errno == EWOULDBLOCK;
        if (!heldElsewhere_)
            problem_ = "cannot lock " + lockPath + ": " + std::strerror(errno);
        CloseFd(lockFd_);
        return false;
    }
    onActivate_ = std::move(onActivate);
    // Without the socket the program still runs alone; later starts just cannot raise it.
    Listen();
    return true;
}

bool XpInstanceGuard::Listen()
{
    sockaddr_un address;
    const std::string path = SocketPath();
    if (!MakeAddress(path, &address) || pipe2(wakeFds_, O_CLOEXEC) != 0)
        return false;
    // Holding the lock makes any socket left here a stale one of an ended instance.
    unlink(path.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 ||
        bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 4) != 0)
    {
        CloseFd(listenFd_);
        CloseFd(wakeFds_[0]);
        CloseFd(wakeFds_[1]);
        return false;
    }
    listener_ = std::thread([this] { Serve(); });
    return true;
}

void XpInstanceGuard::Serve()
{
    for (;;)
    {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Only peers of this user can reach the private folder; still, anything but the
        // one request byte is ignored.
        char request = 0;
        pollfd wait = {client, POLLIN, 0};
        const bool asked = poll(&wait, 1, 1000) > 0 && read(client, &request, 1) == 1 &&
                           request == kActivateRequest;
        auto requester = std::make_shared<Requester>(client);
        if (asked && onActivate_)
            onActivate_([requester](bool shown) { requester->Answer(shown); });
    }
}

bool XpInstanceGuard::RequestActivation() const
{
    sockaddr_un address;
    if (!MakeAddress(SocketPath(), &address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      send(fd, &kActivateRequest, 1, MSG_NOSIGNAL) == 1;
    // A holder that is alive answers at once; one that hangs gets a deadline.
    char answer = 0;
    pollfd wait = {fd, POLLIN, 0};
    const bool shown = sent && poll(&wait, 1, kAnswerWaitMs) > 0 && read(fd, &answer, 1) == 1 &&
                       answer == kAnswerShown;
    close(fd);
    return shown;
}

void XpInstanceGuard::Release()
{
    if (listener_.joinable())
    {
        const char stop = 0;
        if (write(wakeFds_[1], &stop, 1) != 1)
        {
            // The pipe cannot be full with one byte ever written; nothing else to do.
        }
        listener_.join();
    }
    if (listenFd_ >= 0)
    {
        CloseFd(listenFd_);
        unlink(SocketPath().c_str());
    }
    CloseFd(wakeFds_[0]);
    CloseFd(wakeFds_[1]);
    CloseFd(lockFd_);
}
