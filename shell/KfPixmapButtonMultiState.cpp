/*
 * Keeps all sets in one flat array, four looks per set, and shows one by pointing the base's Looks
 * and LookBitmaps at its first look. Changing sets only moves current_ and repaints; the strip is
 * cut again only when the images are dirty. Requests are checked against setCount_, reads against
 * builtSets_, as the two can differ until the next build.
 */
#include "shell/KfPixmapButtonMultiState.h"

#include "shell/KfWxPixmap.h"

KfPixmapButtonMultiState::KfPixmapButtonMultiState(wxWindow* parent, wxWindowID id,
                                                   const wxPoint& pos, const wxSize& size)
{
    Create(parent, id, pos, size);
}

void KfPixmapButtonMultiState::SetImageSets(unsigned stripId, int setCount)
{
    setCount_ = setCount > 0 ? setCount : 0;
    SetImageStrip(stripId);
}

void KfPixmapButtonMultiState::SetNextSet(int from, int to)
{
    next_[from] = to;
}

void KfPixmapButtonMultiState::SetImages(unsigned /*normal*/, unsigned /*pushed*/,
                                         unsigned /*disabled*/, unsigned /*hot*/)
{
}

bool KfPixmapButtonMultiState::SetCheck(int check)
{
    // Tracked apart from the stored check value, which Click does not touch: after SetCheck(0) and
    // a Click to set 1, another SetCheck(0) must still report a change.
    bool changed = false;
    if (check >= 0 && check < setCount_ && check != current_)
    {
        ShowSet(check);
        changed = true;
    }
    return KfPixmapButton::SetCheck(check) || changed;
}

void KfPixmapButtonMultiState::Click()
{
    const auto next = next_.find(current_);
    // SetNextSet stores its numbers unchecked, so the target is checked here. The set changes
    // before the event, so a handler already sees the new one.
    if (next != next_.end() && next->second >= 0 && next->second < setCount_)
        ShowSet(next->second);
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void KfPixmapButtonMultiState::ShowSet(int set)
{
    current_ = set;
    if (GetHandle() != nullptr)
        Refresh();
}

void KfPixmapButtonMultiState::BuildImages()
{
    if (!ImagesDirty())
        return;
    builtSets_ = setCount_ > 0 ? setCount_ : 1;
    if (current_ >= builtSets_)
        current_ = 0; // the strip now holds fewer sets
    looks_ = std::make_unique<XpPixmap24[]>(builtSets_ * 4);
    bitmaps_.assign(builtSets_ * 4, wxBitmap());
    std::unique_ptr<XpPixmapBase> strip;
    if (GetStripId() != 0 && setCount_ > 0)
        strip = LoadPicture(GetStripId());
    if (strip)
    {
        // Two sets in 100 rows give bands of 12; set 1's hot look is index 7, at rows 84 to 95.
        const int band = strip->GetHeight() / (setCount_ * 4);
        for (int i = 0; i < setCount_ * 4; ++i)
        {
            if (MakeStateImage(*strip, i * band, band, Background(), looks_[i]))
                bitmaps_[i] = KfWxPixmap::ToBitmap(looks_[i]);
        }
    }
    SetImagesBuilt();
}

int KfPixmapButtonMultiState::ShownSet() const
{
    // Until the sets are built the current one may not be there yet: the first stands in.
    return current_ < builtSets_ ? current_ : 0;
}

const XpPixmap24* KfPixmapButtonMultiState::Looks() const
{
    return looks_.get() + ShownSet() * 4;
}

const wxBitmap* KfPixmapButtonMultiState::LookBitmaps() const
{
    return bitmaps_.data() + ShownSet() * 4;
}
