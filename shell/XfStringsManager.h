#pragma once
// The text source over one loaded strings file: key paths such as
// "Strings/ApplicationName" name text nodes or dictionaries with a "Name" text; a text
// starting with "::/" refers to another key from the root, one starting with "::" to a
// sibling (or another choice of the same choice dictionary). Every failure gives an
// empty text.
//
// Filled once at start-up, then only read, so lookups run on any thread without a lock.

#include "foundation/XpError.h"
#include "foundation/XpString.h"

class XpIniDict;

class XfStringsManager
{
public:
    XfStringsManager();
    virtual ~XfStringsManager();
    XfStringsManager(const XfStringsManager&) = delete;
    XfStringsManager& operator=(const XfStringsManager&) = delete;

    // Replaces the dictionary's content with the file's; an empty path fails.
    XpError Load(const XpString& path);
    XpString GetText(const XpString& keyPath) const;
    // The text of a choice dictionary's child named by the choice, else of its "Other".
    XpString GetChoiceText(const XpString& keyPath, const XpString& choice) const;

    // A file is ours, but a chain of references that comes back on itself would recurse
    // without end: a chain longer than this gives an empty text.
    static constexpr int kMaxReferenceDepth = 16;

private:
    XpString TextAt(const XpString& keyPath, int depth) const;
    XpString ChoiceAt(const XpString& keyPath, const XpString& choice, int depth) const;
    XpString ResolveText(const XpString& keyPath, const XpString& text, int depth) const;
    XpString ResolveChoice(const XpString& keyPath, const XpString& text, int depth) const;

    XpIniDict* dictionary_;
};
