// How captions and the status overlay's text are laid out in their boxes.

#include <gtest/gtest.h>

#include "shell/CLayerWindow.h"
#include "shell/KfDrawText.h"

namespace
{

// Every character 8 pixels wide, every line 10 high.
wxSize Fixed(const wxString& text)
{
    // Stands in for a real font, so expected positions can be calculated and do not depend on the
    // machine.
    return wxSize(int(text.length()) * 8, 10);
}

std::vector<KfDrawText::Line> Lay(const wxString& text, const wxRect& box, unsigned format,
                                  wxRect* covered = nullptr)
{
    // The covered rectangle is an optional result; most tests pass null and look at the lines
    // alone.
    return KfDrawText::Layout(text, box, format, Fixed, covered);
}

TEST(KfDrawText, OverlayTextWithALineBreakGoesTopLeftOnSeveralLines)
{
    const wxString text = wxS("first\nsecond");
    const unsigned format = CLayerWindow::FormatFor(text);
    // No single-line or centring flag is set, so the break is honoured and the text starts at the
    // top left.
    EXPECT_EQ(format, 0x800u);
    const auto lines = Lay(text, wxRect(0, 0, 200, 100), format);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, wxS("first"));
    EXPECT_EQ(lines[0].x, 0);
    EXPECT_EQ(lines[0].y, 0);
    EXPECT_EQ(lines[1].text, wxS("second"));
    EXPECT_EQ(lines[1].y, 10);
}

TEST(KfDrawText, OverlayTextWithoutALineBreakIsOneLineCentredVertically)
{
    const wxString text = wxS("Getting data");
    const unsigned format = CLayerWindow::FormatFor(text);
    // This is 0x800 plus single line (0x20) and vertical centring (0x4).
    EXPECT_EQ(format, 0x824u);
    const auto lines = Lay(text, wxRect(0, 0, 200, 100), format);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x, 0);
    // The line is 10 high in a box of 100, so it starts at (100 - 10) / 2 = 45.
    EXPECT_EQ(lines[0].y, 45);
}

TEST(KfDrawText, CutsASingleLineWithAnEllipsisWhenItDoesNotFit)
{
    // The map pane's footer format: single line, no prefix, end and word ellipsis.
    const unsigned footer = 0x48820;
    // Ten characters take 80 pixels and just fit. At 79 the dots need 24, leaving 55, which holds
    // six characters (48). At 10 even the dots are too wide but are kept. Without the ellipsis
    // flags the text comes back whole.
    EXPECT_EQ(Lay(wxS("abcdefghij"), wxRect(0, 0, 80, 10), footer)[0].text, wxS("abcdefghij"));
    EXPECT_EQ(Lay(wxS("abcdefghij"), wxRect(0, 0, 79, 10), footer)[0].text, wxS("abcdef..."));
    EXPECT_EQ(Lay(wxS("abcdefghij"), wxRect(0, 0, 10, 10), footer)[0].text, wxS("..."));
    EXPECT_EQ(Lay(wxS("abcdefghij"), wxRect(0, 0, 79, 10), KfDrawText::kSingleLine)[0].text,
              wxS("abcdefghij"));
}

TEST(KfDrawText, WrapsWordsAndAlignsEachLine)
{
    wxRect covered;
    // "one two" is 56 wide and fits in 64; adding "three" would make 104, so it wraps.
    const auto lines = Lay(wxS("one two three"), wxRect(5, 7, 64, 50),
                           KfDrawText::kWordBreak | KfDrawText::kCenter, &covered);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, wxS("one two"));
    EXPECT_EQ(lines[0].x, 5 + (64 - 56) / 2);
    EXPECT_EQ(lines[1].text, wxS("three"));
    EXPECT_EQ(lines[1].x, 5 + (64 - 40) / 2);
    EXPECT_EQ(lines[1].y, 17);
    // The width is that of the widest line and the height that of two lines, but the rectangle
    // starts at the box's corner, not at the centred text's x of 9.
    EXPECT_EQ(covered, wxRect(5, 7, 56, 20));

    const auto right = Lay(wxS("ab"), wxRect(0, 0, 64, 10), KfDrawText::kRight);
    EXPECT_EQ(right[0].x, 48);
    // A word wider than the box is broken only in edit-control mode.
    EXPECT_EQ(Lay(wxS("abcdefgh"), wxRect(0, 0, 32, 50), KfDrawText::kWordBreak).size(), 1u);
    // A width of 32 holds four characters, so the word is split in the middle.
    const auto broken = Lay(wxS("abcdefgh"), wxRect(0, 0, 32, 50),
                            KfDrawText::kWordBreak | KfDrawText::kEditControl);
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken[0].text, wxS("abcd"));
    EXPECT_EQ(broken[1].text, wxS("efgh"));
}

TEST(KfDrawText, HidesPrefixMarksUnlessToldNotTo)
{
    // A single mark disappears and a doubled one becomes one literal character.
    EXPECT_EQ(Lay(wxS("&Save && go"), wxRect(0, 0, 200, 10), 0)[0].text, wxS("Save & go"));
    EXPECT_EQ(Lay(wxS("&Save"), wxRect(0, 0, 200, 10), KfDrawText::kNoPrefix)[0].text,
              wxS("&Save"));
}

} // namespace
