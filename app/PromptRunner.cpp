#include "app/PromptRunner.h"

#include <wx/dialog.h>

namespace
{

PromptRunner::Answerer& Installed()
{
    static PromptRunner::Answerer answerer;
    return answerer;
}

} // namespace

int PromptRunner::Run(wxDialog& prompt)
{
    if (Installed())
    {
        // The prompt prepares its controls as when it is shown.
        prompt.InitDialog();
        return Installed()(prompt);
    }
    return prompt.ShowModal();
}

void PromptRunner::SetAnswerer(Answerer answerer)
{
    Installed() = std::move(answerer);
}
