/*
 * Converts between slider positions and pixels. Narrowed gives the span the thumb's centre can
 * travel, and the conversions both ways use it, so clicks, drags and painting agree. Products are
 * widened to long long before dividing.
 */
#include "shell/KfSliderGeometry.h"

#include <algorithm>

namespace
{

// A client 30 high gives 21, one 20 high gives 12; under 16 it stays at 8.
int ThumbHeight(const wxSize& client)
{
    // Room is left below the thumb for the tick marks.
    return std::clamp(client.y - 8, 8, 21);
}

} // namespace

wxRect KfSliderGeometry::ChannelRect(const wxSize& client)
{
    const int thumbTop = 2;
    const int middle = thumbTop + ThumbHeight(client) / 2;
    const int width = std::max(client.x - 2 * kChannelInset, 0);
    return wxRect(kChannelInset, middle - 2, width, 4);
}

wxRect KfSliderGeometry::ThumbRect(const wxSize& client, int minimum, int maximum, int position)
{
    const int centre = PositionX(position, ChannelRect(client), kThumbWidth, minimum, maximum);
    return wxRect(centre - kThumbWidth / 2, 2, kThumbWidth, ThumbHeight(client));
}

// The halves round differently so that an odd thumb ends flush: for a channel at 10, 100 wide, and
// a thumb of 11, the centre runs from 15 to 104.
void KfSliderGeometry::Narrowed(const wxRect& channel, int thumbWidth, int* left, int* right)
{
    *left = channel.x + thumbWidth / 2;
    *right = channel.x + channel.width - (thumbWidth + 1) / 2;
}

KfSliderGeometry::Click KfSliderGeometry::ClickPosition(int x, const wxRect& channel,
                                                        int thumbWidth, int minimum, int maximum)
{
    int left = 0;
    int right = 0;
    Narrowed(channel, thumbWidth, &left, &right);
    if (x < left)
        return {minimum, true};
    if (x >= right)
        return {maximum, true};
    // The two tests above leave only left <= x < right, so the width is positive here. The
    // division rounds down: in 15 to 104 with range 0 to 100, x 60 gives 50.
    const long long width = right - left;
    return {int(minimum + (long long)(maximum - minimum) * (x - left) / width), false};
}

int KfSliderGeometry::NearestPosition(int x, const wxRect& channel, int thumbWidth, int minimum,
                                      int maximum)
{
    int left = 0;
    int right = 0;
    Narrowed(channel, thumbWidth, &left, &right);
    const long long width = right - left;
    if (width <= 0 || maximum <= minimum)
        return minimum;
    const long long offset = std::clamp<long long>(x - left, 0, width);
    // Adding half the width rounds to the nearest position: the same x 60 gives 51.
    return int(minimum + ((maximum - minimum) * offset + width / 2) / width);
}

int KfSliderGeometry::PositionX(int position, const wxRect& channel, int thumbWidth, int minimum,
                                int maximum)
{
    int left = 0;
    int right = 0;
    Narrowed(channel, thumbWidth, &left, &right);
    // An empty range would divide by zero below, so the thumb rests at the left end.
    if (maximum <= minimum)
        return left;
    const long long span = maximum - minimum;
    const long long offset = std::clamp<long long>(position - minimum, 0, span);
    return int(left + ((right - left) * offset + span / 2) / span);
}

std::array<int, 3> KfSliderGeometry::TickXs(const wxRect& channel, int thumbWidth)
{
    const int left = channel.x;
    const int right = channel.x + channel.width;
    // The outer ticks match the ends of the thumb centre's travel: that channel and thumb give 15,
    // 60 and 104.
    return {left + thumbWidth / 2, (left + right) / 2, right - (thumbWidth + 1) / 2};
}
