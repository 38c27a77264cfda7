/*
 * Shows the licence dialog with two short texts and checks that choosing a language switches the
 * shown text in both directions.
 */
#include "ui/CDlgEula.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/frame.h>

#include "ui/tests/support/DialogTestSupport.h"

namespace
{

// The spelling Japnese is part of the lookup keys; the test expects the values stored under them.
const char kStrings[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>Eula</key><dict>
  <key>Text</key><dict><key>JapneseText</key><string>First text.</string><key>EnglishText</key><string>Second text.</string></dict>
  <key>Language</key><dict><key>Japnese</key><string>Japanese</string><key>English</key><string>English</string></dict>
</dict>
</dict></plist>)";

TEST(CDlgEula, ShowsTheFirstLanguageAndSwitchesBothWays)
{
    // Asked before any window is created; without a display the test is skipped, not failed.
    if (!uitest::WxReady())
        GTEST_SKIP() << "no display";
    uitest::ScopedStrings strings(kStrings);
    uitest::WxAssertsFail asserts;
    uitest::TestFrame frame;
    CDlgEula dialog(frame.Get());
    auto* language = wxStaticCast(dialog.FindWindow(CDlgEula::kIdLanguage), wxChoice);
    ASSERT_EQ(2U, language->GetCount());
    EXPECT_EQ(wxString("Japanese"), language->GetString(0));
    EXPECT_EQ(0, language->GetSelection());
    EXPECT_EQ(wxString("First text."), dialog.GetShownText());

    // Index 5 lies beyond the two entries and is expected to show the second text, just as 1 does.
    const std::pair<int, const char*> steps[] = {
        {1, "Second text."}, {5, "Second text."}, {0, "First text."}};
    for (const auto& [selection, text] : steps)
    {
        dialog.OnLanguageChange(selection);
        EXPECT_EQ(wxString(text), dialog.GetShownText()) << selection;
    }
}

} // namespace
