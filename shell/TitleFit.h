#pragma once
// Small windows sized to their controls can be narrower than their own title: the window
// manager then cuts the title in the middle ("Abo...mark"). A window widened to the
// title's width, plus room for the title bar's icon and buttons, shows it whole.

class wxTopLevelWindow;

class TitleFit
{
public:
    // Call once the window has its sizer; widens it when its title needs
    // more room, never makes it narrower.
    static void Widen(wxTopLevelWindow* window);
};
