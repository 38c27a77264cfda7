/*
 * Leaves the result in the dialog's return code either way, without destroying the dialog.
 */
#include "ui/DialogEnd.h"

#include <wx/dialog.h>

void DialogEnd::End(wxDialog* dialog, int result)
{
    if (dialog->IsModal())
    {
        dialog->EndModal(result);
        return;
    }
    dialog->SetReturnCode(result);
    dialog->Hide();
}
