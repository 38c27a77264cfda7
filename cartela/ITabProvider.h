#pragma once

#include <cstdint>

#include "cartela/CartelaApi.h"

class wxWindow;

namespace Cartela::Map
{

// The main program's keyboard focus ring. The library declares it for the main program
// and neither implements nor calls it.
class CARTELA_API ITabProvider
{
public:
    virtual ~ITabProvider() = default;
    // The window's index in the ring; -1 when it is no window.
    virtual int32_t AddWindow(wxWindow* window) = 0;
    virtual void FocusNext() = 0;
    virtual void FocusPrevious() = 0;
    virtual void SetFocusWindow(wxWindow* window, bool focus) = 0;
    virtual wxWindow* GetFocusWindow() = 0;
    virtual bool ReplaceWindow(wxWindow* oldWindow, wxWindow* newWindow) = 0;
    virtual bool SetWindowAt(int32_t index, wxWindow* window) = 0;
};

} // namespace Cartela::Map
