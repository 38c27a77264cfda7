#pragma once
// One transaction of the application framework: the one object it is held for, and a
// list of the objects taken into it, guarded by the list's own lock. Everything it holds
// lives at least as long as the transaction. The program opens no transaction; the
// framework's transaction manager keeps whatever is opened.

#include "foundation/XpSharedPtr.h"
#include "shell/XfObject.h"
#include "shell/XfSharedList.h"

class XfTransaction : public XfObject
{
public:
    explicit XfTransaction(const XpSharedPtr<XfObject>& held) : held_(held) {}

    const XpSharedPtr<XfObject>& GetHeld() const { return held_; }
    void Add(const XpSharedPtr<XfObject>& object) { objects_.Add(object); }
    size_t GetCount() { return objects_.GetCount(); }

private:
    XfSharedList<XfObject> objects_;
    const XpSharedPtr<XfObject> held_;
};
