#pragma once
// The program's main loop for a test child process that needs one (the end of the
// session is heard there): runs the default GLib main loop until the process ends.

[[noreturn]] void XpRunMainLoopForever();
