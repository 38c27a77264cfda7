#pragma once
// Colours as the controls keep them: 0x00BBGGRR values, with -1 standing for "the
// system's colour" where a field allows it.
#include <cstdint>

#include <wx/colour.h>
#include <wx/settings.h>

class KfColorRef
{
public:
    static constexpr int kSystem = -1;

    static wxColour ToWx(int colorRef);
    static int FromWx(const wxColour& colour);
    // The colour of the system's button faces (COLOR_BTNFACE).
    static int ButtonFace();
    static int System(wxSystemColour which);
    static uint8_t Red(int colorRef) { return uint8_t(colorRef & 0xFF); }
    static uint8_t Green(int colorRef) { return uint8_t((colorRef >> 8) & 0xFF); }
    static uint8_t Blue(int colorRef) { return uint8_t((colorRef >> 16) & 0xFF); }
};
