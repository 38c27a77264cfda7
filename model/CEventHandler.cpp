/*
 * Hands the command in each message to the base class's Execute, which owns it from there.
 */
#include "model/CEventHandler.h"

CEventHandler::CEventHandler() = default;

CEventHandler::~CEventHandler()
{
    // Stop reaches OnThreadEnd, which is pure virtual once the base destructor runs, so this call
    // belongs here.
    Stop();
}

void CEventHandler::OnThreadStart() {}

void CEventHandler::OnMessage(const XpMsg& msg)
{
    Execute(reinterpret_cast<IFCommand*>(msg.wParam));
}

void CEventHandler::OnThreadEnd() {}
