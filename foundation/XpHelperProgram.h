#pragma once
// The helper program's side of XpChildProcess: what a child started over two pipes does
// for itself before it serves its parent. Call these at start, before any thread exists,
// so every later thread inherits the settings.

#include "foundation/XpString.h"

// A pipe whose reader is gone makes a write fail with an error instead of ending the
// program.
void XpIgnoreBrokenPipes();

// Moves the program down to the given niceness; a program that already runs lower stays
// where it is.
void XpLowerProgramPriority(int niceness);

// The descriptors the parent speaks through: requests arrive on standard input, replies
// leave on what was standard output; -1 for one that is not there.
struct XpParentChannels
{
    int request = -1;
    int reply = -1;
};

// Keeps the request channel from reaching programs this one starts, and moves the reply
// channel off standard output, which then points at standard error, so that nothing a
// library prints can slip into a reply.
XpParentChannels XpTakeParentChannels();

// The path made absolute against the current folder (nothing else about it changes);
// empty when the current folder cannot be read.
XpString XpMakeAbsolutePath(const XpString& path);
