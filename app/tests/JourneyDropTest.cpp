// Files dragged from another program onto the main window, as a person does it: a drag
// source of the toolkit offers a URI list the way file managers do (escaped names, one
// that is not UTF-8), and the pointer is moved and pressed through the X server, so the
// drop goes the whole way through the toolkit's drag protocol to the real content pane.
//
// The pointer is the display's one pointer: this program runs alone (see
// app/CMakeLists.txt).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/display.h>

#include "app/CContentFormView.h"
#include "app/tests/support/JourneyFiles.h"
#include "app/tests/support/JourneyHarness.h"
#include "model/ContentData.h"
#include "model/IContentProvider.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"
#include "ui/JpegListCtrl.h"

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_JourneyDropTest", WxTestEnvironment::WxChecks::LeaveToWx));

// A small window of its own that starts a drag of a URI list when pressed and moved.
class UriListSource
{
public:
    UriListSource(const std::string& uriList, const wxPoint& at) : uriList_(uriList)
    {
        window_ = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_move(GTK_WINDOW(window_), at.x, at.y);
        gtk_window_set_default_size(GTK_WINDOW(window_), kSize, kSize);
        GtkWidget* box = gtk_event_box_new();
        gtk_container_add(GTK_CONTAINER(window_), box);
        GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
        gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
        g_signal_connect(box, "drag-begin", G_CALLBACK(&UriListSource::OnBegin), this);
        g_signal_connect(box, "drag-data-get", G_CALLBACK(&UriListSource::OnDataGet), this);
        g_signal_connect(box, "drag-end", G_CALLBACK(&UriListSource::OnEnd), this);
        gtk_widget_show_all(window_);
        centre_ = wxPoint(at.x + kSize / 2, at.y + kSize / 2);
    }
    ~UriListSource() { gtk_widget_destroy(window_); }
    UriListSource(const UriListSource&) = delete;
    UriListSource& operator=(const UriListSource&) = delete;

    static constexpr int kSize = 80;
    wxPoint Centre() const { return centre_; }
    bool Mapped() const { return gtk_widget_get_mapped(window_); }
    bool Started() const { return context_ != nullptr; }
    bool Ended() const { return ended_; }
    // What the drop target answered to the last position: copy once it takes the data.
    bool Accepted() const
    {
        return context_ != nullptr &&
               gdk_drag_context_get_selected_action(context_) == GDK_ACTION_COPY;
    }

private:
    static void OnBegin(GtkWidget*, GdkDragContext* context, UriListSource* self)
    {
        self->context_ = context;
    }
    static void OnEnd(GtkWidget*, GdkDragContext*, UriListSource* self)
    {
        self->context_ = nullptr;
        self->ended_ = true;
    }
    static void OnDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                          UriListSource* self)
    {
        gtk_selection_data_set(data, gdk_atom_intern_static_string("text/uri-list"), 8,
                               reinterpret_cast<const guchar*>(self->uriList_.data()),
                               static_cast<gint>(self->uriList_.size()));
    }

    std::string uriList_;
    GtkWidget* window_ = nullptr;
    GdkDragContext* context_ = nullptr;
    bool ended_ = false;
    wxPoint centre_;
};

// The pointer of the X server, moved and pressed as by a person.
class Pointer
{
public:
    Pointer() : display_(GDK_DISPLAY_XDISPLAY(gdk_display_get_default())) {}
    void MoveTo(const wxPoint& at)
    {
        XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
        XFlush(display_);
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
        XFlush(display_);
    }

private:
    Display* display_;
};

// Drags the source's URI list onto the screen point and lets go once the target has
// answered that it takes the drop.
void DragAndDrop(UriListSource& source, const wxPoint& target)
{
    Pointer pointer;
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return source.Mapped(); }));
    pointer.MoveTo(source.Centre());
    JourneyHarness::Pump(50);
    pointer.Button(true);
    // Past the toolkit's drag threshold, a few pixels at a time until the drag starts.
    int step = 0;
    const bool started = JourneyHarness::PumpUntil(
        [&]
        {
            step = std::min(step + 2, UriListSource::kSize / 2);
            pointer.MoveTo(source.Centre() + wxPoint(step, step));
            return JourneyHarness::PumpUntil([&] { return source.Started(); }, 100);
        });
    ASSERT_TRUE(started) << "the drag did not start";
    // Over the target, nudged until the target answers each new position.
    int nudge = 0;
    const bool accepted = JourneyHarness::PumpUntil(
        [&]
        {
            pointer.MoveTo(target + wxPoint(nudge++ % 3, 0));
            return JourneyHarness::PumpUntil([&] { return source.Accepted(); }, 100);
        },
        15000);
    pointer.Button(false);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return source.Ended(); }));
    ASSERT_TRUE(accepted) << "the content pane did not take the drop";
}

