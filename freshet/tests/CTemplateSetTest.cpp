#include <gtest/gtest.h>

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
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CTemplateSet::LocalReferences(c.page)) << c.why;
}

} // namespace
