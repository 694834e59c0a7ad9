// Edits of allele calls by hand on the analysed positive control, and the
// allele report's peak commands: the rights check, the edit history stamped
// with the user, and inserts that keep each history with its peak.
#include "ReportFixtures.h"
#include "reports/allele/AlleleReport.h"
#include "views/alleleedit/AlleleEditCommands.h"

#include "analysis/text/CommentTags.h"
#include "analysis/text/TextConvert.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "security/history/OperationHistory.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives each test a freshly analysed project, its positive control and a report built on it. Tests
// edit the peaks directly or through the report, then read the outcome from the peak, from its
// history and from the recorded messages.
class AlleleEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = MakeIdentifilerProject();
        ASSERT_NE(project, nullptr);
        positive = FindSample(*project, "Positive Control.fsa");
        ASSERT_NE(positive, nullptr);
        // Edits leave a history just while this is on. Protection is off so that the rights check
        // lets edits through; tests of refusals turn it on themselves.
        FragConfig.DoDataEditHistoryRecord = true;
        FragConfig.DoSecurityProtect = false;
        // The second of the two names, "analyst1", is what the history entries give as their user.
        SetLoggedInUserNamesProvider([] { return St_LoggedInUserNames{"Lab 7", "analyst1"}; });
        // The grid has to be filled before SelectPeakCell can find a peak in it.
        report.AttachProject(project.get());
        report.RefreshReport();
    }
    void TearDown() override
    {
        // The provider and the flags outlive the fixture, so they are put back here; otherwise
        // later tests in the same program would start with them.
        SetLoggedInUserNamesProvider(nullptr);
        FragConfig.DoDataEditHistoryRecord = false;
        FragConfig.DoSecurityProtect = false;
    }
    // Returns the first peak with this marker and allele, or null if there is none. Deleted peaks
    // are not skipped.
    St_AllelePeak *Called(const char *marker, const char *allele) const
    {
        for (St_AllelePeak *p : positive->AlleleData.AllelePeaks.GetVector())
            if (std::string(p->MarkerName) == marker && std::string(p->AlleleName) == allele)
                return p;
        return nullptr;
    }
    // Histories are matched to peaks by index, and their vector may be shorter than the peak list.
    // A peak without a slot, or not in the list, gets the shared empty history. The reference
    // points into the vector, so fetch it again after an edit that may resize it.
    const St_AlleleEditHistory &HistoryOf(const St_AllelePeak *peak) const
    {
        static const St_AlleleEditHistory none;
        const int k = positive->AlleleData.AllelePeaks.IndexOf(peak);
        return k >= 0 && size_t(k) < positive->AlleleEditHistories.size() ? positive->AlleleEditHistories[size_t(k)]
                                                                           : none;
    }
    // The cell of the report that shows the peak.
    void SelectPeakCell(const St_AllelePeak *peak)
    {
        // Searches row by row, left to right, so a peak shown in two neighbouring cells is found
        // at the left one.
        for (int r = 0; r < report.Grid.GetRowCount(); ++r)
            for (int c = 0; c < report.Grid.GetColCount(); ++c)
                if (const St_AlleleCellData *o = report.Grid.GetObject(c, r); o && o->AllelePeak == peak) {
                    report.SetCurrentCell(c, r);
                    // The selection is set along with the current cell, as a one-cell rectangle of
                    // left, top, right and bottom.
                    report.Grid.Selection = {c, r, c, r};
                    return;
                }
        // FAIL leaves this helper but not the calling test, which goes on with the old selection.
        FAIL() << "no cell shows the peak";
    }

    // Members are destroyed in reverse order: the report goes first, then the project it is
    // attached to, and the folder last.
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    std::unique_ptr<ClProject> project;
    ClSample *positive = nullptr;
    ClAlleleReport report;
};

TEST_F(AlleleEditTest, InsertOutsideTheTraceIsRefusedAndReadsNothing)
{
    const int peaks = positive->AlleleData.AllelePeaks.GetCount();
    // The trace has ten columns to one unit of size, so its end is the column count over 10. With
    // 5000 columns that is 500, and 501 lies beyond it.
    const float beyond = float(positive->AlleleData.Traces.GetColCount()) / 10.0f + 1.0f;
    // Comparisons with NaN are false, so a range test written as "below the start or above the
    // end" would let it pass. It has to be refused as well.
    for (float size : {-0.1f, -50.0f, beyond, std::nanf("")}) {
        St_AllelePeak prepared;
        prepared.Dye = 0;
        prepared.Size = size;
        EXPECT_EQ(InsertAllelePeak(*positive, prepared, "AlleleChart").Result, En_InsertResult::OutOfRange) << size;
    }
    St_AllelePeak badDye;
    badDye.Dye = 9;
    // A size inside the trace, so the refusal can be due to the dye alone.
    badDye.Size = 150.0f;
    EXPECT_EQ(InsertAllelePeak(*positive, badDye, "AlleleChart").Result, En_InsertResult::OutOfRange);
    EXPECT_EQ(positive->AlleleData.AllelePeaks.GetCount(), peaks);
}

