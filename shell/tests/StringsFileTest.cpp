// The shipped strings file: every key the program asks for has a text, and every text
// used as a format takes the arguments its callers pass.

#include <gtest/gtest.h>

#include <string>

#include "shell/CfApplication.h"
#include "shell/XfStrings.h"

namespace
{

// Each test gets a fresh application with the real strings file loaded, so the tests check the
// shipped texts themselves and not a copy made for testing.
class StringsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application has to be set first, because the strings manager below is reached
        // through XfGetApplication. Nothing here keeps the pointer; TearDown ends its life through
        // XfDestroyApplication.
        XfSetApplication(new CfApplication());
        // The source folder is a macro that expands to a narrow literal, joined to the rest at
        // compile time, so the text goes through XpStringA before it becomes a wide path.
        const XpString path(XpStringA(TRAILMARK_SOURCE_DIR "/resources/Strings.xml"));
        // A fatal failure in SetUp makes the framework skip the test body, so a file that doesn't
        // load gives one clear failure and not one for each key.
        ASSERT_EQ(XfGetApplication()->GetStringsManager()->Load(path), XP_S_OK);
    }
    void TearDown() override { XfDestroyApplication(); }
};

// Keys whose text is only looked up here, without arguments. Each is a path into the file, and its
// last step may be a number or a letter that the other tests pass separately as a choice. The list
// is kept by hand: a key that is not entered here or below is not checked.
const wchar_t* const kPlainKeys[] = {
    L"Strings/ApplicationName",
    L"Strings/CoordinatedUniversalTime",
    L"Strings/MainDlgExplain",
    L"Strings/FinetuneDlgTitle/Time",
    L"Strings/FinetuneDlgTitle/Zone",
    L"Strings/ImportContentDlg/Title",
    L"Strings/ImportContentDlg/Text",
    L"Strings/ImportContentDlg/Import",
    L"Strings/Menu/SystemMenu/Help",
    L"Strings/Main/LogListButton/0",
    L"Strings/Main/LogListButton/1",
    L"Strings/Main/HelpButtonTooltip/Help",
    L"Strings/Main/LogButtonTooltip/Next",
    L"Strings/Main/LogButtonTooltip/Previous",
    L"Strings/Main/LogButtonTooltip/Delete",
    L"Strings/Main/LogButtonTooltip/Merge",
    L"Strings/Main/CorrectionMenu/0",
    L"Strings/Main/CorrectionMenu/1",
    L"Strings/Main/CorrectionMenu/MenuName",
    L"Strings/Main/DeleteButton/Tooltip",
    L"Strings/Main/DeleteButton/0",
    L"Strings/Main/DeleteButton/1",
    L"Strings/Main/DeleteButton/2",
    L"Strings/Main/DeleteButton/3",
    L"Strings/JpgList/014EmptyObjectionDisplay",
    L"Strings/JpgListHeader/2",
    L"Strings/LogListHeader/1",
    L"Strings/LogListHeader/3",
    L"Strings/LogListHeader/4",
    L"Strings/LogStatus/0",
    L"Strings/LogStatus/1",
    L"Strings/LogStatus/011NomatchedLog",
    L"Strings/ProcessDlg/Saving",
    L"Strings/ProcessDlg/Deleting",
    L"Strings/ProcessDlg/Adding",
    L"Strings/Save/002NewFolder",
    L"Strings/Save/007Multi",
    L"Strings/Save/008Single",
    L"Strings/Save/015DateTimeChange",
    L"Strings/CommonDialog/002Filter",
    L"Strings/CommonDialog/005Filter",
    L"Strings/CommonDialog/004Guidance",
    L"Strings/CommonDialog/Caption/Dialog002",
    L"Strings/CommonDialog/Caption/Dialog003",
    L"Strings/CommonDialog/Caption/Dialog004",
    L"Strings/CommonDialog/Caption/Dialog005",
    L"Strings/NetworkStatus/012NotConnectNetwork",
    L"Strings/NetworkStatus/013ServerCommunicationFailure",
    L"Strings/NetworkStatus/016GetDataFromServer",
    L"Strings/NetworkStatus/019TemplateUpdating",
    L"Strings/Update/FailedGetServerURL",
    L"Strings/Update/FailedUpdatingTemplate",
    L"Strings/Cartela/CommandList/ReturnFormerPosition",
    L"StringFormat/Angle",
    L"StringFormat/Degree",
    L"GPSList/unknown",
    L"GPSList/unit/latitude/N",
    L"GPSList/unit/latitude/S",
    L"GPSList/unit/longitude/E",
    L"GPSList/unit/longitude/W",
    L"GPSList/unit/track/T",
    L"GPSList/unit/differential/0",
    L"GPSList/unit/differential/1",
    L"Messages/Normal/005Merge",
    L"Messages/Normal/006Close",
    L"Messages/Normal/008CompleteUnnamed",
    L"Messages/Normal/010ContinueDeletingGPSTag",
    L"Messages/Normal/011Description",
    L"Messages/Normal/012AnimationNotDuplicate",
    L"Errors/Normal/002FailToMakeFolder",
    L"Errors/Normal/003FolderNameInvalid",
    L"Errors/Normal/005SpecifySameFile",
    L"Errors/Normal/006NoExifDatetime",
    L"Errors/Normal/007InvalidLogFiles",
    L"Errors/Normal/008SomeLogFilesNotExist",
    L"Errors/Normal/010MergeDifferentTimeZone",
    L"Errors/Normal/011MergeOverlapLogs",
    L"Errors/Normal/012MergeTooLargeLogs",
    L"Errors/Normal/013PictureNotSupport",
    L"Errors/Normal/017NoGPSLog",
    L"Errors/Normal/018FilesOutsideLogExists",
    L"Errors/Normal/019NoGPSTag",
    L"Errors/Normal/020MergeDifferentLog",
    L"Errors/File/9",
    L"Errors/File/18",
    L"Errors/File/TooLongFileName",
    L"Errors/Generic/Other",
    L"Strings/LogImport/Copied",
    L"Strings/LogImport/Moved",
};

