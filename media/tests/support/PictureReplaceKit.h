#pragma once
// What the tests of a picture's replacement share: a writer that copies the picture with a
// mark, as a real writer copies it with a change, and the moves another program makes.
#include <string>

#include "foundation/XpError.h"
#include "foundation/XpString.h"

class XpAbstractFile;

XpString Wide(const std::string& path);
// Copies the source and adds "+GPS".
XpError CopyWithMark(XpAbstractFile& source, XpAbstractFile& target);
// Appends by the file's name, as another program that opens, writes and closes it.
void AppendByName(const std::string& path, const std::string& bytes);
