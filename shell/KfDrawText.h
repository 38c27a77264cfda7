#pragma once
// Text drawn into a box the way the controls' owners ask for it with the classic text
// format flags: one line or several, word wrapping, alignment, end ellipsis and '&'
// prefixes. The layout is separate from the drawing so that it can be checked on its own.
#include <functional>
#include <vector>

#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class KfDrawText
{
public:
    static constexpr unsigned kCenter = 0x1;
    static constexpr unsigned kRight = 0x2;
    static constexpr unsigned kVCenter = 0x4;
    static constexpr unsigned kBottom = 0x8;
    static constexpr unsigned kWordBreak = 0x10;
    static constexpr unsigned kSingleLine = 0x20;
    static constexpr unsigned kNoClip = 0x100;
    static constexpr unsigned kCalcRect = 0x400;
    static constexpr unsigned kNoPrefix = 0x800;
    static constexpr unsigned kEditControl = 0x2000;
    static constexpr unsigned kEndEllipsis = 0x8000;
    static constexpr unsigned kWordEllipsis = 0x40000;

    struct Line
    {
        wxString text;
        int x = 0;
        int y = 0;
    };
    // The width and height of one line of text.
    using Measure = std::function<wxSize(const wxString&)>;

    // The lines of the text as they are placed in the box, and the rectangle they cover
    // (left and top of the box, the widest line's width, all lines' height).
    static std::vector<Line> Layout(const wxString& text, const wxRect& box, unsigned format,
                                    const Measure& measure, wxRect* covered);
    // Draws the laid-out text with the DC's font and colours (nothing with kCalcRect) and
    // returns the rectangle it covers.
    static wxRect Draw(wxDC& dc, const wxString& text, const wxRect& box, unsigned format);

private:
    static wxString RemovePrefixes(const wxString& text);
    static wxString Ellipsize(const wxString& text, int width, const Measure& measure);
    static std::vector<wxString> Wrap(const wxString& paragraph, int width, bool breakWords,
                                      const Measure& measure);
    static int AlignedX(const wxRect& box, int lineWidth, unsigned format);
};
