#pragma once
// A group of worker threads run at one priority. The program defines none.

class XfPriorityThreadGroup
{
public:
    virtual ~XfPriorityThreadGroup() = default;
    virtual int Run() = 0;
};
