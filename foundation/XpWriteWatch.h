#pragma once
// Hears whether another program writes to a file that this one is about to drop. It
// holds a read lease on the file: the system grants one only while nobody has the file
// open for writing, and breaks it as soon as somebody opens the file for writing or
// truncates it (that open then waits until the lease is let go, or the system's lease
// time is up). So a program that opened the picture by its name before it was replaced,
// or holds it open, is heard however late it writes. Where no lease can be had (a file
// of another owner, a file system without leases) nothing is heard, and the caller falls
// back on watching the file's size and times.
class XpWriteWatch
{
public:
    // Watches the file open (read-only) at `fd` from now on.
    explicit XpWriteWatch(int fd);
    // Lets the lease go: a writer waiting in its open goes on.
    ~XpWriteWatch();
    XpWriteWatch(const XpWriteWatch&) = delete;
    XpWriteWatch& operator=(const XpWriteWatch&) = delete;

    // True when writers can be heard here.
    bool Hears() const { return leased_ || busy_; }
    // True when another program had the file open for writing when the watch began, or
    // has opened it for writing since.
    bool WriterSeen() const;

private:
    int fd_;
    bool leased_ = false;
    bool busy_ = false;
};
