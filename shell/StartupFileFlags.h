#pragma once
// Process-wide start-up marks that the command line, the main window and the image list
// hand each other. Atomic because the image list reads and clears them from its own
// handlers while the main window may still set them.

#include <atomic>

// Bit 0: files were named on the command line. Bit 1: the log database has been read.
constexpr int kStartupFilesNamed = 0x1;
constexpr int kStartupLogDatabaseRead = 0x2;

extern std::atomic<int> StartupFileFlags;