// Texts that callers format with one text argument.
const wchar_t* const kOneTextKeys[] = {
    L"Strings/AboutDlgTitle",
    L"Strings/Menu/SystemMenu/VersionInfo",
    L"Strings/DetailDlgTitle",
    L"Strings/LogEditDlgTitle",
    L"Strings/LogDeleteConfirmDlg/DisplayInfo",
    L"Strings/NoGuarantee/001Warning",
    L"Strings/NoGuarantee/002Warning",
    L"Messages/Normal/014ConfirmToDeleteSpace",
    L"Errors/File/InvalidFolderName",
    L"Errors/Normal/014FolderAlreadyExists",
    L"Errors/Normal/015FileAlreadyExists",
    L"Errors/Normal/016SpecifyFolder",
    L"Errors/Normal/021FailedSavingPosition",
    L"Errors/File/15",
    L"Errors/Normal/022FailedSavingLog",
    L"Errors/File/5",
    L"Errors/File/28",
    L"Errors/File/29",
    L"Errors/Normal/023FailToAccessFolder",
    L"Errors/DocumentRead/BrokenFile",
    L"Errors/File/TooLongPath",
    L"Messages/Normal/008Complete",
    L"Errors/Normal/007InvalidLogFile",
    L"Errors/Normal/007InvalidLogFileList",
    L"Errors/Help/NotOpened",
    L"Errors/Normal/024DiskFullWriting",
};

TEST_F(StringsFileTest, EveryPlainKeyHasAText)
{
    // An empty text counts as a missing one. The key is printed on failure, since the loop would
    // otherwise not tell which entry is wrong.
    for (const wchar_t* key : kPlainKeys)
        EXPECT_FALSE(XfGetString(XpString(key)).IsEmpty()) << XpString(key);
    // The item names form a numbered run from GPSList/Item/0 to GPSList/Item/19, so their keys are
    // built and not listed. A gap in the numbering fails at the key of the missing row.
    for (int row = 0; row < 20; ++row)
    {
        XpString key;
        key.Format(L"%s/%s/%d", L"GPSList", L"Item", row);
        EXPECT_FALSE(XfGetString(key).IsEmpty()) << key;
    }
}

