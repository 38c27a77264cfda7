// The picture button with several sets of looks, in a real window: which set shows, how
// SetCheck and Click move between sets, and that sizing and the looks follow the set.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/XpPixelOps.h"
#include "shell/KfPixmapButtonMultiState.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/ShownFrameTest.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace
{

const testing::Environment* const kWx = testing::AddGlobalTestEnvironment(new WxTestEnvironment(
    "shell_KfPixmapButtonMultiStateTest", WxTestEnvironment::WxChecks::FailTheTest));

constexpr unsigned kStripId = 500;
constexpr int kSets = 3;
constexpr int kBand = 10;

// A strip of three sets of four looks, 16 x 10 each, with two rows left over; every band
// is opaque and its blue byte says which it is: 10 x set + look.
std::unique_ptr<XpPixmapBase> Strip(int id)
{
    if (id != int(kStripId))
        return nullptr;
    auto strip = std::make_unique<XpPixmap32>();
    if (strip->Create(16, kSets * 4 * kBand + 2) != XP_S_OK)
        return nullptr;
    for (int y = 0; y < strip->GetHeight(); ++y)
    {
        uint8_t* pixel = strip->GetRowAt(y);
        for (int x = 0; x < 16; ++x, pixel += 4)
        {
            const int band = y / kBand;
            pixel[0] = uint8_t(10 * (band / 4) + band % 4);
            pixel[1] = 0;
            pixel[2] = 0;
            pixel[3] = 255;
        }
    }
    return strip;
}

int BlueOf(const XpPixmap24& image)
{
    return image.IsEmpty() ? -1 : image.GetRowAt(0)[0];
}

class MultiStateButton : public ShownFrameTest
{
protected:
    void SetUp() override
    {
        ShownFrameTest::SetUp();
        if (panel_ == nullptr)
            return;
        panel_->Bind(wxEVT_BUTTON,
                     [this](wxCommandEvent& event) { clicks_.push_back(event.GetId()); });
        button_ = new KfPixmapButtonMultiState();
        button_->SetBitmapSource(&Strip);
        button_->SetImageSets(kStripId, kSets);
        ASSERT_TRUE(button_->Create(panel_, 1010, wxPoint(10, 10), wxSize(40, 40)));
        WxTestEnvironment::Pump(20, 0);
    }

    // 10 x set + look of the look the button would paint now.
    int Showing() { return BlueOf(button_->GetStateImage(button_->GetLook())); }

    KfPixmapButtonMultiState* button_ = nullptr;
    std::vector<int> clicks_;
};

TEST_F(MultiStateButton, CutsEverySetFromTheStripAndSizesToTheCurrentOne)
{
    EXPECT_EQ(button_->GetCurrentSet(), 0);
    EXPECT_EQ(Showing(), 0);
    button_->SizeToImage();
    EXPECT_EQ(button_->GetSize(), wxSize(16, kBand));

    for (int set = 0; set < kSets; ++set)
    {
        button_->SetCheck(set);
        for (int look = KfPixmapButton::kNormal; look <= KfPixmapButton::kHot; ++look)
            EXPECT_EQ(BlueOf(button_->GetStateImage(look)), 10 * set + look) << set << look;
    }
    button_->Enable(false);
    EXPECT_EQ(Showing(), 20 + KfPixmapButton::kDisabled);
}

TEST_F(MultiStateButton, SetCheckSelectsASetOnlyWithinTheSets)
{
    struct Case
    {
        int check;
        bool changed;
        int set;
    };
    const Case cases[] = {{2, true, 2}, {2, false, 2}, {3, true, 2}, {-1, true, 2}, {0, true, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(button_->SetCheck(c.check), c.changed) << c.check;
        EXPECT_EQ(button_->GetCurrentSet(), c.set) << c.check;
        EXPECT_EQ(Showing(), 10 * c.set) << c.check;
    }
    // One bitmap per look makes no set.
    button_->SetImages(134, 135, 136, 137);
    EXPECT_EQ(Showing(), 0);
}

TEST_F(MultiStateButton, ClickMovesAlongTheNextSetMapAndClicksTheButton)
{
    button_->SetNextSet(0, 2);
    button_->SetNextSet(2, 1);
    button_->SetNextSet(1, 7); // no such set: stays
    std::vector<int> visited;
    for (int i = 0; i < 4; ++i)
    {
        button_->Click();
        visited.push_back(button_->GetCurrentSet());
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 1, 1, 1}));
    EXPECT_EQ(Showing(), 10);
    EXPECT_EQ(clicks_, (std::vector<int>{1010, 1010, 1010, 1010}));
}

} // namespace
