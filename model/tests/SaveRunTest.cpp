/*
 * These tests run SaveRun over a scripted content list and a scripted exchange, then check which
 * writes took effect, what stayed in the list and what the exchange was told. A test fills the
 * list, sets the script, runs with a total that was counted or written out by hand, and reads the
 * two records afterwards. A content leaves the list only when the exchange's RemoveWritten takes
 * it out, so the paths left over show what was not saved. The later tests compare one writer with
 * several and stop the run in the middle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/XpFileSys.h"
#include "foundation/tests/support/XpTestFolder.h"
#include "model/ContentData.h"
#include "model/SaveRun.h"
#include "model/tests/support/ScriptedContentList.h"

namespace
{

using contenttest::ScriptedContentList;

constexpr int kMovie = 0x20001301;
constexpr int kMatched = ContentData::kExactPoint;
constexpr int kNone = ContentData::kNoPosition;

// Answers as the dialog would, from a script, and keeps what it was told.
class ScriptedExchange : public ISaveExchange
{
public:
    // The exchange only borrows the list, so each test declares the list first and lets it outlive
    // the exchange.
    explicit ScriptedExchange(ScriptedContentList* list) : list_(list) {}
    void ReportCounter(int done, int total) override
    {
        counters.emplace_back(done, total);
        Note("counter " + std::to_string(done) + "/" + std::to_string(total));
    }
    // Answers are used up from the front, one for each question. An empty script answers No, so a
    // question the test did not foresee leaves its file unwritten.
    int AskNoGuarantee(const XpString& path) override
    {
        asked.push_back(path);
        Note("ask " + Narrow(path));
        if (answers.empty())
            return kAnswerNo;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    bool ReportWriteError(XpError result, const XpString& path) override
    {
        errors.emplace_back(result, path);
        Note("error " + std::to_string(result) + " " + Narrow(path));
        // The value before the decrement decides: 0 refuses the first report, 2 would accept two
        // and refuse the third, and -1 only moves further from zero and so keeps accepting.
        return errorsAcknowledged-- != 0;
    }
    bool RemoveWritten(int position) override
    {
        // Noted before the check, so a refused removal appears in the events as well.
        Note("remove " + std::to_string(position));
        if (removalsAllowed-- == 0)
            return false;
        // The result does not depend on whether the list really dropped the content. A list that
        // refuses removals therefore still looks like a success to the run.
        list_->RemoveContents(0, position);
        return true;
    }
    void ReportFinished(int done, int total) override
    {
        ++finished;
        // Overwritten at each report; the separate count in finished is what shows that the end
        // was told once.
        finishedCounts = {done, total};
        Note("finished " + std::to_string(done) + "/" + std::to_string(total));
    }

    std::vector<int> answers;
    std::vector<XpString> asked;
    std::vector<std::pair<int, int>> counters;
    std::vector<std::pair<XpError, XpString>> errors;
    int finished = 0;
    std::pair<int, int> finishedCounts;
    // Everything told, in order.
    std::vector<std::string> events;
    // How many more the exchange takes before it behaves like a dialog that has gone
    // (-1: no end).
    int removalsAllowed = -1;
    int errorsAcknowledged = -1;

private:
    static std::string Narrow(const XpString& text) { return XpFileSys::Native(text); }
    void Note(const std::string& event) { events.push_back(event); }

    ScriptedContentList* list_;
};

// Three of the five contents count: a has an exact point, d an interpolated one, and e was placed
// by hand although its status says it has no position. Those three are written and leave the list,
// while b and c stay.
TEST(SaveRun, WritesEveryPositionedContentInPlaceAndKeepsTheOthers)
{
    ScriptedContentList list;
    list.Add(L"/p/a.jpg", kMatched);
    list.Add(L"/p/b.jpg", kNone);
    list.Add(L"/p/c.jpg", ContentData::kNotMatched);
    list.Add(L"/p/d.jpg", ContentData::kInterpolated);
    list.Add(L"/p/e.jpg", kNone)->GetData()->setByHand = 1;
    ScriptedExchange exchange(&list);

    // The second argument tells whether copies are to be made; false counts for writing in place.
    const int total = SaveRun::CountToSave(&list, false);
    ASSERT_EQ(total, 3);
    SaveRun run(&list, XpString(), &exchange);
    EXPECT_EQ(run.Run(total), 3);

    EXPECT_EQ(list.Paths(), (std::vector<XpString>{L"/p/b.jpg", L"/p/c.jpg"}));
    ASSERT_EQ(list.Writes().size(), 3u);
    for (const contenttest::WriteCall& call : list.Writes())
    {
        // An empty target together with toAnotherFile being false is how a write in place is
        // recorded.
        EXPECT_TRUE(call.target.IsEmpty());
        EXPECT_FALSE(call.toAnotherFile);
    }
    EXPECT_TRUE(exchange.asked.empty());
    EXPECT_EQ(exchange.finished, 1);
    EXPECT_EQ(exchange.finishedCounts, std::make_pair(3, 3));
    EXPECT_EQ(exchange.counters.back(), std::make_pair(3, 3));
}

// IMG.JPG is already in the target folder, so the copy from /p becomes IMG(1).JPG. The copy from
// /q has the same file name and must pass over both, which gives IMG(2).JPG. The movie has a
// position but is neither counted nor copied, and it stays in the list.
TEST(SaveRun, CopiesPassOverMoviesAndTakeFreeNames)
{
    XpTestFolder target;
    target.Write("IMG.JPG", "x");
    ScriptedContentList list;
    list.Add(L"/p/IMG.JPG", kMatched);
    list.Add(L"/p/MOV.MP4", kMatched, false, kMovie);
    list.Add(L"/q/IMG.JPG", kMatched);
    list.Add(L"/p/none.jpg", kNone);
    ScriptedExchange exchange(&list);
    const XpString folder = target.Path();

    const int total = SaveRun::CountToSave(&list, true);
    ASSERT_EQ(total, 2);
    SaveRun(&list, folder, &exchange).Run(total);

    const std::vector<contenttest::WriteCall> writes = list.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].target, target.Path("IMG(1).JPG"));
    EXPECT_EQ(writes[1].target, target.Path("IMG(2).JPG"));
    EXPECT_TRUE(writes[0].toAnotherFile);
    EXPECT_EQ(list.Paths(), (std::vector<XpString>{L"/p/MOV.MP4", L"/p/none.jpg"}));
    EXPECT_EQ(exchange.finishedCounts, std::make_pair(2, 2));
}

// The target folder holds no such file, so the clash comes from the script alone: the first write
// answers that the name exists. The run must try again under the next name and treat the clash as
// no error, so nothing is reported and the content is removed after the second write.
TEST(SaveRun, ACopyNameTakenMeanwhileMovesOnToTheNextFreeName)
{
    XpTestFolder target;
    ScriptedContentList list;
    list.Add(L"/p/IMG.JPG", kMatched)->firstResults = {XP_E_ALREADY_EXISTS};
    ScriptedExchange exchange(&list);

    SaveRun(&list, target.Path(), &exchange).Run(1);

    const std::vector<contenttest::WriteCall> writes = list.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].target, target.Path("IMG.JPG"));
    EXPECT_EQ(writes[1].target, target.Path("IMG(1).JPG"));
    EXPECT_TRUE(exchange.errors.empty());
    EXPECT_EQ(list.GetCount(), 0);
}

// One script of answers with its expected outcome: how many questions are asked, and which paths
// are written, in list order.
struct AnswerCase
{
    const char* name;
    std::vector<int> answers;
    size_t questions;
    std::vector<XpString> written;
};

class SaveRunAnswers : public ::testing::TestWithParam<AnswerCase>
{
};

// The third argument of Add marks a file that needs a question before it is written. Here m1, m2
// and m3 are marked, and plain must be written without asking, whatever was answered before it.
TEST_P(SaveRunAnswers, MarkedFilesFollowTheAnswers)
{
    const AnswerCase& c = GetParam();
    ScriptedContentList list;
    list.Add(L"/p/m1.jpg", kMatched, true);
    list.Add(L"/p/plain.jpg", kMatched, false);
    list.Add(L"/p/m2.jpg", kMatched, true);
    list.Add(L"/p/m3.jpg", kMatched, true);
    ScriptedExchange exchange(&list);
    exchange.answers = c.answers;

    SaveRun(&list, XpString(), &exchange).Run(4);

    EXPECT_EQ(exchange.asked.size(), c.questions);
    std::vector<XpString> written;
    for (const contenttest::WriteCall& call : list.Writes())
        written.push_back(call.path);
    EXPECT_EQ(written, c.written);
    // Every content with a position counts as done, written or not.
    EXPECT_EQ(exchange.finishedCounts, std::make_pair(4, 4));
}

// In CancelSkipsOnlyThatFile, Cancel passes over m1, plain needs no question, Yes writes m2 and No
// leaves m3, which makes three questions. In YesThenNoToAll, m1 is written on Yes, and NoToAll at
// m2 settles m3 too, so only two questions are asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRunAnswers,
    ::testing::Values(AnswerCase{"YesToAllAtFirst",
                                 {kAnswerYesToAll},
                                 1,
                                 {L"/p/m1.jpg", L"/p/plain.jpg", L"/p/m2.jpg", L"/p/m3.jpg"}},
                      AnswerCase{"NoToAllAtFirst", {kAnswerNoToAll}, 1, {L"/p/plain.jpg"}},
                      AnswerCase{"CancelSkipsOnlyThatFile",
                                 {kAnswerCancel, kAnswerYes, kAnswerNo},
                                 3,
                                 {L"/p/plain.jpg", L"/p/m2.jpg"}},
                      AnswerCase{"YesThenNoToAll",
                                 {kAnswerYes, kAnswerNoToAll},
                                 2,
                                 {L"/p/m1.jpg", L"/p/plain.jpg"}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// The failed file is reported once and stays in the list, yet it counts as done: two saved and one
// failed still finish as 3 of 3.
TEST(SaveRun, AFailedWriteIsReportedAndTheOthersAreSaved)
{
    ScriptedContentList list;
    list.Add(L"/p/a.jpg", kMatched);
    list.Add(L"/p/full.jpg", kMatched)->writeResult = XP_E_DISK_FULL;
    list.Add(L"/p/c.jpg", kMatched);
    ScriptedExchange exchange(&list);

    SaveRun(&list, XpString(), &exchange).Run(3);

    ASSERT_EQ(exchange.errors.size(), 1u);
    EXPECT_EQ(exchange.errors[0].first, XP_E_DISK_FULL);
    EXPECT_EQ(exchange.errors[0].second, XpString(L"/p/full.jpg"));
    EXPECT_EQ(list.Paths(), std::vector<XpString>{L"/p/full.jpg"});
    EXPECT_EQ(exchange.finishedCounts, std::make_pair(3, 3));
}

// The total is 2, but only one content still has a position when the run starts. The end must not
// depend on the done count reaching the total, so the run finishes once with 1 of 2.
TEST(SaveRun, FinishesEvenWhenTheListChangedSinceItWasCounted)
{
    ScriptedContentList list;
    list.Add(L"/p/a.jpg", kMatched);
    list.Add(L"/p/b.jpg", kMatched);
    ScriptedExchange exchange(&list);
    const int total = SaveRun::CountToSave(&list, false);
    // A matching pass took one position away after the count.
    list.GetContentDataAt(1)->status = kNone;

    SaveRun(&list, XpString(), &exchange).Run(total);

    EXPECT_EQ(exchange.finished, 1);
    EXPECT_EQ(exchange.finishedCounts, std::make_pair(1, 2));
}

// A written content normally leaves the list. Here both stay and keep their positions, so a walk
// that looked again at the same place would write them without end. Exactly two writes show that
// it moves past them.
TEST(SaveRun, AListThatKeepsAWrittenContentDoesNotLoop)
{
    ScriptedContentList list;
    list.Add(L"/p/a.jpg", kMatched);
    list.Add(L"/p/b.jpg", kMatched);
    list.refuseRemovals = true;
    ScriptedExchange exchange(&list);

    SaveRun(&list, XpString(), &exchange).Run(2);

    EXPECT_EQ(list.Writes().size(), 2u);
    EXPECT_EQ(exchange.finished, 1);
}

// The answer that nobody is there ends the whole run, not just the file asked about: b needs no
// question and is still not written. The end is reported all the same.
TEST(SaveRun, StopsWithoutWritingWhenNobodyCanAnswer)
{
    ScriptedContentList list;
    list.Add(L"/p/a.jpg", kMatched, true);
    list.Add(L"/p/b.jpg", kMatched);
    ScriptedExchange exchange(&list);
    exchange.answers = {kAnswerGone};

    SaveRun(&list, XpString(), &exchange).Run(2);

    EXPECT_TRUE(list.Writes().empty());
    EXPECT_EQ(exchange.finished, 1);
}

// Counters, questions, errors and removals come in the order of the list, whatever the
// number of writers and however long each write takes; pictures change in that order.
TEST(SaveRun, OverlappedWritesTellTheExchangeWhatOneAtATimeWould)
{
    // What one run leaves behind, kept by value because the list and the exchange are gone when
    // the lambda returns.
    struct Walk
    {
        std::vector<std::string> events;
        std::vector<XpString> written;
        std::vector<XpString> left;
        int peak;
    };
    // Builds the same list afresh for each number of writers, since a run removes contents from it
    // and uses up the script.
    const auto walk = [](int writers)
    {
        ScriptedContentList list;
        contenttest::ScriptedContent* slow = list.Add(L"/p/slow.jpg", kMatched);
        // The first write takes longest, so with several writers the later ones can be ready
        // before it. Their results must still wait for its turn.
        slow->workMs = 40;
        // With more than one writer, the first write waits until another is at work.
        slow->waitsForCompany = writers > 1;
        list.Add(L"/p/broken.jpg", kMatched)->writeResult = XP_E_CANNOT_WRITE;
        list.Add(L"/p/none.jpg", kNone);
        list.Add(L"/p/b.jpg", kMatched)->workMs = 15;
        // More unpositioned contents than the walk looks ahead.
        for (int i = 0; i < 20; ++i)
            list.Add(L"/p/n" + XpString(std::to_wstring(i).c_str()) + L".jpg", kNone);
        // The single marked file lies behind the long unpositioned stretch, so its question has to
        // keep its place between the removals around it.
        list.Add(L"/p/marked.jpg", kMatched, true);
        list.Add(L"/p/c.jpg", kMatched)->workMs = 20;
        list.Add(L"/p/MOV.MP4", kMatched, false, kMovie);
        list.Add(L"/p/gone.jpg", kMatched)->writeResult = XP_E_FILE_NOT_FOUND;
        list.Add(L"/p/d.jpg", kMatched);
        list.Add(L"/p/e.jpg", kMatched);
        ScriptedExchange exchange(&list);
        exchange.answers = {kAnswerYes};
        SaveRun(&list, XpString(), &exchange, writers).Run(SaveRun::CountToSave(&list, false));
        Walk result{exchange.events, {}, list.Paths(), list.PeakOverlap()};
        for (const contenttest::WriteCall& call : list.Writes())
            result.written.push_back(call.path);
        return result;
    };

    const Walk single = walk(1);
    const Walk overlapped = walk(4);

    EXPECT_EQ(overlapped.events, single.events);
    EXPECT_EQ(overlapped.written, single.written);
    EXPECT_EQ(overlapped.left, single.left);
    // Left are the 21 contents without a position and the two whose writes failed, broken and
    // gone. The movie is not among them, as writing in place saves movies too.
    ASSERT_EQ(overlapped.left.size(), 23u);
    EXPECT_EQ(overlapped.left.front(), XpString(L"/p/broken.jpg"));
    EXPECT_EQ(overlapped.left.back(), XpString(L"/p/gone.jpg"));
    // Without these two checks the comparison could pass with no writes overlapping at all.
    EXPECT_EQ(single.peak, 1);
    EXPECT_GT(overlapped.peak, 1);
}

// A disk with room for one new picture at a time: a picture that fails while others hold
// their new files is written again once they are out of the way, so every picture is
// saved, in the order of the list, as one writer would have saved them. A disk that is
// full for a write on its own stays an error.
TEST(SaveRun, APictureTheOtherWritersCrowdedOutIsWrittenAgainAlone)
{
    ScriptedContentList list;
    const wchar_t* names[] = {L"/p/1.jpg", L"/p/2.jpg", L"/p/3.jpg", L"/p/4.jpg", L"/p/5.jpg"};
    for (const wchar_t* path : names)
    {
        contenttest::ScriptedContent* content = list.Add(path, kMatched);
        content->fullInCompany = true;
        // Each first try meets another write, whatever the machine's pace.
        content->waitsForCompany = true;
    }
    // This result is fixed and does not depend on other writes, so trying again alone cannot help
    // and the error must reach the exchange.
    list.Add(L"/p/full.jpg", kMatched)->writeResult = XP_E_DISK_FULL;
    ScriptedExchange exchange(&list);

    SaveRun(&list, XpString(), &exchange).Run(6);

    ASSERT_EQ(exchange.errors.size(), 1u);
    EXPECT_EQ(exchange.errors[0].first, XP_E_DISK_FULL);
    EXPECT_EQ(exchange.errors[0].second, XpString(L"/p/full.jpg"));
    EXPECT_EQ(list.Paths(), std::vector<XpString>{L"/p/full.jpg"});
    EXPECT_EQ(exchange.finishedCounts, std::make_pair(6, 6));
    // The pictures took effect in the order of the list, each once.
    std::vector<XpString> saved;
    // A crowded-out picture may be recorded more than once. Neighbouring repeats are folded into
    // one, but a picture that came back after another would appear twice and fail the comparison
    // below. The file that stays full is left out.
    for (const contenttest::WriteCall& call : list.Writes())
    {
        if (call.path != XpString(L"/p/full.jpg") && (saved.empty() || saved.back() != call.path))
            saved.push_back(call.path);
    }
    EXPECT_EQ(saved, std::vector<XpString>(std::begin(names), std::end(names)));
}

// Where the exchange stops answering, as the two counters of ScriptedExchange, with -1 for no
// limit, and the writes that may have taken effect by then.
struct StopCase
{
    const char* name;
    int removalsAllowed;
    int errorsAcknowledged;
    std::vector<XpString> written;
};

class SaveRunStops : public ::testing::TestWithParam<StopCase>
{
};

// Once the exchange can no longer answer, the walk ends after the file in hand: the
// writes already at work behind it take no effect.
TEST_P(SaveRunStops, NothingBehindTheFileInHandTakesEffect)
{
    const StopCase& c = GetParam();
    ScriptedContentList list;
    list.Add(L"/p/1.jpg", kMatched);
    // This write fails in every case, so 2.jpg is reported as an error and uses up no removal.
    list.Add(L"/p/2.jpg", kMatched)->writeResult = XP_E_CANNOT_WRITE;
    list.Add(L"/p/3.jpg", kMatched);
    for (const wchar_t* path : {L"/p/4.jpg", L"/p/5.jpg", L"/p/6.jpg", L"/p/7.jpg"})
        list.Add(path, kMatched)->workMs = 5;
    ScriptedExchange exchange(&list);
    exchange.removalsAllowed = c.removalsAllowed;
    exchange.errorsAcknowledged = c.errorsAcknowledged;

    SaveRun(&list, XpString(), &exchange).Run(7);

    std::vector<XpString> written;
    for (const contenttest::WriteCall& call : list.Writes())
        written.push_back(call.path);
    // The file in hand belongs to the expected writes: its write had already been made when the
    // exchange refused to go on.
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(exchange.finished, 1);
    EXPECT_EQ(exchange.finishedCounts.first, static_cast<int>(c.written.size()));
}

// With two removals allowed, 1.jpg and 3.jpg use them up, since 2.jpg only causes an error report.
// The third removal, for 4.jpg, is refused, so the run ends with four writes. With no error report
// acknowledged, it ends at 2.jpg.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRunStops,
    ::testing::Values(
        StopCase{"AtTheFirstRemoval", 0, -1, {L"/p/1.jpg"}},
        StopCase{"AtTheErrorReport", -1, 0, {L"/p/1.jpg", L"/p/2.jpg"}},
        StopCase{"AtALaterRemoval", 2, -1, {L"/p/1.jpg", L"/p/2.jpg", L"/p/3.jpg", L"/p/4.jpg"}}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
