#pragma once
// Resizing a 24-bit pixmap in place to an exact size, and cropping it in place. The look
// of every thumbnail comes from these kernels: exact area averaging when shrinking, a
// four-point cubic when enlarging, short cuts for the exact factors 2 and 3.
#include <cstdint>

#include "foundation/XpError.h"
#include "media/XpPixmap.h"
#include "media/XpRect.h"

// 0 when done or when the size is already right; XP_E_GENERIC for an empty pixmap or a
// size that is not positive; XP_E_OUT_OF_MEMORY when a pixmap cannot be created (the
// pixmap is unchanged when the temporary failed, empty when its own new block failed).
XpError XpPixmapResize(XpPixmapBase& pixmap, int width, int height);
// 0; XP_E_GENERIC for a rectangle outside the pixmap or of no area; XP_E_OUT_OF_MEMORY.
XpError XpPixmapCrop(XpPixmapBase& pixmap, XpRect rect);

// The 16.16 weights of the cubic for one fraction t, in the order pixel before, at, after
// and second after (exposed for tests of the kernel's arithmetic).
void XpScaleCubicWeights(double t, int32_t weights[4]);
