// The page calls: the text form of every argument, and script source that carries any
// text as data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartela/IWebPane.h"
#include "cartela/MapResult.h"
#include "cartela/PageScript.h"

namespace
{

using Cartela::Map::MapView::PageScript;

// A pane that keeps the source of each script in order and runs none of it. It reports a window
// that exists and is shown, and its other operations do nothing, so the tests see exactly the text
// PageScript produced.
class ScriptSink : public Cartela::Map::MapView::IWebPane
{
public:
    std::vector<std::string> scripts;

    bool Create(wxWindow*, const Cartela::Map::MapView::MapRect&, Kind) override { return true; }
    bool HasWindow() const override { return true; }
    void Load(const std::wstring&) override {}
    void Show(bool) override {}
    bool IsShown() const override { return true; }
    void Move(const Cartela::Map::MapView::MapRect&) override {}
    void Refresh() override {}
    void RunScript(const std::string& script) override { scripts.push_back(script); }
    void RequestWake() override {}
    void Destroy() override {}
};

// Arc-minutes are divided by 60 and written with twelve significant digits, not twelve decimals:
// 2100.5 gives 35.0083333333 with ten decimals, 8340.25 gives 139.004166667 with nine. Trailing
// zeros go, and a very small value takes exponent form, as 0.0003 / 60 = 5e-06 shows.
TEST(PageScriptTest, CoordinatesAreDegreesWithTwelveSignificantDigits)
{
    const struct
    {
        double arcMinutes;
        const wchar_t* text;
    } cases[] = {
        {2100.5, L"35.0083333333"},
        {8340.25, L"139.004166667"},
        {-2100.5, L"-35.0083333333"},
        {2100, L"35"},
        {0, L"0"},
        {-10800, L"-180"},
        {0.0003, L"5e-06"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageScript::CoordinateText(c.arcMinutes), c.text) << c.arcMinutes;
}

TEST(PageScriptTest, IntegersFlagsAndStatusWords)
{
    EXPECT_EQ(PageScript::IntegerText(0x10001), L"65537");
    // Integers are written as unsigned 32-bit values, so -1 comes out as 2^32 - 1.
    EXPECT_EQ(PageScript::IntegerText(-1), L"4294967295");
    EXPECT_EQ(PageScript::FlagText(true), L"1");
    EXPECT_EQ(PageScript::FlagText(false), L"0");
    // Statuses 2 and 3 are the two tested values that give "normal"; the values around them,
    // including 0 and -1, give "out".
    for (int32_t status : {2, 3})
        EXPECT_EQ(PageScript::StatusText(status), L"normal") << status;
    for (int32_t status : {1, 5, 4, -1, 0})
        EXPECT_EQ(PageScript::StatusText(status), L"out") << status;
}

TEST(PageScriptTest, EveryTextTravelsAsAnEscapedJsonString)
{
    const struct
    {
        // The cases above 0xFFFF need a 32-bit wchar_t; a 16-bit one would cut 0x1F600 down to
        // 0xF600 before the call.
        std::wstring text;
        std::string literal;
    } cases[] = {
        {L"plain", "\"plain\""},
        {L"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {L"line\nbreak\ttab", "\"line\\u000abreak\\u0009tab\""},
        {L"\");alert(1);(\"", "\"\\\");alert(1);(\\\"\""},
        {L"</script>", "\"\\u003c/script\\u003e\""},
        {L"\u2028", "\"\\u2028\""},
        {L"\u00e9", "\"\\u00e9\""},
        {std::wstring(1, wchar_t(0x1F600)), "\"\\ud83d\\ude00\""},
        // A file name byte that was not UTF-8 stays a lone surrogate, still a valid literal.
        {std::wstring(1, wchar_t(0xDCFF)), "\"\\udcff\""},
        {std::wstring(1, wchar_t(0x110000)), "\"\\ufffd\""},
        {std::wstring(1, L'\0'), "\"\\u0000\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageScript::JsonString(c.text), c.literal);
}

// Builds real calls through the sink and compares their complete source, which fixes the function
// names, the argument order and the quoting of numbers as strings.
TEST(PageScriptTest, CallsNameTheFunctionAndPassEveryArgumentAsText)
{
    PageScript script;
    ScriptSink page;
    // Before a page is attached nothing is called.
    EXPECT_EQ(script.CreateMarker(65537, GeoPosition(8340.25, 2100.5), 2, false),
              Cartela::Map::kMapFail);
    script.Attach(&page);
    EXPECT_EQ(script.CreateMarker(65537, GeoPosition(8340.25, 2100.5), 2, false),
              Cartela::Map::kMapOk);
    LogTrackInfo track;
    track.id = 0x20000;
    track.name = L"a\"b";
    // Longitude 60 and latitude -60 arc-minutes become 1 and -1 degrees. The call sends latitude
    // first, so start and end appear as "-1", "1", "0.5", "2".
    track.start = TimedGeoPosition(GeoPosition(60, -60), 0);
    track.end = TimedGeoPosition(GeoPosition(120, 30), 0);
    track.encodedPoints = L"_p~iF~ps|U";
    track.encodedLevels = L"PP";
    script.CreateLogTrack(track);
    script.AdjustMapViewScope(GeoPosition(8340, 2160), GeoPosition(8400, 2100));
    script.HideInformation();
    // The list starts with the marker made after Attach, which also proves that the refused call
    // before it was not kept for later.
    EXPECT_EQ(page.scripts,
              (std::vector<std::string>{
                  "cartelaInvoke(\"OnCreateMarker\",[\"65537\",\"35.0083333333\","
                  "\"139.004166667\",\"normal\",\"0\"]);",
                  "cartelaInvoke(\"OnCreateLogTrack\",[\"131072\",\"a\\\"b\",\"\",\"\",\"-1\","
                  "\"1\",\"0.5\",\"2\",\"_p~iF~ps|U\",\"PP\"]);",
                  // south, west, north, east
                  "cartelaInvoke(\"OnAdjustMapViewScope\",[\"35\",\"139\",\"36\",\"140\"]);",
                  "cartelaInvoke(\"OnHideInfomation\",[]);",
              }));
}

} // namespace
