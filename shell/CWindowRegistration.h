#pragma once
// Registers a window with CWindowRegistry for the length of its life: a member of the
// window class, so that work queued for the window after it has gone is dropped.

#include "shell/CWindowRegistry.h"

class CWindowRegistration
{
public:
    explicit CWindowRegistration(wxEvtHandler* handler) : handler_(handler)
    {
        CWindowRegistry::Register(handler_);
    }
    ~CWindowRegistration() { CWindowRegistry::Unregister(handler_); }
    CWindowRegistration(const CWindowRegistration&) = delete;
    CWindowRegistration& operator=(const CWindowRegistration&) = delete;

private:
    wxEvtHandler* handler_;
};
