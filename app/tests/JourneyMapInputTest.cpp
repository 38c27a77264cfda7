// The map and the picture list under the user's own pointer and keys: whichever way a
// picture is selected, the map rings that picture alone; Tab to the map frames it and
// its arrows and zoom keys move it; the picture list frames only the row the keyboard is
// on. The pointer and the keys go through the display server to whatever window is under
// the pointer or has the keyboard focus, so this program runs alone (see
// app/CMakeLists.txt).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <wx/uiaction.h>
#include <wx/webview.h>

#include "app/CContentFormView.h"
#include "app/tests/support/JourneyFiles.h"
#include "app/tests/support/JourneyHarness.h"
#include "model/IContentProvider.h"
#include "model/ILogDataProvider.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"
#include "ui/DlgFileOpenSave.h"
#include "ui/DlgLogManage.h"
#include "ui/JpegListCtrl.h"

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_JourneyMapInputTest", WxTestEnvironment::WxChecks::LeaveToWx));

// A log of ten minutes from 10:00 UTC, a fix every ten seconds, and four photos two
// minutes apart inside it: their markers lie well apart on the track.
const journey::LogFix kStart{2024, 5, 6, 10, 0, 0, 35.0, 139.0};
const char* const kCameraTimes[] = {"2024:05:06 10:01:00", "2024:05:06 10:03:00",
                                    "2024:05:06 10:05:00", "2024:05:06 10:07:00"};
constexpr int kPhotos = 4;

XpString Wide(const std::filesystem::path& path)
{
    return XpString(XpStringA(path.string().c_str()));
}

template <typename Window> Window* Find(wxWindow* root)
{
    if (auto* found = dynamic_cast<Window*>(root))
        return found;
    for (wxWindow* child : root->GetChildren())
    {
        if (Window* found = Find<Window>(child))
            return found;
    }
    return nullptr;
}

void Click(wxWindow* root, int id)
{
    wxWindow* button = root->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return button->IsEnabled(); }));
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// The mouse and the keyboard as a person uses them, through the display server.
void ClickAt(const wxPoint& screen)
{
    wxUIActionSimulator pointer;
    pointer.MouseMove(screen);
    JourneyHarness::Pump(100);
    pointer.MouseClick();
}
void Press(int key)
{
    wxUIActionSimulator().Char(key);
}

class JourneyMapInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
    }
    void TearDown() override { DlgFileOpenSave::SetProgramChooserForTest({}); }

    // The log imported in the log pane and the photos added with the content pane's add
    // button, the map page showing their markers, the main window in front.
    void StartWithPhotosOnTheMap()
    {
        const std::filesystem::path home = program_.Home();
        ASSERT_TRUE(
            journey::WriteFile((home / "A.log").string(),
                               journey::GpsLogText(journey::Walk(kStart, 61, 10, 1e-4, 1e-4))));
        std::vector<XpString> photos;
        for (int i = 0; i < kPhotos; ++i)
        {
            const std::filesystem::path photo = home / ("P" + std::to_string(i) + ".JPG");
            ASSERT_TRUE(journey::WriteFile(photo.string(), journey::JpegPhoto(kCameraTimes[i])));
            photos.push_back(Wide(photo));
        }
        ASSERT_TRUE(program_.Start());
        DlgMurexMain* dialog = program_.Dialog();
        ASSERT_TRUE(JourneyHarness::PumpUntil(
            [&] { return program_.MapPane()->GetPageState() == kMapPageLoaded; }));
        Click(dialog, DlgMurexMain::kLogListButtonId);
        auto* panel = Find<DlgLogManage>(dialog->GetPane(DlgMurexMain::kLogPane));
        ASSERT_NE(panel, nullptr);
        panel->SetFileChooser([&](const XpString&)
                              { return std::vector<XpString>{Wide(home / "A.log")}; });
        Click(panel, DlgLogManage::kIdAdd);
        ASSERT_TRUE(JourneyHarness::PumpUntil(
            [&] { return program_.Model()->GetLogManager()->GetCount() == 1; }));
        // The log pane goes again: the picture list and the map side by side.
        Click(dialog, DlgMurexMain::kLogListButtonId);
        DlgFileOpenSave::SetProgramChooserForTest([&](const XpString&, const XpString&)
                                                  { return photos; });
        Click(dialog->GetPane(DlgMurexMain::kContentPane), CContentFormView::kAddButtonId);
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return Contents()->GetCount() == kPhotos; }));
        dialog->Raise();
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return dialog->IsActive(); }))
            << "the main window never got the keyboard focus";
        // Every marker drawn inside the map's view.
        ASSERT_TRUE(JourneyHarness::PumpUntil(
            [&]
            {
                for (int i = 0; i < kPhotos; ++i)
                {
                    wxPoint at;
                    if (!MarkerOnScreen(Contents()->GetId(i), &at) ||
                        !Page()->GetScreenRect().Contains(at))
                        return false;
                }
                return true;
            }));
    }

    IContentProvider* Contents() { return program_.Model()->GetContentManager(); }
    wxWebView* Page() { return program_.MapPageView(); }
    JpegListCtrl* List()
    {
        return dynamic_cast<CContentFormView*>(
                   program_.Dialog()->GetPane(DlgMurexMain::kContentPane))
            ->GetList();
    }

    std::string Evaluate(const wxString& script)
    {
        wxString result;
        JourneyHarness::RunPageScript(Page(), script, &result);
        return result.utf8_string();
    }

    // Where the page draws a marker, on the screen.
    bool MarkerOnScreen(int id, wxPoint* at)
    {
        const std::string json = Evaluate(wxString::Format("cartelaMarkerPoint('%d')", id));
        double x = 0;
        double y = 0;
        if (std::sscanf(json.c_str(), "{\"x\":%lf,\"y\":%lf", &x, &y) != 2)
            return false;
        *at = Page()->ClientToScreen(wxPoint(int(std::lround(x)), int(std::lround(y))));
        return true;
    }

    // Waits until photo `position`'s marker shows inside the map; where it shows, on the screen.
    bool MarkerInView(int position, wxPoint* at)
    {
        return JourneyHarness::PumpUntil(
            [&]
            {
                return MarkerOnScreen(Contents()->GetId(position), at) &&
                       Page()->GetScreenRect().Contains(*at);
            });
    }

    // The middle of a row of the picture list, on the screen.
    wxPoint RowOnScreen(int row)
    {
        wxRect rect;
        List()->GetItemRect(row, &rect);
        return List()->GetBody()->ClientToScreen(
            wxPoint(rect.x + rect.width / 3, rect.y + rect.height / 2));
    }

    // The ids of the markers the page shows selected, in ascending order, as text.
    std::string RingedMarkers()
    {
        return Evaluate("(function () { var m = JSON.parse(cartelaState()).markers;"
                        " return Object.keys(m).filter(function (id) { return m[id].selected; })"
                        ".sort().join(' '); })()");
    }

    // The page rings the selected picture's marker and no other.
    void ExpectOneRingOn(int position, const char* after)
    {
        const int selected = Contents()->GetId(position);
        const bool one = JourneyHarness::PumpUntil(
            [&]
            {
                const IContentFile* content = Contents()->GetSelectedContent();
                return content != nullptr && content == Contents()->GetContentAt(position) &&
                       RingedMarkers() == std::to_string(selected);
            });
        EXPECT_TRUE(one) << after << ": photo " << position << " (" << selected
                         << ") selected, the page rings '" << RingedMarkers() << "'";
    }

    JourneyHarness program_;
};

