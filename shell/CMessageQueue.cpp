/*
 * Keeps one process-wide list of boxes and actions waiting to be shown, and works through it on
 * the UI thread. Posting only adds or removes entries under the lock. Show then repeats three
 * steps: TakeNext pops an entry and marks the queue busy, Dispatch opens its box or runs its
 * action without the lock, and FinishCurrent clears the mark. Box texts come from the two tables
 * by code and go through one presenter. A static initialiser registers the queue with the model,
 * so that the model's messages arrive here as well.
 */
#include "shell/CMessageQueue.h"

#include <deque>
#include <mutex>

#include <wx/app.h>
#include <wx/thread.h>

#include "model/IShellMessages.h"
#include "shell/CWxMessageBoxPresenter.h"
#include "shell/XfStrings.h"

namespace
{

// One row of the error table, found by its code. An error box has just an OK button, so a row
// chooses the icon but no buttons.
struct ErrorBox
{
    int code;
    const wchar_t* key;
    // Whether the posted text is put into the string; when false the text is ignored.
    bool formatted;
    MessageBoxIcon icon;
    // The text used instead when the entry names no file.
    const wchar_t* unnamedKey = nullptr;
};

// The numbers the program posts, with their strings-file keys. Errors 20 and 21 and the
// messages from 9 on are numbered apart from their keys on purpose.
const ErrorBox kErrors[] = {
    {2, L"Errors/Normal/002FailToMakeFolder", false, MessageBoxIcon::Exclamation},
    {3, L"Errors/Normal/003FolderNameInvalid", false, MessageBoxIcon::Exclamation},
    {4, L"Errors/File/InvalidFolderName", true, MessageBoxIcon::Exclamation},
    {5, L"Errors/Normal/005SpecifySameFile", false, MessageBoxIcon::Exclamation},
    {6, L"Errors/Normal/006NoExifDatetimeNamed", true, MessageBoxIcon::Exclamation,
     L"Errors/Normal/006NoExifDatetime"},
    {7, L"Errors/Normal/007InvalidLogFile", true, MessageBoxIcon::Exclamation,
     L"Errors/Normal/007InvalidLogFiles"},
    {8, L"Errors/Normal/008SomeLogFilesNotExist", false, MessageBoxIcon::Exclamation},
    {10, L"Errors/Normal/010MergeDifferentTimeZone", false, MessageBoxIcon::Exclamation},
    {11, L"Errors/Normal/011MergeOverlapLogs", false, MessageBoxIcon::Exclamation},
    {12, L"Errors/Normal/012MergeTooLargeLogs", false, MessageBoxIcon::Exclamation},
    {13, L"Errors/Normal/013PictureNotSupportNamed", true, MessageBoxIcon::Exclamation,
     L"Errors/Normal/013PictureNotSupport"},
    {14, L"Errors/Normal/014FolderAlreadyExists", true, MessageBoxIcon::Exclamation},
    {15, L"Errors/Normal/015FileAlreadyExists", true, MessageBoxIcon::Exclamation},
    {16, L"Errors/Normal/016SpecifyFolder", true, MessageBoxIcon::Exclamation},
    {17, L"Errors/Normal/017NoGPSLog", false, MessageBoxIcon::Exclamation},
    {18, L"Errors/Normal/018FilesOutsideLogExists", false, MessageBoxIcon::Exclamation},
    {19, L"Errors/Normal/019NoGPSTag", false, MessageBoxIcon::Exclamation},
    {20, L"Errors/Normal/021FailedSavingPosition", true, MessageBoxIcon::Exclamation},
    {21, L"Errors/Normal/020MergeDifferentLog", false, MessageBoxIcon::Exclamation},
    {22, L"Errors/File/15", true, MessageBoxIcon::Exclamation},
    {23, L"Errors/File/18", false, MessageBoxIcon::Exclamation},
    {24, L"Errors/Normal/024DiskFullWriting", true, MessageBoxIcon::Exclamation, L"Errors/File/9"},
    {25, L"Errors/Normal/022FailedSavingLog", true, MessageBoxIcon::Exclamation},
    {26, L"Errors/File/5", true, MessageBoxIcon::Exclamation},
    {27, L"Strings/Update/FailedGetServerURL", false, MessageBoxIcon::Exclamation},
    {28, L"Errors/Normal/023FailToAccessFolder", true, MessageBoxIcon::Stop},
    {29, L"Errors/DocumentRead/BrokenFile", true, MessageBoxIcon::Exclamation},
    {30, L"Errors/File/TooLongPath", true, MessageBoxIcon::Exclamation},
    // Several logs refused at one import, named one per line.
    {31, L"Errors/Normal/007InvalidLogFileList", true, MessageBoxIcon::Exclamation},
    {32, L"Errors/Help/NotOpened", true, MessageBoxIcon::Exclamation},
    // Files an add left out: one folder, several files one per line, and the pictures
    // beyond the map's numbering (their count; the text for one names none).
    {33, L"Errors/Normal/026FolderNotPicture", true, MessageBoxIcon::Exclamation},
    {34, L"Errors/Normal/025FilesNotAdded", true, MessageBoxIcon::Exclamation},
    {35, L"Errors/Normal/027PicturesOverLimit", true, MessageBoxIcon::Exclamation,
     L"Errors/Normal/027PictureOverLimit"},
    // One picture the map could not make a marker for, while it could for others.
    {36, L"Errors/Normal/029PictureWithoutMarker", true, MessageBoxIcon::Exclamation},
};

// One row of the message table. It names the buttons but no icon, because ShowMessage gives each
// of these boxes the information icon.
struct MessageBox
{
    int code;
    const wchar_t* key;
    MessageBoxButtons buttons;
    bool formatted;
    // Used as in ErrorBox; a formatted row without it formats even an empty text.
    const wchar_t* unnamedKey = nullptr;
};

const MessageBox kMessages[] = {
    {5, L"Messages/Normal/005Merge", MessageBoxButtons::YesNo, false},
    {6, L"Messages/Normal/006Close", MessageBoxButtons::YesNo, false},
    {8, L"Messages/Normal/008Complete", MessageBoxButtons::Ok, true,
     L"Messages/Normal/008CompleteUnnamed"},
    {9, L"Messages/Normal/010ContinueDeletingGPSTag", MessageBoxButtons::YesNo, false},
    {10, L"Messages/Normal/011Description", MessageBoxButtons::OkCancel, false},
    {11, L"Messages/Normal/012AnimationNotDuplicate", MessageBoxButtons::OkCancel, false},
    {13, L"Messages/Normal/014ConfirmToDeleteSpace", MessageBoxButtons::YesNo, true},
    // 8 for a single log.
    {14, L"Messages/Normal/008CompleteOne", MessageBoxButtons::Ok, true,
     L"Messages/Normal/008CompleteUnnamed"},
    // Logs an import kept beside a different log of their name, one per line.
    {15, L"Messages/Normal/015LogsKeptBeside", MessageBoxButtons::Ok, true},
};

// The one message whose answer is acted on: Yes calls OnConfirmed on the action. Answers to the
// other messages are not passed on.
constexpr int kConfirmMessage = 13;

struct QueueState
{
    // Guards everything below; never held while a box is open or an action runs.
    std::recursive_mutex lock;
    // The front is shown next. The entry on screen has already been taken out.
    std::deque<MessageQueueEntry> pending;
    // Kind and code of the entry being shown, or kMessageNone and -1 between entries. Add uses
    // them to refuse a repeat of what is on screen.
    int currentKind = kMessageNone;
    int currentCode = -1;
    // Set by Show for each entry, and by SetBusy from outside; while it is set, Show takes
    // nothing.
    bool busy = false;
    // Null stands for the wx presenter. The queue does not own it.
    IMessageBoxPresenter* presenter = nullptr;
    std::function<bool()> isUiThread;
    std::function<void(std::function<void()>)> runOnUi;
};

// Lives to the very end of the process: boxes may be asked for during shutdown.
QueueState& State()
{
    // Created at first use, so it is also ready for code that runs during static initialisation.
    static QueueState* state = new QueueState();
    return *state;
}

bool OnUiThread()
{
    std::function<bool()> isUiThread;
    {
        // The hook is copied under the lock but called after it is released, because it is the
        // caller's code and may take its time or use the queue itself.
        std::lock_guard<std::recursive_mutex> lock(State().lock);
        isUiThread = State().isUiThread;
    }
    return isUiThread ? isUiThread() : wxThread::IsMain();
}

void RunOnUi(std::function<void()> work)
{
    std::function<void(std::function<void()>)> runOnUi;
    {
        std::lock_guard<std::recursive_mutex> lock(State().lock);
        runOnUi = State().runOnUi;
    }
    if (runOnUi)
    {
        // The hook receives the work whole and decides when it runs; the wx way, CallAfter, only
        // queues it and returns.
        runOnUi(std::move(work));
        return;
    }
    // Without an application nothing can be shown; the entries stay pending.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->CallAfter(std::move(work));
}

IMessageBoxPresenter& Presenter()
{
    static CWxMessageBoxPresenter wxPresenter;
    std::lock_guard<std::recursive_mutex> lock(State().lock);
    // The reference is used after the lock is gone, so a presenter set from outside must outlive
    // any box opened through it.
    return State().presenter != nullptr ? *State().presenter : wxPresenter;
}

XpString Caption()
{
    XpString caption = XfGetString(XpString(L"Strings/ApplicationName"));
    // Falls back to the application's display name; without an application the caption stays
    // empty.
    if (caption.IsEmpty())
    {
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            caption = XpString(app->GetAppDisplayName().wc_str());
    }
    return caption;
}

XpString BoxText(const wchar_t* key, bool formatted, const XpString& text,
                 const wchar_t* unnamedKey)
{
    // Error 6 shows the three outcomes: with a file name it formats 006NoExifDatetimeNamed, with
    // an empty text it takes 006NoExifDatetime as it stands. Error 2 is not formatted and ignores
    // its text.
    if (formatted && text.IsEmpty() && unnamedKey != nullptr)
        return XfGetString(XpString(unnamedKey));
    return formatted ? XfFormatString(XpString(key), text) : XfGetString(XpString(key));
}

// Every box of the queue, direct or pending, passes through here. It returns when the presenter
// has an answer, so it must not be called with the lock held.
MessageBoxAnswer Present(void* owner, const XpString& text, MessageBoxButtons buttons,
                         MessageBoxIcon icon,
                         MessageBoxDefault defaultButton = MessageBoxDefault::First)
{
    MessageBoxRequest request;
    request.owner = owner;
    request.text = text;
    request.caption = Caption();
    request.buttons = buttons;
    request.icon = icon;
    request.defaultButton = defaultButton;
    return Presenter().Present(request);
}

// Tells Add whether an entry that gives way must be dropped. Entries of kind kMessageActionOther
// or kMessageActionGivingWay do not count, so they never hold one back by this rule.
bool HasPendingAction(const std::deque<MessageQueueEntry>& pending)
{
    for (const MessageQueueEntry& entry : pending)
    {
        if (entry.kind == kMessageAction || entry.kind == kMessageErrorThenAction)
            return true;
    }
    return false;
}

// Called by Show with the queue marked busy but not locked, so other threads can go on posting
// while a box is open.
void Dispatch(MessageQueueEntry& entry)
{
    switch (entry.kind)
    {
    case kMessageError:
        CMessageQueue::ShowError(entry.code, entry.text, entry.owner);
        break;
    case kMessageBox:
        // The action is only lent; the entry keeps it until Show resets the entry.
        CMessageQueue::ShowMessage(entry.code, entry.text, entry.owner, entry.action.get());
        break;
    // The action starts once the error box has been closed.
    case kMessageErrorThenAction:
        CMessageQueue::ShowError(entry.code, entry.text, entry.owner);
        if (entry.action)
            entry.action->Show();
        break;
    case kMessageAction:
    case kMessageActionOther:
    case kMessageActionGivingWay:
        if (entry.action)
            entry.action->Show();
        break;
    // An unknown kind shows nothing, yet the entry is used up.
    default:
        break;
    }
}

// Takes the next entry to show, marking the queue busy; false when busy or empty.
bool TakeNext(MessageQueueEntry* entry)
{
    QueueState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    // Testing and marking happen under one lock, so two calls cannot both take an entry. A Show
    // made from inside an open box finds the queue busy and returns.
    if (state.busy || state.pending.empty())
        return false;
    state.busy = true;
    *entry = std::move(state.pending.front());
    state.pending.pop_front();
    state.currentKind = entry->kind;
    state.currentCode = entry->code;
    return true;
}

// Clears the record of the shown entry together with the busy mark, so that the next TakeNext can
// proceed and an equal entry may be posted again.
void FinishCurrent()
{
    QueueState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    state.currentKind = kMessageNone;
    state.currentCode = -1;
    state.busy = false;
}

// The model's side of the queue. A direct error box asked for on another thread is
// shown on the UI thread instead, without holding up the thread that asked.
class QueueShellSide : public IShellMessages
{
public:
    void SetMessageQueueBusy(bool busy) override { CMessageQueue::SetBusy(busy); }
    // Goes past the queue: the box opens even while the queue is busy, and no duplicate check is
    // made.
    void ShowErrorMessage(int errorCode, const XpString& argument, void* owner) override
    {
        if (OnUiThread())
        {
            CMessageQueue::ShowError(errorCode, argument, owner);
            return;
        }
        // The text is captured by value because the caller may have returned before the box opens.
        // The owner is a bare pointer and must still be valid then.
        RunOnUi([errorCode, argument, owner]
                { CMessageQueue::ShowError(errorCode, argument, owner); });
    }
    void ShowQueuedMessages() override { CMessageQueue().Show(); }
};

QueueShellSide& ShellSide()
{
    // Never deleted, so the pointer registered with the model stays good during shutdown.
    static QueueShellSide* side = new QueueShellSide();
    return *side;
}

// The model reaches the queue from program start on.
[[maybe_unused]] const bool kShellSideInstalled = (InstallShellMessages(&ShellSide()), true);

} // namespace

