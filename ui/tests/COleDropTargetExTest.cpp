/*
 * Feeds bytes into the drop target as a drag source would and checks what its receiver gets, then
 * tests the two decoders directly with tables of input. A drop runs in two stages: HandOver
 * decodes the data and answers whether it was accepted, and the receiver is called later from the
 * event loop. Tests therefore pump events before looking at the receiver, also when they expect
 * nothing to arrive. Delivery needs the window to be registered, so the fixture keeps a
 * registration next to the frame.
 */
#include "ui/COleDropTargetEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/dataobj.h>
#include <wx/frame.h>

#include "foundation/XpUtf8.h"
#include "media/KfContentInfoXML.h"
#include "model/ContentFileFactory.h"
#include "shell/CWindowRegistration.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), text.GetLength());
}

// Copies everything it is given into plain wide strings, one entry per call, so that a test can
// count deliveries as well as compare them.
struct Receiver : IDropReceiver
{
    void OnDropContents(const XpString& text) override { contents.push_back(W(text)); }
    void OnDropFiles(const std::vector<XpString>& paths) override
    {
        std::vector<std::wstring> copy;
        for (const XpString& path : paths)
            copy.push_back(W(path));
        files.push_back(copy);
    }
    std::vector<std::wstring> contents;
    std::vector<std::vector<std::wstring>> files;
};

class COleDropTargetExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        frame_ = std::make_unique<uitest::TestFrame>();
        registration_ = std::make_unique<CWindowRegistration>(frame_->Get());
        target_ = std::make_unique<COleDropTargetEx>(frame_->Get(), &receiver_);
    }
    void TearDown() override
    {
        // The target was built on the frame and the receiver, and the registration on the frame,
        // so they are taken down in the reverse order of their creation.
        target_.reset();
        registration_.reset();
        frame_.reset();
    }

    bool DropContents(const std::string& bytes)
    {
        // Installs the data object that the next call fills; HandOver then reads the bytes from it
        // as after a real drop. The result is false when the contents were refused, and nothing is
        // posted then.
        target_->AcceptBothFormats();
        target_->GetDataObject()->SetData(COleDropTargetEx::ContentsListFormat(), bytes.size(),
                                          bytes.data());
        return target_->HandOver();
    }

    std::unique_ptr<uitest::TestFrame> frame_;
    std::unique_ptr<CWindowRegistration> registration_;
    Receiver receiver_;
    std::unique_ptr<COleDropTargetEx> target_;
};

TEST_F(COleDropTargetExTest, ContentsListArrivesAfterTheDropAsText)
{
    KfContentInfoXML document;
    ASSERT_EQ(document.SetHeader(L"Browser", nullptr, nullptr), 0);
    XpIniElement* group = document.AddGroup(L"Trip");
    ASSERT_NE(group, nullptr);
    for (const wchar_t* path : {L"/p/\u00e9t\u00e9.jpg", L"/p/skip.jpg"})
    {
        XpIniElement* contents = KfContentInfoXML::AddContents(group);
        ASSERT_EQ(KfContentInfoXML::AddFile(contents, path), 0);
        // Index 3 is the first character after "/p/", so the accented path is marked selected with
        // 1 and skip.jpg with 0.
        ASSERT_EQ(
            contents->AddElement(L"Selected", XP_INI_BOOL, XpIniInit{path[3] == L'\u00e9' ? 1 : 0}),
            0);
    }
    XpString text;
    ASSERT_EQ(document.SaveText(&text), 0);
    const XpStringA utf8(text);

    ASSERT_TRUE(DropContents(std::string(utf8.GetString(), utf8.GetLength())));
    // Handed over as posted work, never inside the drop call.
    EXPECT_TRUE(receiver_.contents.empty());
    // Waits for exactly one delivery; a second one before the check would make the size 2 and not
    // satisfy it.
    ASSERT_TRUE(uitest::PumpUntil([&] { return receiver_.contents.size() == 1; }));
    EXPECT_TRUE(receiver_.files.empty());

    std::vector<XpString> selected;
    EXPECT_TRUE(ContentFileFactory::ReadSelectedFromContentInfoXmlText(
        XpString(receiver_.contents[0].c_str()), &selected));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(W(selected[0]), L"/p/\u00e9t\u00e9.jpg");
}

TEST_F(COleDropTargetExTest, HostileContentsPayloadsNeverCrashAndSelectNothing)
{
    // Explicit lengths keep the embedded NUL bytes, which a plain literal would cut off. In the
    // entity case a is 10 characters, b is five of those, and the document uses b twice, so full
    // expansion would give 100 characters.
    const std::string payloads[] = {
        std::string("\xff\xfe<\0p\0", 6),              // UTF-16 with its mark
        std::string("<plist>\x80\xc3(\0trailing", 18), // broken UTF-8, embedded NUL
        "<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;\">]><plist>&b;&b;</plist>",
        std::string(100000, '<'),
    };
    for (const std::string& payload : payloads)
    {
        // Clears the earlier delivery so that a size of 1 means this payload.
        receiver_.contents.clear();
        // Refusing a payload at the drop is as good as delivering text that selects nothing; only
        // accepted ones are followed further.
        if (!DropContents(payload))
            continue;
        ASSERT_TRUE(uitest::PumpUntil([&] { return receiver_.contents.size() == 1; }));
        std::vector<XpString> selected;
        EXPECT_FALSE(ContentFileFactory::ReadSelectedFromContentInfoXmlText(
            XpString(receiver_.contents[0].c_str()), &selected));
        EXPECT_TRUE(selected.empty());
    }
}

