/*
 * Turns each callback into a line of text and appends it under a mutex, so events may arrive on
 * one thread while a test reads on another. Refused files go to a list of their own and leave no
 * entry among the calls. Both lists only grow, and readers get copies, so a comparison is not
 * disturbed by later events.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "model/IContentEvent.h"

// Writes every call down as text ("Selected 3 1"), so tests compare what arrived with
// one string per call.
class RecordingContentListener : public IContentEvent
{
public:
    void OnContentSelected(int position, bool flag) override { Note("Selected", position, flag); }
    void OnContentDataChanged(int position, int kind) override
    {
        Note("DataChanged", position, kind);
    }
    void OnContentAddBegin() override { Note("AddBegin"); }
    void OnContentAdded(int position, int contentId) override
    {
        Note("Added", position, contentId);
    }
    void OnContentAddRefused(const ContentAddRefusals& refused) override
    {
        // Held for the whole batch, so the files of one refusal stay together in the list.
        std::lock_guard<std::mutex> lock(mutex_);
        for (const ContentAddRefusal& one : refused)
            refused_.push_back(std::string(XpStringA(one.path).GetString()) + " " +
                               std::to_string(one.reason));
    }
    void OnContentAddEnd(int resultBits) override { Note("AddEnd", resultBits); }
    void OnContentSetEmpty() override { Note("SetEmpty"); }
    void OnContentRemoveBegin(int kind) override { Note("RemoveBegin", kind); }
    void OnContentRemoved(int formerPosition) override { Note("Removed", formerPosition); }
    void OnContentRemoveEnd(int kind) override { Note("RemoveEnd", kind); }
    void OnContentMatchingEnd(int reason) override { Note("MatchingEnd", reason); }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // The refused files as "path reason", in the order they were told.
    std::vector<std::string> Refused()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return refused_;
    }

private:
    template <class... Args> void Note(const char* what, Args... args)
    {
        // The arguments follow the name in order, so Note("Added", 2, 7) gives "Added 2 7". A bool
        // is promoted to int and reads as 1 or 0. The text is finished before the lock is taken.
        std::string text = what;
        ((text += " " + std::to_string(args)), ...);
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(text);
    }

    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::string> refused_;
};
