#pragma once

// Per-thread message queues: the stand-in for the thread message queues that the
// command dispatch, the map library's event thread and the view thread's quit request
// rely on (post / get / peek / quit).
//
// Rules, kept as the rest of the system expects them:
// - A thread has no queue until it asks for one: XpMessageQueue::Create, or the first
//   Get, Peek or Wait on that thread. A thread that must receive posts before its
//   first Get (a handler thread whose starter posts at once) calls Create before it
//   tells its starter that it runs.
// - Post to a thread without a queue fails (false): never created, or the thread has
//   ended. The queue goes away when its thread ends; whatever is still in it is handed
//   to the queue's discard handler (when one is set) and then dropped, so an owning
//   pointer carried in wParam/lParam can be deleted instead of leaked.
// - Messages come out in posting order. XP_WM_QUIT posted with Post is an ordinary
//   message in that order; PostQuit instead raises the queue's quit flag, which Get
//   and Peek report only when no posted message is waiting.
// - Get blocks without time limit and returns false for XP_WM_QUIT, true for any other
//   message. Peek never blocks.
// - Any thread may Post; Get, Peek, Wait, PostQuit and SetDiscardHandler work on the
//   calling thread's own queue.

#include <cstdint>

#include "foundation/XpThread.h"

// Message numbers keep the values that the rest of the system uses.
inline constexpr unsigned int XP_WM_QUIT = 0x0012;
inline constexpr unsigned int XP_WM_USER = 0x0400;
inline constexpr unsigned int XP_WM_APP = 0x8000;

// One queued message. wParam is wide enough for a pointer, as lParam is.
struct XpMsg
{
    unsigned int message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class XpMessageQueue
{
public:
    // Called for every message still queued when the owning thread ends.
    using DiscardHandler = void (*)(const XpMsg& msg);

    XpMessageQueue() = delete;

    // Makes the calling thread's queue when it has none; afterwards posts to this thread
    // succeed. Calling it again does nothing.
    static void Create();

    // Queues a message for the thread; false when that thread has no queue (never made,
    // or the thread has ended). The message then belongs to the caller still.
    static bool Post(XpThreadId thread, unsigned int message, uintptr_t wParam, intptr_t lParam);

    // Takes the next message of the calling thread's queue, waiting without time limit.
    // Returns false when the message is XP_WM_QUIT (msg is filled in all the same; for a
    // PostQuit request wParam holds the exit code), true otherwise.
    static bool Get(XpMsg* msg);

    // Looks at the next message without waiting: false when there is none. With remove
    // the message is taken out of the queue, else it stays (a quit request stays raised).
    static bool Peek(XpMsg* msg, bool remove);

    // Asks the calling thread's message loop to end: Get returns false with wParam =
    // exitCode once every message posted before has been taken.
    static void PostQuit(int exitCode);

    // Waits until the calling thread's queue holds a message or a quit request, at most
    // timeoutMs milliseconds (-1: no limit, 0: just look). True when one is there.
    static bool Wait(int timeoutMs);

    // Sets the handler for the messages left in the calling thread's queue when it ends
    // (null: drop them). Makes the queue when there is none.
    static void SetDiscardHandler(DiscardHandler handler);

    // True when the thread has a queue that accepts posts.
    static bool Exists(XpThreadId thread);
};
