#pragma once
// Ends a dialog with a result: the modal loop when it runs one, otherwise (a dialog shown
// without a loop, as the tests drive them) the result is stored and the window hidden.

class wxDialog;

class DialogEnd
{
public:
    static void End(wxDialog* dialog, int result);
};
