/*
 * Defines one process-wide atomic integer that starts at zero.
 */
#include "app/StartupFileFlags.h"

std::atomic<int> StartupFileFlags{0};
