#pragma once
// GTK, GLib, D-Bus, fontconfig and the web view keep allocations for the life of the
// process; the leak checker of sanitizer builds passes over those libraries only.
// Include from exactly one file of a test program: the checker looks for one definition.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\n"
           "leak:libfontconfig\nleak:libwx_gtk3u_core\nleak:libwx_baseu\nleak:libpango\nleak:"
           "libcairo\n"
           "leak:libharfbuzz\nleak:libatk\nleak:libdbus\nleak:libwebkit2gtk\nleak:"
           "libjavascriptcore\n";
}
