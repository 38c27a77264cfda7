/*
 * Packs colours into ints with red lowest, dropping alpha, and unpacks them: red 255, green 128,
 * blue 0 gives 0x80FF.
 */
#include "shell/KfColorRef.h"

wxColour KfColorRef::ToWx(int colorRef)
{
    return wxColour(Red(colorRef), Green(colorRef), Blue(colorRef));
}

int KfColorRef::FromWx(const wxColour& colour)
{
    return int(colour.Red()) | int(colour.Green()) << 8 | int(colour.Blue()) << 16;
}

int KfColorRef::ButtonFace()
{
    return System(wxSYS_COLOUR_BTNFACE);
}

int KfColorRef::System(wxSystemColour which)
{
    return FromWx(wxSystemSettings::GetColour(which));
}