void CMessageQueue::Post(void* owner, int kind, int code, bool cancel, const XpString& text)
{
    PostAction(owner, kind, nullptr, cancel, code, text);
}

void CMessageQueue::PostAction(void* owner, int kind, IShowDlg* action, bool cancel, int code,
                               const XpString& text)
{
    MessageQueueEntry entry;
    entry.kind = kind;
    entry.code = code;
    entry.text = text;
    entry.owner = owner;
    // From here the entry owns the action, so it is deleted even if the entry is refused as a
    // duplicate.
    entry.action.reset(action);
    // When cancelling, the entry serves only as a pattern to compare with; it is destroyed
    // afterwards, along with any action passed in.
    if (cancel)
        Remove(std::move(entry));
    else
        Add(std::move(entry));
}

void CMessageQueue::Add(MessageQueueEntry entry)
{
    QueueState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    // Looks only at waiting entries; an action already running does not make this one give way.
    if (entry.kind == kMessageActionGivingWay && HasPendingAction(state.pending))
        return;
    // The shown entry is compared by kind and code alone: while error 7 is open for one file, a
    // queued error 7 for another file is dropped.
    if (entry.kind == state.currentKind && entry.code == state.currentCode)
        return;
    for (const MessageQueueEntry& pending : state.pending)
    {
        if (pending.SameAs(entry))
            return;
    }
    // Appending keeps the posting order. A refused entry is a parameter and is destroyed after the
    // lock, so its action's destructor does not run under it.
    state.pending.push_back(std::move(entry));
}

