/*
 * Feeds arbitrary bytes to the property list reader and checks that saving is stable: the
 * dictionary read from them is saved, loaded into a second one and saved again, and both texts
 * must match.
 */
#include "foundation/tests/support/PlistFuzzOne.h"

#include "foundation/XpIniDict.h"
#include "foundation/XpIniXml.h"
#include "foundation/tests/support/FuzzReplay.h"

void PlistFuzzOne(const uint8_t* data, size_t size)
{
    XpIniDict dict;
    // A failed load is accepted here, because damaged input may be refused; only the text saved
    // from the dictionary has to load with XP_S_OK.
    XpIniXml::LoadBytes(dict, data, size);
    XpString saved;
    XpIniXml::SaveText(dict, &saved);
    XpIniDict again;
    fuzzreplay::Require(XpIniXml::LoadText(again, saved) == XP_S_OK, "a saved list reads back");
    XpString resaved;
    XpIniXml::SaveText(again, &resaved);
    fuzzreplay::Require(resaved == saved, "a read-back list saves the same");
}

std::vector<std::vector<uint8_t>> PlistFuzzSeeds()
{
    // The first seed covers many value types, nested and empty containers and an escaped
    // ampersand. The second is a real number written with a decimal comma.
    return {
        fuzzreplay::Bytes(R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>XMLFileType</key><string>ContentInfoXML</string>
<key>Count</key><integer>-42</integer><key>Real</key><real>3e+225</real><key>Tiny</key><real>1e-20</real>
<key>On</key><true/><key>Off</key><false/><key>Data</key><data>00ab7f</data>
<key>When</key><date>2008:05:12T13:45:07Z</date>
<key>ContentsGroupList</key><array>
 <dict><key>ContentsList</key><array>
  <dict><key>Files</key><array><string>/p/a.jpg</string><string>/p/a &amp; b.thm</string></array><key>Selected</key><true/></dict>
 </array></dict>
 <array><array/><dict/></array>
</array></dict></plist>)"),
        fuzzreplay::Bytes(
            "<plist version=\"1.0\"><dict><key>r</key><real>0,5</real></dict></plist>"),
    };
}
