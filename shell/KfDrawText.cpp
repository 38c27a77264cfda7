/*
 * Turns text and format flags into placed lines and draws them. Draw passes Layout a function that
 * measures with its DC. Layout removes the prefixes, makes rows with Ellipsize or Wrap where the
 * flags ask for it, and places each with AlignedX. No state is kept between calls.
 */
#include "shell/KfDrawText.h"

#include <algorithm>

#include <wx/tokenzr.h>

std::vector<KfDrawText::Line> KfDrawText::Layout(const wxString& text, const wxRect& box,
                                                 unsigned format, const Measure& measure,
                                                 wxRect* covered)
{
    const wxString shown = (format & kNoPrefix) != 0 ? text : RemovePrefixes(text);
    // One sample sets the height of every row, so empty rows take up space too.
    const int lineHeight = measure(wxS("Ag")).GetHeight();
    std::vector<wxString> rows;
    if ((format & kSingleLine) != 0)
    {
        wxString line = shown;
        line.Replace(wxS("\r"), wxEmptyString);
        line.Replace(wxS("\n"), wxEmptyString);
        if ((format & (kEndEllipsis | kWordEllipsis)) != 0)
            line = Ellipsize(line, box.GetWidth(), measure);
        rows.push_back(line);
    }
    else
    {
        wxString body = shown;
        body.Replace(wxS("\r"), wxEmptyString);
        // The '\0' escape character turns off wxSplit's escaping, so backslashes in the text stay.
        for (const wxString& paragraph : wxSplit(body, '\n', '\0'))
        {
            if ((format & kWordBreak) == 0)
            {
                rows.push_back(paragraph);
                continue;
            }
            for (const wxString& row :
                 Wrap(paragraph, box.GetWidth(), (format & kEditControl) != 0, measure))
                rows.push_back(row);
        }
    }

    // Only single-line text moves down. With top 10, box height 30 and line height 16, kVCenter
    // gives 17 and kBottom 24; GetBottom is the last row inside the box, hence the + 1.
    int top = box.GetTop();
    if ((format & kSingleLine) != 0 && (format & kVCenter) != 0)
        top = box.GetTop() + (box.GetHeight() - lineHeight) / 2;
    else if ((format & kSingleLine) != 0 && (format & kBottom) != 0)
        top = box.GetBottom() + 1 - lineHeight;

    std::vector<Line> lines;
    int widest = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int width = rows[i].empty() ? 0 : measure(rows[i]).GetWidth();
        widest = std::max(widest, width);
        lines.push_back({rows[i], AlignedX(box, width, format), top + int(i) * lineHeight});
    }
    if (covered != nullptr)
        *covered = wxRect(box.GetLeft(), box.GetTop(), widest, int(rows.size()) * lineHeight);
    return lines;
}

wxRect KfDrawText::Draw(wxDC& dc, const wxString& text, const wxRect& box, unsigned format)
{
    wxRect covered;
    const std::vector<Line> lines = Layout(
        text, box, format, [&dc](const wxString& line) { return dc.GetTextExtent(line); },
        &covered);
    if ((format & kCalcRect) != 0)
        return covered;
    const bool clip = (format & kNoClip) == 0;
    if (clip)
        dc.SetClippingRegion(box);
    for (const Line& line : lines)
        dc.DrawText(line.text, line.x, line.y);
    if (clip)
        dc.DestroyClippingRegion();
    return covered;
}

// '&' marks a keyboard cue and is not shown; "&&" shows one '&'.
wxString KfDrawText::RemovePrefixes(const wxString& text)
{
    wxString result;
    for (size_t i = 0; i < text.length(); ++i)
    {
        // Skipping the first '&' copies whatever follows, even another '&': "A&&B &File" becomes
        // "A&B File". A lone '&' at the end is dropped.
        if (text[i] == '&' && i + 1 < text.length())
            ++i;
        else if (text[i] == '&')
            continue;
        result += text[i];
    }
    return result;
}

wxString KfDrawText::Ellipsize(const wxString& text, int width, const Measure& measure)
{
    if (text.empty() || measure(text).GetWidth() <= width)
        return text;
    const wxString dots = wxS("...");
    size_t keep = text.length();
    // With characters 10 wide and a width of 60, "Settings" becomes "Set...". At keep 0 the dots
    // are returned even if they don't fit.
    while (keep > 0 && measure(text.Left(keep) + dots).GetWidth() > width)
        --keep;
    return text.Left(keep) + dots;
}

std::vector<wxString> KfDrawText::Wrap(const wxString& paragraph, int width, bool breakWords,
                                       const Measure& measure)
{
    std::vector<wxString> rows;
    wxString row;
    for (const wxString& word : wxSplit(paragraph, ' ', '\0'))
    {
        const wxString candidate = row.empty() ? word : row + wxS(" ") + word;
        // The candidate equals the word when the row is still empty; a too wide first word is then
        // taken without pushing an empty row.
        if (measure(candidate).GetWidth() <= width || candidate == word)
        {
            row = candidate;
        }
        else
        {
            rows.push_back(row);
            row = word;
        }
        // A word wider than the box is cut between characters only when asked to.
        while (breakWords && row.length() > 1 && measure(row).GetWidth() > width)
        {
            // With characters 10 wide and a width of 35, "abcdefgh" gives "abc" and "def", and
            // "gh" stays open for the next word. As fit never drops below 1, each pass uses up a
            // character and the loop ends.
            size_t fit = row.length() - 1;
            while (fit > 1 && measure(row.Left(fit)).GetWidth() > width)
                --fit;
            rows.push_back(row.Left(fit));
            row = row.Mid(fit);
        }
    }
    // Pushed even when empty, so a blank paragraph keeps its row.
    rows.push_back(row);
    return rows;
}

int KfDrawText::AlignedX(const wxRect& box, int lineWidth, unsigned format)
{
    // kCenter wins over kRight. A line wider than the box gets a negative offset and starts left
    // of it.
    if ((format & kCenter) != 0)
        return box.GetLeft() + (box.GetWidth() - lineWidth) / 2;
    if ((format & kRight) != 0)
        return box.GetLeft() + box.GetWidth() - lineWidth;
    return box.GetLeft();
}