void CMessageQueue::Remove(MessageQueueEntry entry)
{
    QueueState& state = State();
    // Declared outside the locked block so that the action outlives the lock.
    std::unique_ptr<IShowDlg> removed;
    {
        std::lock_guard<std::recursive_mutex> lock(state.lock);
        for (auto it = state.pending.begin(); it != state.pending.end(); ++it)
        {
            if (!it->SameAs(entry))
                continue;
            // Forgetting the shown kind and code lets Add accept such an entry again at once. The
            // busy mark stays, so the open box still holds back the next one.
            if (entry.kind == state.currentKind && entry.code == state.currentCode)
            {
                state.currentKind = kMessageNone;
                state.currentCode = -1;
            }
            removed = std::move(it->action);
            state.pending.erase(it);
            // Stops at the first match; erasing has made the iterator invalid.
            break;
        }
    }
    // Actions are deleted outside the lock: their destructors are the caller's code.
}

void CMessageQueue::Show()
{
    if (!OnUiThread())
    {
        // The work makes its own handle, since this one may be gone by the time it runs; the state
        // is shared anyway.
        RunOnUi([] { CMessageQueue().Show(); });
        return;
    }
    MessageQueueEntry current;
    // Entries posted while a box is open are picked up by this same loop, without another Show.
    while (TakeNext(&current))
    {
        Dispatch(current);
        // Reset while the queue is still busy, so that nothing run by this cleanup can start the
        // next entry early.
        current.Reset();
        FinishCurrent();
    }
}

