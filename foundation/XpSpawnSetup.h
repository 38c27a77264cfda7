#pragma once
// The attributes and file actions of one posix_spawn call, set up and torn down with the
// call, for the foundation's two ways of starting a program (a helper child with pipes,
// a program run for the user).

#include <signal.h>
#include <spawn.h>

struct XpSpawnSetup
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    XpSpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~XpSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    XpSpawnSetup(const XpSpawnSetup&) = delete;
    XpSpawnSetup& operator=(const XpSpawnSetup&) = delete;

    // The child starts with default signal handling (this process ignores SIGPIPE) and
    // an empty signal mask.
    void ResetSignals()
    {
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigset_t empty;
        sigemptyset(&empty);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &empty);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
};
