/*
 * Defines the event type and builds each message event with id 0.
 */
#include "shell/AppMessageEvent.h"

wxDEFINE_EVENT(EVT_APP_MESSAGE, AppMessageEvent);

AppMessageEvent::AppMessageEvent(int message, intptr_t wParam, intptr_t lParam)
    : wxEvent(0, EVT_APP_MESSAGE), message_(message), wParam_(wParam), lParam_(lParam)
{
}
