#pragma once
// A window test with a shown frame and a panel to put the controls in; the frame goes
// with the test. Skipped without a display. The program that uses it registers a
// WxTestEnvironment.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "shell/tests/support/WxTestEnvironment.h"

class ShownFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
        frame_ = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(240, 160));
        panel_ = new wxPanel(frame_, wxID_ANY);
        frame_->Show();
        WxTestEnvironment::Pump(20, 0);
    }

    void TearDown() override
    {
        if (frame_ == nullptr)
            return;
        frame_->Destroy();
        WxTestEnvironment::Pump(20, 0);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};
