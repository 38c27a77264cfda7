/*
 * Turns slider, spin, key and mouse input into one offset in seconds and reports it to a monitor.
 * Input goes through HandleScroll, which first lets SyncControls update the other control and the
 * text, and then lets NotifyOffset store and report the value. Both compare against offset_, so
 * that order has to stay: storing first would make SyncControls see no change. Reports during a
 * movement can be held back by the throttle or the marker limit, and the release of a key or the
 * mouse sends a final one.
 */
#include "ui/CDlgTimeFinetune.h"

#include <cstdlib>

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include "cartela/IMapManager.h"
#include "cartela/MapResult.h"
#include "model/CApplicationModel.h"
#include "model/ITimeFinetuneMonitor.h"
#include "shell/CSliderCtrlEx.h"
#include "shell/KfDirectSliderCtrl.h"
#include "shell/TitleFit.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "ui/PanelPlacement.h"
#include "ui/UiSettings.h"

wxDEFINE_EVENT(EVT_TIME_FINETUNE_ENABLE, wxCommandEvent);

namespace
{

// Has to agree with kLimitSeconds: this is only the label's text, while the controls take their
// range from the constant.
const wchar_t kLimitText[] = L"5:00";

bool IsArrowKey(int code)
{
    return code == WXK_LEFT || code == WXK_RIGHT || code == WXK_UP || code == WXK_DOWN;
}

} // namespace

CDlgTimeFinetune::CDlgTimeFinetune(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, WxText::ToWx(XfGetString(L"Strings/FinetuneDlgTitle/Time")),
               wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX)
{
    // Comes first because the calls below use the controls it creates.
    BuildControls();
    CentreOnScreen();
    ShowOffset(0);
    EnableControls(false);
    // MaxImageCount lives under the program's settings; unreadable means no limit.
    markerLimit_ = UiSettings::ReadDword(L"MaxImageCount", 0);

    Bind(wxEVT_SCROLL_THUMBTRACK, &CDlgTimeFinetune::OnSliderScroll, this, kIdSlider);
    Bind(wxEVT_SCROLL_THUMBRELEASE, &CDlgTimeFinetune::OnSliderScroll, this, kIdSlider);
    Bind(wxEVT_SCROLL_CHANGED, &CDlgTimeFinetune::OnSliderScroll, this, kIdSlider);
    Bind(wxEVT_SPIN_UP, &CDlgTimeFinetune::OnSpin, this, kIdSpin);
    Bind(wxEVT_SPIN_DOWN, &CDlgTimeFinetune::OnSpin, this, kIdSpin);
    Bind(wxEVT_CHAR_HOOK, &CDlgTimeFinetune::OnCharHook, this);
    Bind(wxEVT_SHOW, &CDlgTimeFinetune::OnShow, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgTimeFinetune::OnClose, this);
    // Handles the event queued by PostEnableControls, so the controls are touched on the GUI
    // thread only.
    Bind(EVT_TIME_FINETUNE_ENABLE,
         [this](wxCommandEvent&)
         {
             ShowOffset(offset_);
             EnableControls(true);
         });
    // Mouse events do not travel up to the panel: every window reports its own release.
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(slider_),
                             static_cast<wxWindow*>(spin_), static_cast<wxWindow*>(offsetText_)})
    {
        window->Bind(wxEVT_LEFT_UP, &CDlgTimeFinetune::OnLeftUp, this);
        window->Bind(wxEVT_KEY_UP, &CDlgTimeFinetune::OnKeyUp, this);
    }
    // An empty handler that does not call Skip swallows the event, so turning the wheel over the
    // spin button does not change the offset.
    spin_->Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

