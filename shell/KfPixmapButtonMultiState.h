#pragma once
// A picture button with several sets of the four looks, cut from one strip: set 0's
// normal, pushed, disabled and hot looks stacked from the top, then set 1's, and so on.
// One set shows at a time. SetCheck with a set's index shows that set; Click moves to the
// set that the next-set map names for the current one and clicks the button. A click of
// the user's mouse is an ordinary click and leaves the set to the owner.
#include <map>
#include <memory>
#include <vector>

#include "shell/KfPixmapButton.h"

class KfPixmapButtonMultiState : public KfPixmapButton
{
public:
    KfPixmapButtonMultiState() = default;
    KfPixmapButtonMultiState(wxWindow* parent, wxWindowID id,
                             const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize);

    // The strip of `setCount` sets of four looks each, in bands of equal height (the rows
    // left over stay unused).
    void SetImageSets(unsigned stripId, int setCount);
    // Where Click goes from the set `from`; a set without an entry stays.
    void SetNextSet(int from, int to);
    int GetCurrentSet() const { return current_; }

    // Sets come only from a strip: one bitmap per look is ignored.
    void SetImages(unsigned normal, unsigned pushed, unsigned disabled, unsigned hot) override;
    // An index of a set other than the current one shows that set; the value is stored
    // as the button's check value in any case.
    bool SetCheck(int check) override;
    // Moves to the next set and sends the button's click, as a click on it would.
    void Click();

protected:
    void BuildImages() override;
    const XpPixmap24* Looks() const override;
    const wxBitmap* LookBitmaps() const override;

private:
    void ShowSet(int set);
    int ShownSet() const;

    int setCount_ = 0;
    // Four looks per set, set after set; one empty set before anything is built.
    int builtSets_ = 1;
    std::unique_ptr<XpPixmap24[]> looks_ = std::make_unique<XpPixmap24[]>(4);
    std::vector<wxBitmap> bitmaps_ = std::vector<wxBitmap>(4);
    int current_ = 0;
    std::map<int, int> next_;
};
