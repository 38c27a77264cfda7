#include "foundation/tests/support/XpMainLoop.h"

#include <unistd.h>

#include <glib.h>

void XpRunMainLoopForever()
{
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    // Nothing quits the loop; a child that gets here failed.
    _exit(3);
}
