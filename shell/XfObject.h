#pragma once
// Root of the application framework's objects (notifications, transactions), so that
// they can be held through one shared pointer type.

class XfObject
{
public:
    XfObject() = default;
    virtual ~XfObject() = default;
    XfObject(const XfObject&) = delete;
    XfObject& operator=(const XfObject&) = delete;
};
