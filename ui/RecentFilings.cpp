#include "ui/RecentFilings.h"

#include <gtk/gtk.h>

namespace
{

// The filings set aside for one dialog: they go to a context of their own, whose sources
// are dropped one by one as the workers finish (the context numbers its sources 1, 2, ...).
struct AsideFilings
{
    GMainContext* context = nullptr;
    guint expected = 0;
    guint dropped = 0;
    guint nextId = 1;
};

gboolean DropFinished(gpointer data)
{
    auto* aside = static_cast<AsideFilings*>(data);
    while (aside->dropped < aside->expected)
    {
        GSource* source = g_main_context_find_source_by_id(aside->context, aside->nextId);
        if (source == nullptr)
            return G_SOURCE_CONTINUE;
        g_source_destroy(source);
        ++aside->nextId;
        ++aside->dropped;
    }
    g_main_context_unref(aside->context);
    delete aside;
    return G_SOURCE_REMOVE;
}

// The dialog being answered and the filings set aside for it while its answer runs.
struct Answering
{
    GtkWidget* dialog = nullptr;
    AsideFilings* aside = nullptr;
};

Answering& Current()
{
    static Answering answering;
    return answering;
}

void EndAside()
{
    Answering& answering = Current();
    if (answering.aside == nullptr)
        return;
    g_main_context_pop_thread_default(answering.aside->context);
    // Below painting and input: the workers' results are dropped as they come.
    g_timeout_add_full(G_PRIORITY_LOW, 200, DropFinished, answering.aside, nullptr);
    answering.aside = nullptr;
}

gboolean EndAsideLater(gpointer)
{
    EndAside();
    return G_SOURCE_REMOVE;
}

void FileDirectly(GSList* files)
{
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    guint filed = 0;
    for (GSList* item = files; item != nullptr && filed < RecentFilings::kFiledDirectly;
         item = item->next, ++filed)
    {
        GFile* file = G_FILE(item->data);
        gchar* uri = g_file_get_uri(file);
        gchar* name = g_file_get_basename(file);
        gchar* type = g_content_type_guess(name, nullptr, 0, nullptr);
        gchar* mime = g_content_type_get_mime_type(type);
        GtkRecentData data{};
        data.mime_type = mime != nullptr ? mime : const_cast<gchar*>("application/octet-stream");
        data.app_name = const_cast<gchar*>(g_get_application_name());
        data.app_exec = g_strjoin(" ", g_get_prgname(), "%u", nullptr);
        gtk_recent_manager_add_full(manager, uri, &data);
        g_free(data.app_exec);
        g_free(mime);
        g_free(type);
        g_free(name);
        g_free(uri);
    }
}

// Runs before the dialog's own handlers of its answer, which file the selection.
gboolean OnResponse(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    Answering& answering = Current();
    if (count < 2 || answering.dialog == nullptr || answering.aside != nullptr ||
        g_value_get_object(&values[0]) != answering.dialog ||
        g_value_get_int(&values[1]) != GTK_RESPONSE_ACCEPT)
        return TRUE;
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(answering.dialog));
    const guint chosen = g_slist_length(files);
    if (chosen > RecentFilings::kLargeSelection)
    {
        FileDirectly(files);
        answering.aside = new AsideFilings;
        answering.aside->context = g_main_context_new();
        answering.aside->expected = chosen;
        g_main_context_push_thread_default(answering.aside->context);
        // Ends at the latest when the main loop runs again (an answer the dialog refused).
        g_idle_add_full(G_PRIORITY_HIGH, EndAsideLater, nullptr, nullptr);
    }
    g_slist_free_full(files, g_object_unref);
    return TRUE;
}

// Runs after the dialog's handlers of its answer, before the dialog closes.
void AfterResponse(GtkDialog*, gint, gpointer)
{
    EndAside();
}

} // namespace

RecentFilings::RecentFilings(void* dialog) : dialog_(dialog)
{
    auto* widget = static_cast<GtkWidget*>(dialog);
    if (widget == nullptr || !GTK_IS_FILE_CHOOSER(widget))
        return;
    Current().dialog = widget;
    const guint response = g_signal_lookup("response", GTK_TYPE_DIALOG);
    hook_ = g_signal_add_emission_hook(response, 0, OnResponse, nullptr, nullptr);
    handler_ = g_signal_connect(widget, "response", G_CALLBACK(AfterResponse), nullptr);
}

RecentFilings::~RecentFilings()
{
    if (hook_ == 0)
        return;
    EndAside();
    g_signal_remove_emission_hook(g_signal_lookup("response", GTK_TYPE_DIALOG), hook_);
    g_signal_handler_disconnect(static_cast<GtkWidget*>(dialog_), handler_);
    Current().dialog = nullptr;
}
