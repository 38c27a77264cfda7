// The page's notifications: how texts are cut and read, and which call each one makes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cartela/IInternalLogTrackManager.h"
#include "cartela/IInternalMarkerManager.h"
#include "cartela/PageNotifyTable.h"
#include "support/FakeMapPage.h"

namespace
{

using Cartela::Map::MapView::PageNotifyTable;

std::string Number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Prints latitude before longitude, the reverse of the GeoPosition constructor. The pointer is
// read unchecked, so a null position would crash the test rather than fail it.
std::string Where(const GeoPosition* p)
{
    return "(" + Number(p->latitude) + " " + Number(p->longitude) + ")";
}

// Every manager the table calls, writing each call down with who sent it.
class Recorder : public CartelaTest::FakeMapPage,
                 public Cartela::Map::Marker::IInternalMarkerManager,
                 public Cartela::Map::LogTrack::IInternalLogTrackManager
{
public:
    Recorder() : FakeMapPage(true) {}

    const void* view = nullptr;
    std::vector<std::string> calls;

    // Compares addresses only, so the sender is never read and can be an object of any type. The
    // view field must be set before a call arrives, because the word is chosen then and not when
    // the test compares.
    std::string From(const void* sender) const { return sender == view ? "view" : "other"; }

    void MoveMarker(const void* sender, int32_t id, const GeoPosition* p) override
    {
        calls.push_back("move " + std::to_string(id) + " " + Where(p) + " " + From(sender));
    }
    void RevertMarkerPosition(const void* sender, int32_t id, int32_t source) override
    {
        calls.push_back("revert " + std::to_string(id) + " " + std::to_string(source) + " " +
                        From(sender));
    }
    void SetMarkerSelection(const void* sender, int32_t id, bool select, bool scroll) override
    {
        // The two flags are written side by side: "11" is select with scroll. The track version
        // below uses the same form, where "10" is select without scroll.
        calls.push_back("select marker " + std::to_string(id) + " " + std::to_string(select) +
                        std::to_string(scroll) + " " + From(sender));
    }
    void SetLogTrackSelection(const void* sender, int32_t id, bool select, bool scroll) override
    {
        calls.push_back("select track " + std::to_string(id) + " " + std::to_string(select) +
                        std::to_string(scroll) + " " + From(sender));
    }
    // These two leave no entry, so a call to either would not show up in a comparison of the
    // calls.
    void PlaceWaitingMarkers() override {}
    void PlaceWaitingTracks() override {}
    void NotifyZoom(const void* sender, int32_t zoom) override
    {
        calls.push_back("zoom " + std::to_string(zoom) + " " + From(sender));
    }
    void NotifyScopeChanged(const void* sender, int32_t level, const GeoPosition* nw,
                            const GeoPosition* se) override
    {
        // Writes the corners as they arrive, north-west first. The page sends south 35.1, west
        // 139.2, north 35.9, east 140.1, so the table has to regroup them into (35.9 139.2) and
        // (35.1 140.1).
        calls.push_back("scope " + std::to_string(level) + " " + Where(nw) + " " + Where(se) + " " +
                        From(sender));
    }
    void NotifyLoadComplete(int32_t result) override
    {
        // Load and connect results come without a sender, so their texts have no "view" or "other"
        // at the end.
        calls.push_back("loaded " + std::to_string(result));
    }
    void NotifyLoadError(int32_t result) override
    {
        calls.push_back("load error " + std::to_string(result));
    }
    int32_t NotifyConnectResult(int32_t result) override
    {
        calls.push_back("connect " + std::to_string(result));
        return 0;
    }
    int32_t NotifyNavigate(const void* /*sender*/, int32_t value) override
    {
        // The sender is left out of this text, so the navigate case does not check who sent the
        // call.
        calls.push_back("navigate " + std::to_string(value));
        return 0;
    }
};

struct Case
{
    const char* address;
    // The result expected from Intercept. It is separate from the calls: an address with a known
    // prefix but an unknown name, or with too few arguments, is still intercepted although its
    // list of calls is empty.
    bool intercepted;
    std::vector<std::string> calls;
};

// Runs each address through a table of its own and compares both the return value and the complete
// list of calls, so an extra call fails a case just as a missing one does.
TEST(PageNotifyTableTest, EachNotificationMakesItsCallWithTheViewAsSender)
{
    // Only the address of this variable matters: the table gets it as the sender to pass on, and
    // From compares against it.
    int viewObject = 0;
    const Case cases[] = {
        {"http://app@selectmarkernotify@65537/", true, {"select marker 65537 11 view"}},
        {"http://app@onzoommapviewnotify@12/", true, {"zoom 12 view"}},
        // Area reports are degrees: level, south, west, north, east.
        {"http://app@onmapviewscopechangednotify@10@35.1@139.2@35.9@140.1/",
         true,
         {"scope 10 (35.9 139.2) (35.1 140.1) view"}},
        // Dropped markers come in arc-minutes, unconverted.
        {"http://app@moveendmarkernotify@65537@2100.5@8340.25/",
         true,
         {"move 65537 (2100.5 8340.25) view"}},
        {"http://app@moveendmarkernotify@65537@-2100.5@-8340.25/",
         true,
         {"move 65537 (-2100.5 -8340.25) view"}},
        // A number that cannot be read leaves the invalid position's value.
        {"http://app@moveendmarkernotify@65537@x@8340.25/",
         true,
         {"move 65537 (5401 8340.25) view"}},
        {"http://app@moveendmarkernotify@65537@nan@inf/", true, {"move 65537 (5401 10801) view"}},
        {"http://app@sendmarkercommandnotify@65537@whatever/", true, {"revert 65537 1 view"}},
        {"http://app@selectlogtracknotify@131072/", true, {"select track 131072 10 view"}},
        {"http://app@onmapviewloadcompletenotify@0/", true, {"loaded 0"}},
        {"http://app@onmapviewloaderrornotify@3/", true, {"load error 3"}},
        {"http://app@ongooglemapconnectnotify@1/", true, {"connect 1"}},
        {"http://app@onmapviewnavigatenotify@7/", true, {"navigate 7"}},
        // The prefix word in any case; the name only as the page sends it.
        {"http://APP@onzoommapviewnotify@3/", true, {"zoom 3 view"}},
        {"http://app@SelectMarkerNotify@65537/", true, {}},
        {"http://app@nosuchnotify@1/", true, {}},
        // Too few arguments: nothing, but still no navigation.
        {"http://app@selectmarkernotify/", true, {}},
        {"http://app@onmapviewscopechangednotify@10@35.1@139.2@35.9/", true, {}},
        // An empty argument keeps its place and reads as 0.
        {"http://app@onmapviewscopechangednotify@@35.1@139.2@35.9@140.1/",
         true,
         {"scope 0 (35.9 139.2) (35.1 140.1) view"}},
        {"http://app@onzoommapviewnotify@@5/", true, {"zoom 0 view"}},
        // Not a notification at all.
        {"http://example.org/", false, {}},
        {"", false, {}},
        {"http://ap", false, {}},
    };
    for (const Case& c : cases)
    {
        // A new recorder and table for every case keep the calls of one address out of the next
        // comparison.
        Recorder recorder;
        recorder.view = &viewObject;
        PageNotifyTable table(&viewObject);
        // One recorder plays all three managers, so calls meant for different managers land in a
        // single list in the order they were made.
        table.SetManagers(&recorder, &recorder, &recorder);
        const std::string address = c.address;
        // Widens the address one char at a time, which is right for ASCII only; the addresses
        // above hold nothing else. Intercept has to run before the recorded calls are compared.
        EXPECT_EQ(table.Intercept(std::wstring(address.begin(), address.end())), c.intercepted)
            << address;
        EXPECT_EQ(recorder.calls, c.calls) << c.address;
    }
}

// Leading blanks and one sign are accepted, then digits are read up to the first other character,
// so "12abc" gives 12. Text without digits gives 0, and a value outside 32 bits stops at the
// nearest limit instead of wrapping: -99999999999 becomes INT32_MIN.
TEST(PageNotifyTableTest, IntegersAreReadLikeTheProtocolSays)
{
    const struct
    {
        const wchar_t* text;
        int32_t value;
    } cases[] = {
        {L"65537", 65537},
        {L"  -12", -12},
        {L"+7", 7},
        {L"12abc", 12},
        {L"abc", 0},
        {L"", 0},
        {L"-", 0},
        {L"2147483647", 2147483647},
        {L"99999999999999999999", 2147483647},
        {L"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageNotifyTable::ReadInteger(c.text), c.value) << c.text;
}

// An empty piece between two separators is kept, but a single separator at the end adds none:
// "app@@1@" gives "app", "" and "1". Keeping the middle piece is what stops later arguments from
// moving up a place, as in the zoom case with "@@5", which reads 0 and not 5.
TEST(PageNotifyTableTest, SplittingKeepsEmptyPieces)
{
    using Pieces = std::vector<std::wstring>;
    // Empty text gives no pieces at all, not one empty piece.
    EXPECT_EQ(PageNotifyTable::Split(L""), Pieces{});
    EXPECT_EQ(PageNotifyTable::Split(L"app@name"), (Pieces{L"app", L"name"}));
    EXPECT_EQ(PageNotifyTable::Split(L"app@name@"), (Pieces{L"app", L"name"}));
    EXPECT_EQ(PageNotifyTable::Split(L"app@@1@"), (Pieces{L"app", L"", L"1"}));
}

} // namespace