// An insert close to an existing peak changes that peak in place: the same object is returned, the
// count stays and the history says "Edit Allele", not "Insert Allele".
TEST_F(AlleleEditTest, InsertNearAPeakOverwritesOnlyTheNearestAndRecordsAnEdit)
{
    St_AllelePeak *target = Called("D8S1179", "13");
    ASSERT_NE(target, nullptr);
    const int peaks = positive->AlleleData.AllelePeaks.GetCount();
    const size_t slots = positive->AlleleEditHistories.size();
    St_AllelePeak prepared;
    prepared.Dye = target->Dye;
    // 0.2 away is near enough to count as the same peak. The peak then takes over this size.
    prepared.Size = target->Size + 0.2f;
    prepared.SetMarkerName("D8S1179");
    prepared.SetAlleleName("13");
    const St_InsertOutcome outcome = InsertAllelePeak(*positive, prepared, "AlleleChart");
    EXPECT_EQ(outcome.Result, En_InsertResult::Overwritten);
    EXPECT_EQ(outcome.Peak, target);
    EXPECT_EQ(positive->AlleleData.AllelePeaks.GetCount(), peaks);
    // Slots grow just as far as the edited peak needs. With none before and the peak at index 7
    // there are 8 afterwards; a vector that is already long enough keeps its length.
    EXPECT_EQ(positive->AlleleEditHistories.size(), std::max(slots, size_t(positive->AlleleData.AllelePeaks.IndexOf(target) + 1)));
    const St_AlleleEditHistory &history = HistoryOf(target);
    ASSERT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetItem(0)->GetOperation(), "Edit Allele");
    EXPECT_NEAR(target->Size, prepared.Size, 1e-4);
    EXPECT_TRUE(target->Confirmed);
}

TEST_F(AlleleEditTest, InsertAwayFromPeaksEntersInOrderWithItsOwnHistorySlot)
{
    St_AllelePeak *later = Called("FGA", "24");
    ASSERT_NE(later, nullptr);
    // Puts a history at a higher index than the insert will get. If the peak moves from index 20
    // to 21, its slot has to move too, or its history would be read as that of its neighbour.
    ConfirmAllelePeak(*positive, *later, "AlleleChart"); // a history behind the insert
    St_AllelePeak prepared;
    prepared.Dye = 0;
    prepared.Size = 180.0f;
    const St_InsertOutcome outcome = InsertAllelePeak(*positive, prepared, "AlleleChart");
    ASSERT_EQ(outcome.Result, En_InsertResult::Appended);
    const auto &peaks = positive->AlleleData.AllelePeaks.GetVector();
    const int at = positive->AlleleData.AllelePeaks.IndexOf(outcome.Peak);
    ASSERT_GT(at, 0);
    // The list is ordered by dye and then by size. The peak before the new one may be larger than
    // 180 if it belongs to a lower dye, and a negative dye is exempt.
    EXPECT_TRUE(peaks[size_t(at - 1)]->Dye < 0 || peaks[size_t(at - 1)]->Size <= 180.0f ||
                peaks[size_t(at - 1)]->Dye < outcome.Peak->Dye);
    ASSERT_EQ(HistoryOf(outcome.Peak).GetCount(), 1);
    EXPECT_EQ(HistoryOf(outcome.Peak).GetItem(0)->GetOperation(), "Insert Allele");
    ASSERT_EQ(HistoryOf(later).GetCount(), 1);
    EXPECT_EQ(HistoryOf(later).GetItem(0)->GetOperation(), "Confirm Allele");
    // The new peak has to enter PassingPeaks as well as the full list.
    EXPECT_TRUE(std::find(positive->AlleleData.PassingPeaks.begin(), positive->AlleleData.PassingPeaks.end(),
                          outcome.Peak) != positive->AlleleData.PassingPeaks.end());
}

