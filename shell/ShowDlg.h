#pragma once
// The program's deferred action: calls a member function of a window with two stored
// numbers, both for Show and for OnConfirmed. A window that has gone meanwhile is not
// called.

#include <type_traits>

#include "shell/CWindowRegistry.h"
#include "shell/IShowDlg.h"

class wxEvtHandler;

template <typename T> class ShowDlg : public IShowDlg
{
public:
    using Member = void (T::*)(int first, int second);

    ShowDlg(T* target, Member member, int first, int second)
        : target_(target), member_(member), first_(first), second_(second)
    {
    }

    void Show() override { Call(); }
    void OnConfirmed() override { Call(); }

private:
    void Call()
    {
        if (target_ == nullptr || member_ == nullptr)
            return;
        if constexpr (std::is_base_of_v<wxEvtHandler, T>)
        {
            if (!CWindowRegistry::IsWindowAlive(static_cast<wxEvtHandler*>(target_)))
                return;
        }
        (target_->*member_)(first_, second_);
    }

    T* target_;
    Member member_;
    int first_;
    int second_;
};
