#pragma once

// The three times of a file, as local date-times.

#include "foundation/XpDateTime.h"

struct XpFileTime
{
    XpDateTime creation;
    XpDateTime modification;
    XpDateTime access;

    void TouchAll() { creation = modification = access = XpDateTime::Now(); }

    void TouchAccessTime() { access = XpDateTime::Now(); }
};
