#pragma once
// Where the parts of a horizontal slider lie and what a point on it means: the channel
// along the middle, the thumb over the position, and the narrowed channel (half a thumb
// in from each end) along which positions are spread.
#include <array>

#include <wx/gdicmn.h>

class KfSliderGeometry
{
public:
    static constexpr int kThumbWidth = 11;
    static constexpr int kChannelInset = 8;

    static wxRect ChannelRect(const wxSize& client);
    static wxRect ThumbRect(const wxSize& client, int minimum, int maximum, int position);
    // The channel without half a thumb at each end: [left, right).
    static void Narrowed(const wxRect& channel, int thumbWidth, int* left, int* right);

    struct Click
    {
        int position = 0;
        // The click lay beyond an end of the narrowed channel.
        bool beyondEnd = false;
    };
    // The position under a click on the channel at x: the range's ends beyond the
    // narrowed channel's ends, else spread evenly and truncated.
    static Click ClickPosition(int x, const wxRect& channel, int thumbWidth, int minimum,
                               int maximum);
    // The nearest position to x, inside the range: for dragging the thumb.
    static int NearestPosition(int x, const wxRect& channel, int thumbWidth, int minimum,
                               int maximum);
    // The x of the thumb's centre at the position.
    static int PositionX(int position, const wxRect& channel, int thumbWidth, int minimum,
                         int maximum);
    // The three tick marks: start, centre and end of the range.
    static std::array<int, 3> TickXs(const wxRect& channel, int thumbWidth);
};
