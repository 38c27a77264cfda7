#include "foundation/XpSessionEnd.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <glib-unix.h>

#include "foundation/XpUnbrokenStep.h"

namespace
{

// How long the end waits for a picture whose name is being traded: the step takes
// milliseconds, so only a writer stuck in the file system is left behind.
constexpr std::chrono::seconds kStepBound{3};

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
    // leftovers of unfinished writes are swept by the next write in their folder; only a
    // picture trading names with its new file is let finish first, since until it has
    // checked the old one nobody can tell whose file is under which name.
    (void)XpUnbrokenStep::EndAll(kStepBound);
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