// A code that is not in the table shows nothing.
void CMessageQueue::ShowError(int code, const XpString& text, void* owner)
{
    for (const ErrorBox& box : kErrors)
    {
        if (box.code == code)
        {
            Present(owner, BoxText(box.key, box.formatted, text, box.unnamedKey),
                    MessageBoxButtons::Ok, box.icon);
            return;
        }
    }
}

void CMessageQueue::ShowMessage(int code, const XpString& text, void* owner, IShowDlg* action)
{
    for (const MessageBox& box : kMessages)
    {
        if (box.code != code)
            continue;
        const MessageBoxAnswer answer =
            Present(owner, BoxText(box.key, box.formatted, text, box.unnamedKey), box.buttons,
                    MessageBoxIcon::Information);
        // OnConfirmed runs after the box has closed and before this call returns, so for a queued
        // entry the action is still alive.
        if (code == kConfirmMessage && answer == MessageBoxAnswer::Yes && action != nullptr)
            action->OnConfirmed();
        return;
    }
}

MessageBoxAnswer CMessageQueue::ShowBox(void* owner, const XpString& text,
                                        MessageBoxButtons buttons, MessageBoxIcon icon,
                                        MessageBoxDefault defaultButton)
{
    // Leaves the pending entries and the busy mark alone; a caller that wants the queue to wait
    // must call SetBusy around it.
    return Present(owner, text, buttons, icon, defaultButton);
}

