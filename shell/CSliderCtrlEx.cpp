/*
 * Replaces the base slider's focus and wheel handling with empty overrides.
 */
#include "shell/CSliderCtrlEx.h"

void CSliderCtrlEx::HandleSetFocus(wxFocusEvent& /*event*/) {}

void CSliderCtrlEx::HandleWheel(wxMouseEvent& /*event*/) {}
