/*
 * Passes each content event to the listener set as a small function that calls the matching
 * IContentEvent method with the arguments unchanged. This class keeps no record of events and
 * checks no order, so pairing a begin with its end is up to the caller.
 */
#include "model/ContentEventSet.h"

void ContentEventSet::FireContentSelected(int position, bool flag)
{
    // The function refers to this call's own arguments, so it must not be kept beyond the call.
    listeners_.Fire([&](IContentEvent* l) { l->OnContentSelected(position, flag); });
}

void ContentEventSet::FireContentDataChanged(int position, int kind)
{
    listeners_.Fire([&](IContentEvent* l) { l->OnContentDataChanged(position, kind); });
}

void ContentEventSet::FireContentAddBegin()
{
    listeners_.Fire([](IContentEvent* l) { l->OnContentAddBegin(); });
}

void ContentEventSet::FireContentAdded(int position, int contentId)
{
    listeners_.Fire([&](IContentEvent* l) { l->OnContentAdded(position, contentId); });
}

void ContentEventSet::FireContentAddRefused(const ContentAddRefusals& refused)
{
    // Listeners get a reference to the caller's list; one that needs the refusals later must copy
    // them.
    listeners_.Fire([&](IContentEvent* l) { l->OnContentAddRefused(refused); });
}

void ContentEventSet::FireContentAddEnd(int resultBits)
{
    listeners_.Fire([&](IContentEvent* l) { l->OnContentAddEnd(resultBits); });
}

void ContentEventSet::FireContentSetEmpty()
{
    listeners_.Fire([](IContentEvent* l) { l->OnContentSetEmpty(); });
}

void ContentEventSet::FireContentRemoveBegin(int kind)
{
    listeners_.Fire([&](IContentEvent* l) { l->OnContentRemoveBegin(kind); });
}

void ContentEventSet::FireContentRemoved(int formerPosition)
{
    listeners_.Fire([&](IContentEvent* l) { l->OnContentRemoved(formerPosition); });
}

void ContentEventSet::FireContentRemoveEnd(int kind)
{
    listeners_.Fire([&](IContentEvent* l) { l->OnContentRemoveEnd(kind); });
}

void ContentEventSet::FireContentMatchingEnd(int reason)
{
    listeners_.Fire([&](IContentEvent* l) { l->OnContentMatchingEnd(reason); });
}
