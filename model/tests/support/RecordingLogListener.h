/*
 * Turns each listener callback into one line of text and appends it to a list that a test reads
 * back through Calls. The handlers format their arguments first and take the mutex only inside
 * Note, so callbacks may arrive on one thread while a test reads on another. The order of the list
 * is the order in which the calls got that lock.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "model/ILogContentEvent.h"

// Writes every call down as text, records included, so tests compare what arrived with
// one string per call. The records are read during the call, while they are valid.
class RecordingLogListener : public ILogContentEvent
{
public:
    void OnLogSelected(const LogRef* log, bool flag) override
    {
        // A bool goes through the int overload of Text and prints as 1 or 0: id 7 at position 2
        // with true gives "Selected 7@2 1".
        Note("Selected " + Text(*log) + " " + Text(flag));
    }
    void OnLogMatched(const LogRef* log, bool matched) override
    {
        Note("Matched " + Text(*log) + " " + Text(matched));
    }
    void OnLogDataChanged(const LogChange* change) override
    {
        Note("DataChanged " + Text(change->id) + " " + Text(change->position) + " " +
             Text(change->flag));
    }
    void OnLogSetUpdate(const LogSetChange* change) override
    {
        // Empty lists still leave the words "ids" and "positions" in the text.
        std::string text = "SetUpdate " + Text(change->kind) + " ids";
        for (int id : change->ids)
        {
            text += " " + Text(id);
        }
        text += " positions";
        for (int position : change->positions)
        {
            text += " " + Text(position);
        }
        Note(text + " flags " + Text(change->loadFlags));
    }
    void OnLogSetEmpty() override { Note("SetEmpty"); }
    void OnLogValidateCountChanged(int count) override { Note("ValidateCount " + Text(count)); }
    void OnLogMatchingEnd(int first, int count) override
    {
        Note("MatchingEnd " + Text(first) + " " + Text(count));
    }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The copy is made under the lock, so the caller can walk it while more calls are
        // recorded.
        return calls_;
    }

private:
    static std::string Text(int value) { return std::to_string(value); }
    static std::string Text(const LogRef& log) { return Text(log.id) + "@" + Text(log.position); }

    void Note(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(text);
    }

    std::mutex mutex_;
    std::vector<std::string> calls_;
};
