#include "foundation/XpSessionEnd.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <glib-unix.h>

namespace
{

XpSessionEnd::SaveHandler& Handler()
{
    static XpSessionEnd::SaveHandler handler;
    return handler;
}

gboolean OnEndSignal(gpointer)
{
    // The process ends here and not through the windows' own close: a dialog may be open
    // at any depth and a worker may be in the middle of a file. Every file the program
    // writes is replaced in one step, so ending now leaves each one old or new, and
    // leftovers of unfinished writes are swept by the next write in their folder.
    if (XpSessionEnd::SaveHandler save = Handler())
        save();
    std::fflush(nullptr);
    _exit(0);
}

} // namespace

void XpSessionEnd::Watch(SaveHandler save)
{
    static bool watching = false;
    Handler() = std::move(save);
    if (watching)
        return;
    watching = true;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        g_unix_signal_add(signal, &OnEndSignal, nullptr);
}
