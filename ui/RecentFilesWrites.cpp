#include "ui/RecentFilesWrites.h"

#include <gtk/gtk.h>

namespace
{

// Quiet time after the last change before the list is written.
constexpr guint kQuietMs = 500;

struct HeldWrite
{
    GtkRecentManager* manager = nullptr;
    guint timeout = 0;
    // True while the held-back change goes through to the toolkit's own handler.
    bool passing = false;
};

HeldWrite& Held()
{
    static HeldWrite held;
    return held;
}

gboolean WriteNow(gpointer)
{
    HeldWrite& held = Held();
    held.timeout = 0;
    if (held.manager == nullptr)
        return G_SOURCE_REMOVE;
    GtkRecentManager* manager = held.manager;
    held.manager = nullptr;
    held.passing = true;
    g_signal_emit_by_name(manager, "changed");
    held.passing = false;
    g_object_unref(manager);
    return G_SOURCE_REMOVE;
}

// The list's "changed" signal, which writes the list when it has changes (and reloads
// it when another program wrote it): it runs once the changes have stopped coming, at a
// priority below painting and input.
void OnRecentChanged(GtkRecentManager* manager)
{
    HeldWrite& held = Held();
    if (held.passing)
    {
        g_signal_chain_from_overridden_handler(manager);
        return;
    }
    if (held.timeout != 0)
        g_source_remove(held.timeout);
    if (held.manager != manager)
    {
        if (held.manager != nullptr)
            g_object_unref(held.manager);
        held.manager = GTK_RECENT_MANAGER(g_object_ref(manager));
    }
    held.timeout = g_timeout_add_full(G_PRIORITY_LOW, kQuietMs, WriteNow, nullptr, nullptr);
}

} // namespace

void HoldRecentFilesWrites()
{
    static const bool held = []
    {
        // The signal exists once the class does; the class stays for the process.
        g_type_class_ref(GTK_TYPE_RECENT_MANAGER);
        g_signal_override_class_handler("changed", GTK_TYPE_RECENT_MANAGER,
                                        G_CALLBACK(OnRecentChanged));
        return true;
    }();
    (void)held;
}

void FlushRecentFilesWrites()
{
    HeldWrite& held = Held();
    if (held.timeout == 0)
        return;
    g_source_remove(held.timeout);
    WriteNow(nullptr);
}

bool IsRecentFilesWritePending()
{
    return Held().timeout != 0;
}