TEST_F(AlleleEditTest, UnrecordedInsertStillKeepsTheHistoriesWithTheirPeaks)
{
    St_AllelePeak *later = Called("FGA", "24");
    ConfirmAllelePeak(*positive, *later, "AlleleChart");
    // Turned off after the confirmation, so one history exists while the insert records nothing.
    // The slots must still shift with the peaks, or the confirmation would end up with another
    // peak.
    FragConfig.DoDataEditHistoryRecord = false;
    St_AllelePeak prepared;
    prepared.Dye = 0;
    prepared.Size = 180.0f;
    ASSERT_EQ(InsertAllelePeak(*positive, prepared, "AlleleChart").Result, En_InsertResult::Appended);
    ASSERT_EQ(HistoryOf(later).GetCount(), 1);
    EXPECT_EQ(HistoryOf(later).GetItem(0)->GetOperation(), "Confirm Allele");
}

// An entry holds the peak as it was before the edit: the first keeps "9.3" although the allele is
// now "10", and the third, the undelete, still shows the peak as deleted.
TEST_F(AlleleEditTest, EditsRecordTheOldPeakStampedWithTheUser)
{
    St_AllelePeak *peak = Called("TH01", "9.3");
    ASSERT_NE(peak, nullptr);
    EditAllelePeak(*positive, *peak, "TH01", "10", "AlleleChart");
    DeleteAllelePeak(*positive, *peak, "AlleleChart");
    UndeleteAllelePeak(*positive, *peak, "AlleleChart");
    CommentAllelePeak(*positive, *peak, "checked twice", "AlleleChart");
    const St_AlleleEditHistory &history = HistoryOf(peak);
    ASSERT_EQ(history.GetCount(), 4);
    const char *operations[] = {"Edit Allele", "Delete Allele", "Undelete Allele", "Comment Allele"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(history.GetItem(k)->GetOperation(), operations[k]);
        EXPECT_EQ(history.GetItem(k)->GetUser(), "analyst1");
        EXPECT_EQ(history.GetItem(k)->GetModule(), "AlleleChart");
    }
    EXPECT_STREQ(history.GetItem(0)->OldValue.AlleleName, "9.3");
    EXPECT_EQ(history.GetItem(2)->OldValue.Deleted, 1);
    EXPECT_STREQ(peak->AlleleName, "10");
    EXPECT_FALSE(peak->Deleted);
    EXPECT_EQ(GetCommentText(peak->Comment), "checked twice");
}

TEST_F(AlleleEditTest, ReportDeletesAndConfirmsThroughTheRightsCheckAndTheHistory)
{
    St_AllelePeak *peak = Called("vWA", "17");
    ASSERT_NE(peak, nullptr);
    // The refused pass comes first and must leave the peak untouched, so that the allowed pass
    // starts from the same state and finds exactly its own two entries.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        FragConfig.DoSecurityProtect = !allowed;
        messages.shown.clear();
        SelectPeakCell(peak);
        EXPECT_EQ(report.ConfirmPeaks(), allowed);
        // Selected anew, so that the delete does not depend on what confirming did to the grid or
        // its selection.
        SelectPeakCell(peak);
        EXPECT_EQ(report.DeletePeaks(), allowed);
        if (!allowed) {
            // One message for each command. Here they are the refusals; in the allowed pass they
            // are the questions, which count as agreed to when no answer is queued.
            ASSERT_EQ(messages.shown.size(), 2u);
            EXPECT_NE(messages.shown[0].text.find("\"Confirm Alleles\" is refused."), std::string::npos);
            EXPECT_NE(messages.shown[1].text.find("\"Delete Alleles\" is refused."), std::string::npos);
            EXPECT_FALSE(peak->Deleted);
            EXPECT_FALSE(peak->Confirmed);
            EXPECT_EQ(HistoryOf(peak).GetCount(), 0);
        } else {
            ASSERT_EQ(messages.shown.size(), 2u);
            EXPECT_EQ(messages.shown[0].text, "You are going to confirm the selected allele peaks, continue?");
            EXPECT_EQ(messages.shown[1].caption, "Plexotrace");
            EXPECT_TRUE(peak->Deleted);
            EXPECT_TRUE(peak->Confirmed);
            // Tags add up: deleting keeps the tag that confirming set.
            EXPECT_EQ(GetCommentTags(peak->Comment), "<Confirmed><Deleted>");
            ASSERT_EQ(HistoryOf(peak).GetCount(), 2);
            // Entry 0 is the confirmation, so the delete is entry 1. The module is the report's,
            // not the chart's as in the direct edits.
            EXPECT_EQ(HistoryOf(peak).GetItem(1)->GetOperation(), "Delete Allele");
            EXPECT_EQ(HistoryOf(peak).GetItem(1)->GetModule(), "AlleleReport");
            EXPECT_EQ(HistoryOf(peak).GetItem(1)->GetUser(), "analyst1");
        }
    }
    // The deleted peak has left the table.
    for (int c = 0; c < report.Grid.GetColCount(); ++c)
        for (int r = 0; r < report.Grid.GetRowCount(); ++r)
            if (const St_AlleleCellData *o = report.Grid.GetObject(c, r)) {
                // A deleted peak is flagged and remains in the sample, so the pointer stays
                // usable, but the rebuilt grid must not show it.
                EXPECT_NE(o->AllelePeak, peak);
            }
}

