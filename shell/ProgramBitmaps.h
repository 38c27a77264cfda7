#pragma once
// The program's own bitmaps, drawn in code so that no picture file has to travel with
// the program: the help button's four looks (134 disabled, 135 pushed, 136 normal, 137
// hot; 24 x 24), the next and previous arrows (147, 148), the delete picture (149;
// 20 x 20) and the empty picture list's hint (138; 64 x 64) are 32-bit with alpha,
// transparent around the figure; the default picture of a content without thumbnail
// (192; 22 x 18) is a plain 24-bit picture.
#include <memory>

#include "media/XpPixmap.h"

class ProgramBitmaps
{
public:
    static constexpr int kHelpDisabled = 134;
    static constexpr int kHelpPushed = 135;
    static constexpr int kHelpNormal = 136;
    static constexpr int kHelpHot = 137;
    static constexpr int kEmptyList = 138;
    static constexpr int kNext = 147;
    static constexpr int kPrevious = 148;
    static constexpr int kDelete = 149;
    static constexpr int kDefaultPicture = 192;

    // A new pixmap of the bitmap, or null for an id the program does not have.
    static std::unique_ptr<XpPixmapBase> Load(int id);
};
