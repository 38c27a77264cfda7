/*
 * Checks how CTemplateSet decides whether a folder holds a complete map page. The first test hands
 * page text straight to LocalReferences and compares the names it returns. The second writes real
 * files, so that HoldsMapPage has to follow references from the page into style sheets and on to
 * the files those load. Both run through tables whose rows name the syntax they cover.
 */
#include <gtest/gtest.h>

#include "foundation/tests/support/XpTestFolder.h"
#include "freshet/CTemplateSet.h"

namespace
{

using References = std::vector<std::string>;

// The completeness check finds what a browser would load: a reference it misses lets a
// set without that file replace working templates.
TEST(CTemplateSetTest, ReadsReferencesAsABrowserDoes)
{
    struct Case
    {
        const char* why;
        std::string page;
        References expected;
    };
    // Names are expected without query, fragment or outer white space, so "a.css?v=2" gives
    // "a.css". An empty list means that nothing in the page counts as a file of the set.
    const Case cases[] = {
        {"double and single quotes",
         "<link href=\"a.css\"><script src='b.js'></script>",
         {"a.css", "b.js"}},
        {"no quotes",
         "<script src=leaflet/leaflet.js></script><link href=c.css>",
         {"leaflet/leaflet.js", "c.css"}},
        {"names in upper or mixed case",
         "<SCRIPT SRC=\"a.js\"></SCRIPT><Link HREF='b.css'>",
         {"a.js", "b.css"}},
        {"white space around '='",
         "<script src =\n 'a.js'></script><img\tsrc\t=b.png>",
         {"a.js", "b.png"}},
        {"query and fragment",
         "<link href=\"a.css?v=2\"><img src=b.png#x><a href='c.html#top'>",
         {"a.css", "b.png", "c.html"}},
        {"white space inside the quotes", "<script src=\" a.js \"></script>", {"a.js"}},
        {"after other attributes", "<link rel=stylesheet type=\"text/css\" href=a.css>", {"a.css"}},
        {"'=' inside another value", "<a title=\"x src=no.js\" href=yes.html>", {"yes.html"}},
        {"addresses that are not files of the set",
         "<img src=\"https://t.example/a.png\"><a href=#top><a href=/abs.html>"
         "<a href=\"?q\"><a href=mailto:x@y><img src=\"\">",
         {}},
        {"other attributes that end in src or href", "<img data-src=a.png xhref=b.html>", {}},
        {"inside a comment",
         "<!-- <script src=old.js></script> --><script src=new.js>",
         {"new.js"}},
        {"inside a script's text",
         "<script>var s = '<img src=no.png>';</script ><img src=yes.png>",
         {"yes.png"}},
        {"upper case end tag",
         "<STYLE>a { b: '<img src=no.png>' }</Style><img src=yes.png>",
         {"yes.png"}},
        {"an attribute cut off at the end", "<script src=\"a.js", {"a.js"}},
    };
    // The lists must match in order as well as in content: the first row wants a.css before b.js,
    // as the page has them.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CTemplateSet::LocalReferences(c.page)) << c.why;
}

// A set holds the map page only when every file a browser would load for it is there:
// each page below loads one file more than the set may lack, and the set is whole only
// with it.
TEST(CTemplateSetTest, ASetIsWholeOnlyWithEveryFileABrowserLoads)
{
    struct Case
    {
        const char* why;
        std::string page;
        // These are written before the first check, so that the loaded file is the one still
        // lacking: in the srcset row icons/pin.png is present and the 2x candidate is not.
        std::vector<std::pair<std::string, std::string>> others;
        std::string loaded; // the file the browser loads, as it lies in the set
    };
    // The last row chains several steps: "./css\map.css" becomes css/map.css, "js/a%20b&amp;c.js"
    // becomes "js/a b&c.js", and "../img/mark.png" counts from the sheet's own folder css, which
    // gives img/mark.png.
    const Case cases[] = {
        {"an image candidate of a srcset",
         "<img srcset=\"icons/pin.png 1x, icons/pin-2x.png 2x\" src=icons/pin.png>",
         {{"icons/pin.png", "png"}},
         "icons/pin-2x.png"},
        {"an SVG image by xlink:href",
         "<svg><image xlink:href=\"icons/pin.svg\"/></svg>",
         {},
         "icons/pin.svg"},
        {"a url() in a style attribute",
         "<div style=\"background: url('tiles/blank.png') no-repeat\"></div>",
         {},
         "tiles/blank.png"},
        {"the data of an object", "<object data=legend.svg></object>", {}, "legend.svg"},
        {"a relative path with a ':' after its first '/'",
         "<script src=\"js/leaflet:1.9.js\"></script>",
         {},
         "js/leaflet:1.9.js"},
        {"an image that only a listed style sheet loads, beside that sheet",
         "<link rel=stylesheet href=leaflet/leaflet.css>",
         {{"leaflet/leaflet.css", ".a { background: url(images/layers.png) }"}},
         "leaflet/images/layers.png"},
        {"a style sheet that a listed style sheet imports",
         "<link rel=stylesheet href=cartela.css>",
         {{"cartela.css", "@import \"marks.css\";\n.b { color: red }"}},
         "marks.css"},
        {"a url() in a style element",
         "<style>.c { cursor: url(\"pin.cur\"), auto }</style>",
         {},
         "pin.cur"},
        {"after a comment closed with --!>",
         "<!-- an old note --!><script src=cartela.js></script>",
         {},
         "cartela.js"},
        {"an address with '.' and '..', '\\' for '/', %XX and &amp;",
         "<link rel=stylesheet href=\"./css\\map.css\"><script src=\"js/a%20b&amp;c.js\"></script>",
         {{"css/map.css", ".d { background: url(../img/mark.png) }"}, {"js/a b&c.js", "js"}},
         "img/mark.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Each case gets its own folder, since a file left by an earlier case could complete a
        // later set.
        XpTestFolder folder;
        const auto write = [&folder](const std::string& file, const std::string& bytes)
        {
            // Makes the parent folders one level at a time, outermost first: for
            // leaflet/images/layers.png that is "leaflet", then "leaflet/images". Levels that an
            // earlier file of the case brought along are skipped.
            for (size_t slash = file.find('/'); slash != std::string::npos;
                 slash = file.find('/', slash + 1))
                if (!folder.Exists(file.substr(0, slash)))
                    folder.MakeFolder(file.substr(0, slash));
            folder.Write(file, bytes);
        };
        write("cartela.html", "<html><head>" + c.page + "</head></html>");
        for (const auto& [file, bytes] : c.others)
            write(file, bytes);
        // Has to run before the loaded file is written. It proves that the reference was found;
        // the check after the write would also pass if the reference had been overlooked.
        EXPECT_FALSE(CTemplateSet::HoldsMapPage(folder.Path())) << "without " << c.loaded;
        // The same bytes serve for pictures, scripts and sheets. They contain no url() or @import,
        // so even marks.css asks for no further file.
        write(c.loaded, "<svg></svg>");
        EXPECT_TRUE(CTemplateSet::HoldsMapPage(folder.Path())) << "with " << c.loaded;
    }
}

} // namespace