TEST_F(StringsFileTest, OneTextFormatsTakeTheirArgument)
{
    for (const wchar_t* key : kOneTextKeys)
    {
        // The marker stands in for a file name or similar text. Finding it anywhere in the result
        // shows that the format has a place for the argument; where it stands is left to the
        // wording.
        const XpString text = XfFormatString(XpString(key), XpString(L"<ARG>"));
        EXPECT_NE(text.Find(L"<ARG>"), -1) << XpString(key) << ": " << text;
        // The marker itself contains no "<!", so a hit can only come from the stored text or from
        // the formatting.
        EXPECT_EQ(text.Find(L"<!"), -1) << XpString(key) << ": " << text;
    }
}

TEST_F(StringsFileTest, NumberFormatsTakeTheirArguments)
{
    // The arguments are a sign character, hours and minutes, in that order. Both numbers are
    // padded to two digits, so 9 and 0 give 09:00, and the sign is not derived from the hours.
    EXPECT_EQ(XfFormatString(XpString(L"StringFormat/BiasTime"), L'+', 9, 0), L"+09:00");
    EXPECT_EQ(XfFormatString(XpString(L"StringFormat/BiasTime"), L'-', 3, 30), L"-03:30");
    // Index 4 fixes the layout: the 3 takes one character and three more separate it from the 10,
    // as in "3 / 10".
    EXPECT_EQ(XfFormatString(XpString(L"StringFormat/NumPerNum"), 3, 10).Find(L"10"), 4);
    // Only the acceptance of a floating-point argument is checked, not how many decimals are
    // shown.
    EXPECT_EQ(XfFormatString(XpString(L"StringFormat/Altitude"), 12.25).Find(L"<!"), -1);
    // K, M and N are the Exif reference letters for speed and distance. X is none of them, so it
    // checks that the answer for an unknown letter is a usable format too.
    for (const wchar_t* choice : {L"K", L"M", L"N", L"X"})
    {
        XpString format = XfGetChoiceString(XpString(L"GPSList/unit/speed"), XpString(choice));
        XpString speed;
        // The format comes from the file at run time, so the compiler can't compare it with the
        // argument. A speed text needs a floating-point conversion; an integer one would misread
        // the 12.5.
        speed.Format(format.GetString(), 12.5);
        // Position 0 means that the number leads and the unit follows it.
        EXPECT_EQ(speed.Find(L"12.5"), 0) << speed;
        format = XfGetChoiceString(XpString(L"GPSList/unit/distance"), XpString(choice));
        XpString distance;
        // Distances are passed as an unsigned integer, unlike speeds, so the two groups of texts
        // need different conversions and can't be exchanged.
        distance.Format(format.GetString(), 7u);
        EXPECT_EQ(distance.Find(L"7"), 0) << distance;
    }
}

TEST_F(StringsFileTest, ChoicesAnswerTheReferenceLetters)
{
    // Key and choice are kept apart because the letter is read from a picture's GPS data and
    // looked up under the key. The digits 2 and 3 for the mode are passed as text as well.
    const struct
    {
        const wchar_t* key;
        const wchar_t* choice;
    } cases[] = {
        {L"GPSList/unit/latitude", L"N"},  {L"GPSList/unit/latitude", L"S"},
        {L"GPSList/unit/longitude", L"E"}, {L"GPSList/unit/longitude", L"W"},
        {L"GPSList/unit/track", L"T"},     {L"GPSList/unit/track", L"M"},
        {L"GPSList/unit/status", L"A"},    {L"GPSList/unit/status", L"V"},
        {L"GPSList/unit/mode", L"2"},      {L"GPSList/unit/mode", L"3"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(XfGetChoiceString(XpString(c.key), XpString(c.choice)).IsEmpty())
            << XpString(c.key);
    // An unknown letter doesn't give an empty text: for the track it gets the same answer as T.
    EXPECT_EQ(XfGetChoiceString(XpString(L"GPSList/unit/track"), XpString(L"Q")),
              XfGetChoiceString(XpString(L"GPSList/unit/track"), XpString(L"T")));
}

} // namespace
