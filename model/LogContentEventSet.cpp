/*
 * Forwards each event of the log list to the listeners, as one call of the listener operation with
 * the same arguments, through the set's shared Fire loop. Record pointers pass through as given,
 * neither copied nor checked for null here, so the caller keeps the record alive until the Fire
 * method returns.
 */
#include "model/LogContentEventSet.h"

void LogContentEventSet::FireLogSelected(const LogRef* log, bool flag)
{
    listeners_.Fire([&](ILogContentEvent* l) { l->OnLogSelected(log, flag); });
}

void LogContentEventSet::FireLogMatched(const LogRef* log, bool matched)
{
    listeners_.Fire([&](ILogContentEvent* l) { l->OnLogMatched(log, matched); });
}

void LogContentEventSet::FireLogDataChanged(const LogChange* change)
{
    listeners_.Fire([&](ILogContentEvent* l) { l->OnLogDataChanged(change); });
}

void LogContentEventSet::FireLogSetUpdate(const LogSetChange* change)
{
    listeners_.Fire([&](ILogContentEvent* l) { l->OnLogSetUpdate(change); });
}

void LogContentEventSet::FireLogSetEmpty()
{
    listeners_.Fire([](ILogContentEvent* l) { l->OnLogSetEmpty(); });
}

void LogContentEventSet::FireLogValidateCountChanged(int count)
{
    listeners_.Fire([&](ILogContentEvent* l) { l->OnLogValidateCountChanged(count); });
}

void LogContentEventSet::FireLogMatchingEnd(int firstMatchedPosition, int matchedCount)
{
    listeners_.Fire([&](ILogContentEvent* l)
                    { l->OnLogMatchingEnd(firstMatchedPosition, matchedCount); });
}