std::string Uri(const std::string& escapedPath)
{
    return "file://" + escapedPath + "\r\n";
}

class JourneyDrop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
        if (!GDK_IS_X11_DISPLAY(gdk_display_get_default()))
            GTEST_SKIP() << "the pointer is driven through the X server";
    }

    IContentProvider* Contents() { return program_.Model()->GetContentManager(); }
    std::vector<std::wstring> ListedPaths()
    {
        std::vector<std::wstring> paths;
        for (int i = 0; i < Contents()->GetCount(); ++i)
        {
            const ContentData* data = Contents()->GetContentDataAt(i);
            if (data != nullptr)
                paths.emplace_back(data->GetPath().GetString(), data->GetPath().GetLength());
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    // A place for the source window on the screen, away from the window's target.
    static wxPoint AwayFrom(const wxRect& target)
    {
        const wxRect screen = wxDisplay(0u).GetGeometry();
        const int size = UriListSource::kSize;
        if (target.GetRight() + 2 * size < screen.GetRight())
            return wxPoint(screen.GetRight() - 2 * size, target.GetTop());
        if (target.GetLeft() > 2 * size)
            return wxPoint(screen.GetLeft() + size / 2, target.GetTop());
        return wxPoint(target.GetLeft(), std::max(0, target.GetTop() - 2 * size));
    }
    static wxPoint Centre(const wxRect& rect)
    {
        return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }

    JourneyHarness program_;
};

// Two photos dropped on the empty pane ("drop pictures here"), then one more on the list:
// the names are escaped in the list, and one is not UTF-8 on disk.
TEST_F(JourneyDrop, FilesDroppedFromAFileManagerAreAddedOnTheEmptyPaneAndOnTheList)
{
    ASSERT_TRUE(program_.Start());
    const std::filesystem::path photos = program_.Home() / "photos";
    std::filesystem::create_directories(photos);
    struct Photo
    {
        std::string file;    // the name's bytes on disk
        std::string escaped; // as the URI list has it
        std::wstring listed; // as the program lists it
    };
    const Photo kPhotos[] = {
        {"trip one.jpg", "trip%20one.jpg", L"trip one.jpg"},
        {"caf\xe9.jpg", "caf%E9.jpg", std::wstring(L"caf") + wchar_t(0xDCE9) + L".jpg"},
        {"\xc3\xa9t\xc3\xa9#2.jpg", "%C3%A9t%C3%A9%232.jpg", L"\u00e9t\u00e9#2.jpg"},
    };
    std::vector<std::wstring> expected;
    for (const Photo& photo : kPhotos)
    {
        ASSERT_TRUE(journey::WriteFile((photos / photo.file).string(),
                                       journey::JpegPhoto("2024:05:06 10:02:05")));
        expected.push_back(XpString(XpStringA(photos.string().c_str())).GetString() +
                           std::wstring(L"/") + photo.listed);
    }
    std::sort(expected.begin(), expected.end());
    const std::string folder = photos.string();

    auto* pane =
        dynamic_cast<CContentFormView*>(program_.Dialog()->GetPane(DlgMurexMain::kContentPane));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return pane->IsShownOnScreen(); }));
    ASSERT_FALSE(pane->GetList()->IsShown()) << "the pane shows its empty text";

    {
        const wxRect target = pane->GetScreenRect();
        UriListSource source(Uri(folder + "/" + kPhotos[0].escaped) +
                                 Uri(folder + "/" + kPhotos[1].escaped),
                             AwayFrom(target));
        ASSERT_NO_FATAL_FAILURE(DragAndDrop(source, Centre(target)));
    }
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return Contents()->GetCount() == 2; }))
        << Contents()->GetCount();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return pane->GetList()->IsShown(); }));

    {
        const wxRect target = pane->GetList()->GetScreenRect();
        UriListSource source("# dragged\r\n" + Uri("localhost" + folder + "/" + kPhotos[2].escaped),
                             AwayFrom(target));
        ASSERT_NO_FATAL_FAILURE(DragAndDrop(source, Centre(target)));
    }
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return Contents()->GetCount() == 3; }))
        << Contents()->GetCount();
    EXPECT_EQ(ListedPaths(), expected);
}

} // namespace
