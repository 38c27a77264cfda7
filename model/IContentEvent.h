#pragma once

#include "model/ContentAddRefusal.h"

// Listener of the content list. Calls arrive on the dispatcher's handler threads or on
// the thread doing the work (adding and removing); an implementation never touches a
// window from them, it hands the work to its window.
class IContentEvent
{
public:
    virtual ~IContentEvent() = default;
    // position -1 when nothing is selected any more.
    virtual void OnContentSelected(int position, bool flag) = 0;
    // kind 6: the user dragged the marker; -1: the map library moved it; 0 to 5: the
    // reason code of the matching pass that rematched the content.
    virtual void OnContentDataChanged(int position, int kind) = 0;
    virtual void OnContentAddBegin() = 0;
    virtual void OnContentAdded(int position, int contentId) = 0;
    // The files the add did not list and why, in the order of the add; told just before
    // OnContentAddEnd, only when there are some. Only the list that reports them to the
    // user listens, so the others keep this empty body.
    virtual void OnContentAddRefused(const ContentAddRefusals&) {}
    // resultBits: the OR of the per-file results of the add.
    virtual void OnContentAddEnd(int resultBits) = 0;
    virtual void OnContentSetEmpty() = 0;
    // kind 0 one content, 1 those without position, 2 flagged ones, 3 all.
    virtual void OnContentRemoveBegin(int kind) = 0;
    virtual void OnContentRemoved(int formerPosition) = 0;
    virtual void OnContentRemoveEnd(int kind) = 0;
    virtual void OnContentMatchingEnd(int reason) = 0;
};
