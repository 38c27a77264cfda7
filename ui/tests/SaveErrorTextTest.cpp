// A failed save tells the user which of three things happened, naming the file: the
// program refused to write so the camera's data stays as it was, another program changed
// the file meanwhile, or the write failed.
#include <gtest/gtest.h>

#include "ui/SaveErrorText.h"
#include "ui/tests/support/SaveDialogsTestSupport.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

TEST(SaveErrorTextTest, EachResultSaysWhichKindOfFailureItWas)
{
    uitest::ScopedStrings strings{uitest::ProgramStringsText()};
    const XpString path(L"/photos/IMG_0001.JPG");
    const struct Case
    {
        const char* what;
        XpError code;
        SaveErrorKind kind;
    } cases[] = {
        {"a maker's data that must keep its place", XP_E_IMAGE_FAILED,
         SaveErrorKind::KeptCameraData},
        {"tags or picture data that cannot be carried over whole", XP_E_IMAGE_DATA,
         SaveErrorKind::KeptCameraData},
        {"another program changed the file", XP_E_SOURCE_CHANGED, SaveErrorKind::ChangedMeanwhile},
        {"no tags to put a position beside", XP_E_IMAGE_ITEM_MISSING, SaveErrorKind::Failed},
        {"a read-only picture", XP_E_ACCESS_DENIED, SaveErrorKind::Failed},
        {"the picture is gone", XP_E_FILE_NOT_FOUND, SaveErrorKind::Failed},
        {"the card reported an error", XP_E_IO_DEVICE, SaveErrorKind::Failed},
        {"the disk is full", XP_E_DISK_FULL, SaveErrorKind::Failed},
        {"the copy's name was taken", XP_E_ALREADY_EXISTS, SaveErrorKind::Failed},
        {"anything else", XP_E_GENERIC, SaveErrorKind::Failed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SaveErrorKindOf(c.code), c.kind);
        const XpString text = SaveErrorText(c.code, path);
        EXPECT_NE(text.Find(path.GetString()), -1) << text;
        EXPECT_EQ(text.Find(L"<!"), -1) << text;
    }
    // One text per kind, and the three tell apart what the user would do next.
    const XpString kept = SaveErrorText(XP_E_IMAGE_FAILED, path);
    const XpString changed = SaveErrorText(XP_E_SOURCE_CHANGED, path);
    const XpString failed = SaveErrorText(XP_E_GENERIC, path);
    EXPECT_EQ(SaveErrorText(XP_E_IMAGE_DATA, path), kept);
    EXPECT_NE(kept.Find(L"left unchanged because the camera's own data in it could not be kept "
                        L"in place"),
              -1)
        << kept;
    EXPECT_NE(changed.Find(L"Another program changed"), -1) << changed;
    // A picture that may not be changed says so, not only that the save failed.
    const XpString denied = SaveErrorText(XP_E_ACCESS_DENIED, path);
    EXPECT_NE(denied.Find(L"read-only"), -1) << denied;
    EXPECT_NE(kept, failed);
    EXPECT_NE(changed, failed);
    EXPECT_NE(kept, changed);
}

} // namespace
