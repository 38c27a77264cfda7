#pragma once
// The root of a path: the folder of the mount that holds it, which plays the part of a
// drive root ("C:\") here. Memory-card index files and the camera folders are looked for
// there.

#include "foundation/XpString.h"

// The mount point of the longest mount above the path (see XpMountTable), without a
// trailing '/' unless it is "/". Empty for a relative path, or when the mount table
// cannot be read or lists no mount above the path. Only the text of the path counts: "."
// and ".." levels are resolved in the text, links are not followed.
XpString XpPathGetRoot(const XpString& path);
