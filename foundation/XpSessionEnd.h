#pragma once
// The end of the user's session as this program hears it. A desktop session that logs out
// or shuts down, `kill`, and the terminal that started the program (closing it, or
// Ctrl+C) all end a process with a signal. Left to their default, those signals end the
// program without a word, so whatever it keeps only in memory (the log list, the window
// placement) is lost. Once watched, such a signal runs the save handler on the UI thread,
// from the main loop, and then ends the process.
#include <functional>

class XpSessionEnd
{
public:
    using SaveHandler = std::function<void()>;

    // Watches SIGTERM, SIGHUP and SIGINT from now on: the handler runs on the thread that
    // runs the default main loop, and the process then ends with status 0. Before the
    // handler, the steps that must not be cut in half (XpUnbrokenStep.h) are waited for,
    // a few seconds at most. A later call replaces the handler; an empty one only ends
    // the process.
    static void Watch(SaveHandler save);
};
