#pragma once
// What a downloaded set must hold before it may take the installed templates' place:
// the map page that the map pane opens from the store, and every file a browser loads
// from the set when it shows that page: what the page names, what its style sheets name,
// what the pages and style sheets it names name in turn. A list that names only some
// files would otherwise replace a working set with one the map cannot show.

#include <string>
#include <vector>

#include "foundation/XpString.h"

class CTemplateSet
{
public:
    // The page the map pane opens from the store.
    static constexpr wchar_t kMapPage[] = L"cartela.html";

    // True when `folder` holds the map page and everything it loads.
    static bool HoldsMapPage(const XpString& folder);
    // The addresses in a page that a browser would load from the page's own folder, read
    // as a browser tokenises the page (src, href, srcset, data, poster, background,
    // xlink:href, url() and @import in style attributes and style elements), decoded
    // (character references, %XX, '\' as '/') and without query or fragment; addresses
    // with a scheme, absolute ones and anchors are not files of the set.
    static std::vector<std::string> LocalReferences(const std::string& page);
    // The same for a style sheet: its url() and @import addresses.
    static std::vector<std::string> StyleReferences(const std::string& sheet);
};
