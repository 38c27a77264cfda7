#pragma once
// A memory file under the name the shared movie-group classes use for one: it behaves
// exactly as XpMemoryFile, with every operation taken from it, and a holder of any
// memory or abstract file can hold it. Nothing in this program makes one.

#include "foundation/XpMemoryFile.h"

class KfStpFile : public XpMemoryFile
{
public:
    using XpMemoryFile::XpMemoryFile;
};
