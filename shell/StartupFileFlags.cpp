/*
 * Defines the shared start-up marks, with no bit set at first.
 */
#include "shell/StartupFileFlags.h"

std::atomic<int> StartupFileFlags{0};