// A plain flag, not a count: the last call wins. Clearing it does not show what has gathered
// meanwhile; that takes a call of Show.
void CMessageQueue::SetBusy(bool busy)
{
    std::lock_guard<std::recursive_mutex> lock(State().lock);
    State().busy = busy;
}

bool CMessageQueue::IsBusy()
{
    // The answer is a snapshot, as another thread may change the flag right after the lock is
    // released.
    std::lock_guard<std::recursive_mutex> lock(State().lock);
    return State().busy;
}

void CMessageQueue::SetPresenter(IMessageBoxPresenter* presenter)
{
    std::lock_guard<std::recursive_mutex> lock(State().lock);
    State().presenter = presenter;
}

void CMessageQueue::SetUiThreadHooks(std::function<bool()> isUiThread,
                                     std::function<void(std::function<void()>)> runOnUi)
{
    // Both hooks are replaced under one lock, but each is read separately when used.
    std::lock_guard<std::recursive_mutex> lock(State().lock);
    State().isUiThread = std::move(isUiThread);
    State().runOnUi = std::move(runOnUi);
}

size_t CMessageQueue::GetPendingCount()
{
    std::lock_guard<std::recursive_mutex> lock(State().lock);
    return State().pending.size();
}

void CMessageQueue::DiscardAll()
{
    std::deque<MessageQueueEntry> dropped;
    {
        std::lock_guard<std::recursive_mutex> lock(State().lock);
        // Swapping moves the entries out under the lock; they are destroyed with the local deque
        // once it is released, so their actions' destructors run unlocked.
        dropped.swap(State().pending);
        State().currentKind = kMessageNone;
        State().currentCode = -1;
        State().busy = false;
    }
}

bool IsMessageQueueBusy()
{
    return CMessageQueue::IsBusy();
}
