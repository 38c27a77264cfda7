#pragma once
// What a downloaded set must hold before it may take the installed templates' place:
// the map page that the map pane opens from the store, and every file that page loads
// by a relative address. A list that names only some files would otherwise replace a
// working set with one the map cannot show.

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
    // The relative addresses in a page's src and href attributes, read as a browser reads
    // them (names in any case, values quoted or not), without query or fragment;
    // addresses with a scheme, absolute ones and anchors are not files of the set.
    static std::vector<std::string> LocalReferences(const std::string& page);
};
