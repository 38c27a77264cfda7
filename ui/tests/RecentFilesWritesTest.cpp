// The recently-used list under a burst of filings, as the file dialog makes them when
// thousands of pictures are chosen: no write while they come, one write after them that
// holds every one.

#include "ui/RecentFilesWrites.h"

#include <gtest/gtest.h>

#include <string>

#include <gtk/gtk.h>

#include "foundation/tests/support/XpTestFolder.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

TEST(RecentFilesWrites, ABurstOfFilingsIsWrittenOnceAfterItWithEveryFile)
{
    if (!uitest::WxReady())
        GTEST_SKIP() << "no display";
    HoldRecentFilesWrites();
    XpTestFolder folder;
    const std::string list = folder.NativePath("recently-used.xbel");
    auto* manager = GTK_RECENT_MANAGER(
        g_object_new(GTK_TYPE_RECENT_MANAGER, "filename", list.c_str(), nullptr));
    GtkRecentData data{};
    data.mime_type = const_cast<gchar*>("image/jpeg");
    data.app_name = const_cast<gchar*>("trailmark");
    data.app_exec = const_cast<gchar*>("trailmark %u");
    // The toolkit writes the list out after every 250 filings that come together.
    constexpr int kFiled = 1000;
    for (int i = 0; i < kFiled; ++i)
    {
        const std::string uri = "file:///photos/IMG_" + std::to_string(i) + ".JPG";
        ASSERT_TRUE(gtk_recent_manager_add_full(manager, uri.c_str(), &data));
    }
    EXPECT_FALSE(g_file_test(list.c_str(), G_FILE_TEST_EXISTS)) << "written during the burst";

    ASSERT_TRUE(uitest::PumpUntil([] { return !IsRecentFilesWritePending(); }));
    GBookmarkFile* written = g_bookmark_file_new();
    EXPECT_TRUE(g_bookmark_file_load_from_file(written, list.c_str(), nullptr));
    EXPECT_EQ(g_bookmark_file_get_size(written), kFiled);
    g_bookmark_file_free(written);
    g_object_unref(manager);
}

} // namespace