TEST_F(COleDropTargetExTest, EmptyOrOversizedContentsListsAreRefused)
{
    EXPECT_FALSE(DropContents(std::string()));
    // A lone NUL ends the text before its first character, so it counts as empty.
    EXPECT_FALSE(DropContents(std::string(1, '\0')));
    EXPECT_FALSE(DropContents(std::string(COleDropTargetEx::kMaxContentsListBytes + 1, 'a')));
    // Gives wrongly posted work the chance to arrive before the receiver is checked.
    uitest::Pump();
    EXPECT_TRUE(receiver_.contents.empty());
}

TEST_F(COleDropTargetExTest, DroppedFilesArriveAsPaths)
{
    // URIs in the list end with CRLF, and %20 has to become a space in the path.
    const std::string uris = "file:///tmp/a%20b.jpg\r\nfile:///tmp/c.jpg\r\n";
    target_->AcceptBothFormats();
    target_->GetDataObject()->SetData(COleDropTargetEx::UriListFormat(), uris.size(), uris.data());
    ASSERT_TRUE(target_->HandOver());
    ASSERT_TRUE(uitest::PumpUntil([&] { return receiver_.files.size() == 1; }));
    const std::vector<std::wstring> expected = {L"/tmp/a b.jpg", L"/tmp/c.jpg"};
    EXPECT_EQ(receiver_.files[0], expected);
    EXPECT_TRUE(receiver_.contents.empty());
}

TEST_F(COleDropTargetExTest, NothingIsHandedToAWindowThatIsGone)
{
    const std::string payload = "<plist/>";
    // Only the registration goes; the frame still exists, so the refusal comes from the missing
    // registration. TearDown resets the same pointer again, which does nothing.
    registration_.reset();
    EXPECT_FALSE(DropContents(payload));
    uitest::Pump();
    EXPECT_TRUE(receiver_.contents.empty());
}

TEST(DecodeContentsList, TextFromDroppedBytes)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool ok;
        std::wstring text;
    };
    // A UTF-16 mark selects two-byte decoding: FF FE 3C 00 70 00 gives "<p", and without the last
    // byte the incomplete unit is dropped and "<" remains. Text without a mark is read as UTF-8 up
    // to the first NUL. The text field has no meaning where ok is false.
    const Case cases[] = {
        {"utf-8", "<p>\xc3\xa9</p>", true, L"<p>\u00e9</p>"},
        {"cut at NUL", std::string("<p/>\0junk", 9), true, L"<p/>"},
        {"utf-16 with mark", std::string("\xff\xfe<\0p\0", 6), true, L"<p"},
        {"utf-16 odd byte", std::string("\xff\xfe<\0p", 5), true, L"<"},
        {"empty", "", false, L""},
        {"only NUL", std::string(3, '\0'), false, L""},
    };
    for (const Case& c : cases)
    {
        XpString text;
        EXPECT_EQ(COleDropTargetEx::DecodeContentsList(c.bytes.data(), c.bytes.size(), &text), c.ok)
            << c.name;
        if (c.ok)
        {
            EXPECT_EQ(W(text), c.text) << c.name;
        }
    }
}

// What file managers send: percent escapes, names that are not UTF-8, comments, other
// schemes and hosts among the files.
TEST(DecodeUriList, LocalFilesFromAUriList)
{
    using namespace std::string_literals;
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> paths;
    };
    // Accepted are file URIs with no host or with localhost, the scheme in either case; comments,
    // other hosts and other schemes are passed over without spoiling the rest. A byte that is not
    // UTF-8, escaped or raw, becomes the same EscapeByte form, so the file name is not lost. The s
    // suffix keeps the NULs at the end of the list, which must not become part of the last path.
    const Case cases[] = {
        {"escapes and CRLF",
         "file:///tmp/a%20b.jpg\r\nfile:///tmp/%C3%A9t%c3%a9.JPG\r\n",
         {L"/tmp/a b.jpg", L"/tmp/\u00e9t\u00e9.JPG"}},
        {"not UTF-8: escaped bytes",
         "file:///p/caf%E9.jpg\n",
         {std::wstring(L"/p/caf") + XpUtf8::EscapeByte(0xE9) + L".jpg"}},
        {"not UTF-8: raw bytes",
         "file:///p/caf\xe9.jpg",
         {std::wstring(L"/p/caf") + XpUtf8::EscapeByte(0xE9) + L".jpg"}},
        {"hosts, schemes, comments",
         "# from a file manager\r\nFILE://localhost/a.jpg\r\nfile:/b.jpg\r\n"
         "file://elsewhere/c.jpg\r\nhttp://x/d.jpg\r\nsmb://host/e.jpg\r\n",
         {L"/a.jpg", L"/b.jpg"}},
        {"broken escapes and NULs skipped",
         "file:///x%2.jpg\nfile:///y%zz.jpg\nfile:///n%00.jpg\nfile:///ok.jpg%\n"
         "file:///z.jpg\0\0"s,
         {L"/z.jpg"}},
        {"relative and empty", "file:x.jpg\n\nfile://\n/tmp/plain.jpg\n", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<XpString> paths;
        // The result is true only when at least one path was found, so an expected empty list also
        // means false.
        EXPECT_EQ(COleDropTargetEx::DecodeUriList(c.bytes.data(), c.bytes.size(), &paths),
                  !c.paths.empty())
            << c.name;
        std::vector<std::wstring> got;
        for (const XpString& path : paths)
            got.push_back(W(path));
        EXPECT_EQ(got, c.paths) << c.name;
    }
    std::vector<XpString> paths;
    const std::string huge(COleDropTargetEx::kMaxContentsListBytes + 1, 'a');
    EXPECT_FALSE(COleDropTargetEx::DecodeUriList(huge.data(), huge.size(), &paths));
}

} // namespace