void CDlgTimeFinetune::BuildControls()
{
    slider_ = new CSliderCtrlEx(this, kIdSlider, 0, -kLimitSeconds, kLimitSeconds,
                                wxDefaultPosition, wxSize(240, 30));
    spin_ = new wxSpinButton(this, kIdSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    spin_->SetRange(-kLimitSeconds, kLimitSeconds);
    spin_->SetValue(0);
    offsetText_ =
        new wxStaticText(this, kIdOffsetText, wxT("0:00"), wxDefaultPosition, wxSize(60, -1));

    auto* labels = new wxBoxSizer(wxHORIZONTAL);
    labels->Add(new wxStaticText(this, kIdMinusLabel, wxT("-") + wxString(kLimitText)));
    labels->AddStretchSpacer();
    labels->Add(new wxStaticText(this, kIdZeroLabel, wxT("0:00")));
    labels->AddStretchSpacer();
    labels->Add(new wxStaticText(this, kIdPlusLabel, wxT("+") + wxString(kLimitText)));

    auto* offset = new wxBoxSizer(wxHORIZONTAL);
    offset->Add(offsetText_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    offset->Add(spin_, 0, wxALIGN_CENTER_VERTICAL);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(offset, 0, wxALIGN_CENTER | wxALL, 4);
    column->Add(slider_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(labels, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(column);
    TitleFit::Widen(this);
}

// The sign is taken separately because the minutes alone would lose it: -5 / 60 is 0, yet the text
// has to be "-0:05". Seconds are padded to two digits, so 65 gives "+1:05".
XpString CDlgTimeFinetune::FormatOffset(int seconds)
{
    if (seconds == 0)
        return XpString(L"0:00");
    const int magnitude = std::abs(seconds);
    return XpString(seconds > 0 ? L"+" : L"-") +
           WxText::FromWx(wxString::Format(wxT("%d:%02d"), magnitude / 60, magnitude % 60));
}

// Reads the minutes only: wcstol stops at the colon, so "5:00" gives 5 * 60. Text that does not
// start with a number gives 0.
int CDlgTimeFinetune::ParseLimit(const XpString& text)
{
    return std::wcstol(text.GetString(), nullptr, 10) * 60;
}

void CDlgTimeFinetune::ShowOffset(int seconds)
{
    offsetText_->SetLabel(WxText::ToWx(FormatOffset(seconds)));
}

void CDlgTimeFinetune::EnableControls(bool enable)
{
    offsetText_->Enable(enable);
    slider_->Enable(enable);
    spin_->Enable(enable);
}

// Sets the fields and controls directly instead of going through HandleScroll, so the monitor is
// not told about the return to 0.
void CDlgTimeFinetune::Reset()
{
    slider_->SetPos(0);
    spin_->SetValue(0);
    offset_ = 0;
    offsetText_->SetLabel(wxT("0:00"));
    EnableControls(false);
}

void CDlgTimeFinetune::PostEnableControls()
{
    // wxQueueEvent takes ownership of the new event, so it must not be deleted here.
    wxQueueEvent(GetEventHandler(), new wxCommandEvent(EVT_TIME_FINETUNE_ENABLE));
}

bool CDlgTimeFinetune::LoadPlacement(XpRegistry* key)
{
    return PanelPlacement::Load(this, key, L"TimeDlgPlacement");
}

void CDlgTimeFinetune::SavePlacement(XpRegistry* key)
{
    PanelPlacement::Save(this, key, L"TimeDlgPlacement");
}

// Leaves offset_ untouched, because NotifyOffset still needs the old value to detect the change.
void CDlgTimeFinetune::SyncControls(int value, bool fromSlider)
{
    if (value == offset_)
        return;
    // The control that moved is already there; the other follows. The slider leaves a
    // thumb the user drags alone.
    if (fromSlider)
        spin_->SetValue(value);
    else
        slider_->SetPos(value);
    ShowOffset(value);
}

void CDlgTimeFinetune::HandleScroll(int code, int position, bool fromSlider)
{
    // At the end of a movement the slider's own value counts and the position passed in is
    // ignored, which is why the release handlers can pass 0.
    if (code == KfDirectSliderCtrl::kEndTrack)
        position = slider_->GetValue();
    else if (code != KfDirectSliderCtrl::kThumbPosition && code != KfDirectSliderCtrl::kThumbTrack)
        return;
    // A position outside the range is dropped, not clamped: 301 changes nothing.
    if (position < -kLimitSeconds || position > kLimitSeconds)
        return;
    SyncControls(position, fromSlider);
    NotifyOffset(position, code == KfDirectSliderCtrl::kEndTrack);
}

void CDlgTimeFinetune::NotifyOffset(int value, bool final)
{
    // A final report goes on even when the value is unchanged. After a drag to 90 whose last
    // report was held back, offset_ is already 90, and the release still has to deliver it.
    if (value == offset_ && !final)
        return;
    // Stored before the checks that can hold a report back, so the offset and the text agree even
    // when the monitor is not told.
    offset_ = value;
    if (!throttle_.Pass(final))
        return;
    if (!final && !LiveUpdateAllowed())
        return;
    if (monitor_ == nullptr)
        return;
    // The sign and the size travel separately: -90 becomes -1, 1 minute, 30 seconds, and 0 becomes
    // three zeros.
    const int direction = value > 0 ? 1 : (value < 0 ? -1 : 0);
    const int magnitude = std::abs(value);
    monitor_->OnTimeFinetune(direction, magnitude / 60, magnitude % 60);
}

// Asked only for reports that are not final. With a limit of 100, 100 markers still allow live
// updates and 101 stop them. A limit of 0, an empty map or an unknown count allows them; the test
// for a positive count also makes the cast to unsigned valid.
bool CDlgTimeFinetune::LiveUpdateAllowed() const
{
    if (markerLimit_ == 0)
        return true;
    const int markers = markerCounter_ ? markerCounter_() : -1;
    return markers <= 0 || static_cast<uint32_t>(markers) <= markerLimit_;
}

int CDlgTimeFinetune::CountMarkersOnMap()
{
    CApplicationModel* model = CApplicationModel::GetInstance();
    CApplicationModel::IMapManager* map = model != nullptr ? model->GetMapManager() : nullptr;
    int32_t markers = 0;
    // No model, no map manager and a failed query all give -1, which LiveUpdateAllowed treats as
    // no reason to hold back.
    if (map == nullptr || map->GetItemCounts(&markers, nullptr) != Cartela::Map::kMapOk)
        return -1;
    return markers;
}

// Counts from offset_ and not from the spin button, whose own value may already have moved. At
// either end of the range the step does nothing, so at 300 another step up sends no report. The
// step is not final, so the throttle and the marker limit apply to it.
void CDlgTimeFinetune::StepSpin(int delta)
{
    int value = offset_;
    if (delta < 0)
    {
        if (offset_ <= spin_->GetMin())
            return;
        value = offset_ - 1;
    }
    else
    {
        if (offset_ >= spin_->GetMax())
            return;
        value = offset_ + 1;
    }
    spin_->SetValue(value);
    HandleScroll(KfDirectSliderCtrl::kThumbPosition, value, false);
}

// Translates the event types into the trackbar codes HandleScroll knows: a drag is tracking, a
// released thumb is a position, and a completed change ends the movement and leads to a final
// report.
void CDlgTimeFinetune::OnSliderScroll(wxScrollEvent& event)
{
    int code = KfDirectSliderCtrl::kThumbTrack;
    if (event.GetEventType() == wxEVT_SCROLL_THUMBRELEASE)
        code = KfDirectSliderCtrl::kThumbPosition;
    else if (event.GetEventType() == wxEVT_SCROLL_CHANGED)
        code = KfDirectSliderCtrl::kEndTrack;
    HandleScroll(code, event.GetPosition(), true);
}

void CDlgTimeFinetune::OnSpin(wxSpinEvent& event)
{
    // The panel steps by one second itself, whatever the spin did. Vetoing the spin's own
    // move, or moving it again from inside its event, sets GTK's spin button stepping back
    // and forth without end; its value is put right once the event is over.
    const int delta = event.GetEventType() == wxEVT_SPIN_DOWN ? -1 : 1;
    StepSpin(delta);
    CallAfter([this] { spin_->SetValue(offset_); });
}

void CDlgTimeFinetune::OnCharHook(wxKeyEvent& event)
{
    // Returning without Skip stops Enter here, before the dialog's default key handling sees it.
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
        return;
    if (IsArrowKey(event.GetKeyCode()) && slider_->IsEnabled())
    {
        // The slider takes the arrow itself; the panel passes the position it reaches.
        event.Skip();
        // Deferred because the slider has not moved yet while this hook runs; read now, its value
        // would be the old one.
        CallAfter(
            [this]
            { HandleScroll(KfDirectSliderCtrl::kThumbPosition, slider_->GetValue(), false); });
        return;
    }
    event.Skip();
}

void CDlgTimeFinetune::OnKeyUp(wxKeyEvent& event)
{
    event.Skip();
    // Holding an arrow key gives a run of reports that are not final; letting it go sends the
    // final one.
    if (IsArrowKey(event.GetKeyCode()))
        HandleScroll(KfDirectSliderCtrl::kEndTrack, 0, false);
}

void CDlgTimeFinetune::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    wxWindow* focus = FindFocus();
    // The release may come from a click on the panel's background, so it counts only while one of
    // the three controls has the focus.
    if (focus == slider_ || focus == spin_ || focus == offsetText_)
        HandleScroll(KfDirectSliderCtrl::kEndTrack, 0, false);
}

// Hiding keeps the offset, and showing writes it out again. The slider and the spin button are
// enabled on showing, also when Reset had disabled them before.
void CDlgTimeFinetune::OnShow(wxShowEvent& event)
{
    event.Skip();
    if (event.IsShown())
    {
        ShowOffset(offset_);
        slider_->Enable(true);
        spin_->Enable(true);
    }
    else
    {
        slider_->Enable(false);
        spin_->Enable(false);
    }
}

void CDlgTimeFinetune::OnClose(wxCloseEvent&)
{
    // The close event is neither skipped nor answered with Destroy, so the window and its offset
    // survive until it is shown again.
    Hide();
}
