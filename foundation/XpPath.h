#pragma once
// Pure text functions that take paths apart and put them together. Paths use '/' as
// their only separator ('\' is an ordinary character here); a folder path may or may
// not end with '/'; a file's extension is the text from its last '.'. The root "/"
// plays the part of a drive root: it keeps its separator wherever a trailing one would
// otherwise be dropped. Nothing here touches the disk, so every function may run on any
// thread.
//
// The names keep the "Backslash" wording of the rest of the system; they act on '/'.

#include "foundation/XpString.h"

constexpr wchar_t XP_PATH_SEPARATOR = L'/';

// The characters refused in a file name: backslash, slash, colon, comma, semicolon,
// asterisk, question mark, double quote, less-than, greater-than and vertical bar.
// Comma and semicolon are refused although the file system allows them, so that names
// stay usable on memory cards and on other systems.
const wchar_t* XpGetInvalidFileNameChars();
bool XpIsValidFileName(const XpString& name);

// Appends '/' unless the path already ends with one; an empty path becomes "/".
void XpPathAddBackslash(XpString& path);
// Removes one trailing '/'. The root "/" stays as it is: without its separator it would
// name the current folder instead.
void XpPathRemoveBackslash(XpString& path);
// A copy without one trailing '/'; the root "/" stays "/".
XpString XpPathNormalizeFolder(const XpString& path);

// The folder, a '/' when the folder is not empty and does not end with one, then the
// name without one leading '/'.
XpString XpPathCombine(const XpString& folder, const XpString& name);

// Splits a path (one trailing '/' ignored when the path has two characters or more) into
// the folder up to and including the last '/', the title, and the extension from the
// last '.' after that '/', the dot included. Each output is optional.
void XpPathSplit(const XpString& path, XpString* folder, XpString* title, XpString* extension);
XpString XpPathGetFolder(const XpString& path);
XpString XpPathGetFileTitle(const XpString& path);
// The text after the last '/' (all of it when there is none); trailing separators are
// skipped first, so "/dir/sub/" gives "sub".
XpString XpPathGetFileName(const XpString& path);
XpString XpPathGetExtension(const XpString& path);
// The last level of XpPathNormalizeFolder(path); empty for the root and the empty path.
XpString XpPathGetFolderName(const XpString& path);
