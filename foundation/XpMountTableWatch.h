#pragma once
// A descriptor that becomes ready when the mount table changes, so a watch dog can wake
// at once instead of waiting for its next round. The kernel's table reports a change as
// an urgent (POLLPRI) event on an open /proc/self/mountinfo; a table file given through
// TRAILMARK_MOUNTINFO is watched with inotify on its folder, so that a test replacing
// the file wakes the watcher as a mount would.

class XpMountTableWatch
{
public:
    XpMountTableWatch() = default;
    ~XpMountTableWatch();
    XpMountTableWatch(const XpMountTableWatch&) = delete;
    XpMountTableWatch& operator=(const XpMountTableWatch&) = delete;

    // Starts watching the current table file; false when it cannot be watched (the
    // caller then relies on its interval alone).
    bool Open();
    void Close();

    // -1 when not watching.
    int Descriptor() const { return descriptor_; }
    // The poll(2) events that mean "changed".
    short Events() const { return events_; }
    // Takes the pending change notices, so the descriptor waits for the next change.
    void Acknowledge();

private:
    int descriptor_ = -1;
    short events_ = 0;
    bool inotify_ = false;
};
