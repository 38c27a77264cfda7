#pragma once
// Runs the program's import prompts (the import confirmation, the "no logger" question,
// the import suggestion) modally. A test installs an answerer that stands in for the
// user: it gets the real dialog, may set its controls as a user would, and returns the
// button the user pressed. UI thread only.
#include <functional>

class wxDialog;

class PromptRunner
{
public:
    using Answerer = std::function<int(wxDialog& prompt)>;

    // The dialog's result: the answerer's when one is installed, else ShowModal's.
    static int Run(wxDialog& prompt);
    // An empty function puts the user back. Stays process-wide: the prompts are made deep
    // inside the import, where a test driving the whole program cannot hand one in.
    static void SetAnswerer(Answerer answerer);
};
