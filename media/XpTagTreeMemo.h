#pragma once
// The plain tag trees of the files read last, each kept under the identity of its file
// (XpFile::GetIdentity) and the reader that parsed it: detecting a picture, reading its
// record and loading its thumbnail ask for the same tree one after another, and the file
// is parsed once for all three. A changed file has another identity and is parsed anew.
// The trees are shared, also between threads: a tree that came from here is never changed.
#include <functional>
#include <string>

#include "foundation/XpError.h"
#include "foundation/XpSharedPtr.h"

class XpTiffTagManager;

class XpTagTreeMemo
{
public:
    using Loader = std::function<XpSharedPtr<XpTiffTagManager>(XpError* error)>;

    // The tree kept for `key`, or what `load` gives (kept for the next question, also
    // when it is empty, with its error). An empty key keeps nothing.
    static XpSharedPtr<XpTiffTagManager> Get(const std::string& key, const Loader& load,
                                             XpError* error);
    // How many trees are kept at most: a few pictures' worth, so memory stays small.
    static constexpr size_t kCapacity = 32;
};