// A picture chosen in the list, then the next one's marker clicked on the map, then the
// one after with the keyboard: each time one ring, on the picture the list selects.
TEST_F(JourneyMapInput, TheMapRingsTheSelectedPictureAloneWhereverItWasSelected)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPhotosOnTheMap());
    ClickAt(RowOnScreen(0));
    ExpectOneRingOn(0, "a click on the first row");

    // The selection brings its marker to the middle of the map; the next photo's marker,
    // a third of the way along what the map was fitted to, is still in view at any zoom.
    wxPoint marker;
    ASSERT_TRUE(MarkerInView(1, &marker));
    ClickAt(marker);
    ExpectOneRingOn(1, "a click on the second marker");

    ClickAt(RowOnScreen(1));
    Press(WXK_DOWN);
    ExpectOneRingOn(2, "Down in the list");
}

// Tab from the help button reaches the map first: the map shows a frame, the arrows
// move it and minus zooms out; Tab on leaves it, and the frame goes.
TEST_F(JourneyMapInput, TabToTheMapFramesItAndItsKeysMoveTheMap)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPhotosOnTheMap());
    wxWindow* help = program_.Dialog()->FindWindow(wxID_HELP);
    help->SetFocus();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return wxWindow::FindFocus() == help; }));
    const auto framed = [&]
    {
        return Evaluate(
            "String(document.getElementById('map').classList.contains('cartela-keyboard-focus'))");
    };
    EXPECT_EQ(framed(), "false");

    Press(WXK_TAB);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return wxWindow::FindFocus() == Page(); }));
    EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return framed() == "true"; }))
        << "no frame on the map that has the keyboard";

    // Where the map's view is: zoom and the west edge.
    const auto view = [&]
    {
        std::istringstream in(Evaluate("(function () { var s = JSON.parse(cartelaState()); return "
                                       "s.zoom + ' ' + s.bounds.west; })()"));
        double zoom = 0;
        double west = 0;
        in >> zoom >> west;
        return std::make_pair(zoom, west);
    };
    const auto before = view();
    Press(WXK_RIGHT);
    EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return view().second > before.second; }))
        << "Right left the map where it was";
    Press('-');
    EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return view().first < before.first; }))
        << "minus left the zoom at " << view().first;

    Press(WXK_TAB);
    EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return wxWindow::FindFocus() != Page(); }));
    EXPECT_TRUE(JourneyHarness::PumpUntil([&] { return framed() == "false"; }));
}

// Rows clicked one after the other: the dotted frame goes with the click, and a row
// selected on the map and then clicked in the list has it too.
TEST_F(JourneyMapInput, OnlyTheClickedRowHasTheFocusFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPhotosOnTheMap());
    JpegListCtrl* list = List();
    for (int row : {1, 2})
    {
        ClickAt(RowOnScreen(row));
        ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return list->GetSelectedRow() == row; }));
        EXPECT_TRUE(list->BodyHasFocus());
        EXPECT_EQ(list->GetActiveRow(), row) << "the frame is not on the clicked row";
    }
    // The map has followed the selection; the marker clicked next is where it now shows.
    ExpectOneRingOn(2, "a click on the third row");
    wxPoint marker;
    ASSERT_TRUE(MarkerInView(1, &marker));
    ClickAt(marker);
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return list->GetSelectedRow() == 1; }));
    ClickAt(RowOnScreen(3));
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return list->GetSelectedRow() == 3; }));
    EXPECT_EQ(list->GetActiveRow(), 3) << "the frame is not on the clicked row";
}

} // namespace