// A homozygote fills two cells with one peak. A delete over both works cell by cell, which gives
// two history entries, while the tag is not added twice.
TEST_F(AlleleEditTest, DeletingAHomozygoteListedTwiceRecordsTwiceAndTagsOnce)
{
    St_AllelePeak *peak = Called("D8S1179", "13");
    ASSERT_NE(peak, nullptr);
    SelectPeakCell(peak);
    const int col = report.Grid.Col, row = report.Grid.Row;
    // Relies on SelectPeakCell having stopped at the left of the two cells.
    ASSERT_EQ(report.Grid.GetObject(col + 1, row)->AllelePeak, peak);
    report.Grid.Selection = {col, row, col + 1, row};
    EXPECT_TRUE(report.DeletePeaks());
    EXPECT_EQ(HistoryOf(peak).GetCount(), 2);
    EXPECT_EQ(GetCommentTags(peak->Comment), "<Deleted>");
}

TEST_F(AlleleEditTest, AnsweringNoChangesNothing)
{
    St_AllelePeak *peak = Called("vWA", "18");
    SelectPeakCell(peak);
    // Queues the answer for the question that the delete will ask. After No the command returns
    // false and leaves neither a flag nor a history entry.
    messages.answers = {En_MsgResult::No};
    EXPECT_FALSE(report.DeletePeaks());
    EXPECT_FALSE(peak->Deleted);
    EXPECT_EQ(HistoryOf(peak).GetCount(), 0);
}

TEST_F(AlleleEditTest, ReportInsertsAPeakAtAnEmptyBinSite)
{
    // The bin table has a cell for an allele site even where the sample has no peak, which gives
    // the insert a place to start from.
    report.ReportSettings.Style = arsBinTable;
    report.BuildReport();
    // D8S1179 allele 8, where the positive control has no peak.
    int row = -1;
    // Header rows are skipped, and column 0 tells which sample a row belongs to. Without a match
    // the row stays -1 and the test ends below.
    for (int r = report.HeaderRows; r < report.Grid.GetRowCount(); ++r)
        if (report.Grid.GetObject(0, r) && report.Grid.GetObject(0, r)->Sample == positive)
            row = r;
    ASSERT_GE(row, 0);
    // HeaderCols is the index of the first column after the headers, here allele 8 of D8S1179.
    report.SetCurrentCell(report.HeaderCols, row);
    ASSERT_TRUE(report.CanInsertPeak());
    // Every build remakes the sites.
    const std::string size = FloatToText(report.Grid.GetObject(report.HeaderCols, row)->Site->GetSize(), 1);
    // Refused first, so the site is still empty when the allowed pass inserts. Both passes show
    // one message, but the peak count rises by 1 in the second alone.
    for (bool allowed : {false, true}) {
        FragConfig.DoSecurityProtect = !allowed;
        messages.shown.clear();
        const int peaks = positive->AlleleData.AllelePeaks.GetCount();
        EXPECT_EQ(report.InsertPeak(), allowed);
        EXPECT_EQ(positive->AlleleData.AllelePeaks.GetCount(), peaks + (allowed ? 1 : 0));
        ASSERT_EQ(messages.shown.size(), 1u);
        if (allowed) {
            EXPECT_EQ(messages.shown[0].text,
                      "A new allele peak will be inserted in sample Positive Control.fsa at  dye(Blue), size(" +
                          size + "), marker(D8S1179), allele(8), continue?");
        }
    }
    // Fetched after the insert, since the cell objects from before it may no longer be the grid's.
    const St_AlleleCellData *cell = report.Grid.GetObject(report.HeaderCols, row);
    ASSERT_NE(cell->AllelePeak, nullptr);
    EXPECT_STREQ(cell->AllelePeak->AlleleName, "8");
    EXPECT_EQ(GetCommentTags(cell->AllelePeak->Comment), "<Inserted><Confirmed>");
    ASSERT_EQ(HistoryOf(cell->AllelePeak).GetCount(), 1);
    EXPECT_EQ(HistoryOf(cell->AllelePeak).GetItem(0)->GetOperation(), "Insert Allele");
    // The site now has its peak, so the same cell offers no second insert.
    EXPECT_FALSE(report.CanInsertPeak());
}

} // namespace
