// The quantitative window's logic on the seven real paralogue-ratio dosage
// runs: the peak-series filter and the region pick as guarded, recorded
// edits, the report matrix and its text file, and the restore on "No".
#include "modules/trisomy/forms/QuantitativeSession.h"
#include "TrisomyRuns.h"

#include "app/project/SampleArray.h"
#include "common/TempFolder.h"
#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs a quantitative session over the loaded dosage samples and compares peak flags, edit
// histories, report cells and the saved text before and after each edit. The sample list is
// shared, while every test builds its own session on it. A test therefore takes a picture of the
// flags or the text first, edits through the session, and calls RestoreBackups before it ends so
// that the next test meets unedited peaks. Edit recording is switched on for the time of each
// test.
class QuantitativeSessionTest : public ClDosageRunsTest {
protected:
    void SetUp() override
    {
        ClDosageRunsTest::SetUp();
        // The switch is global, so its old value is kept here and put back in TearDown.
        record = FragConfig.DoDataEditHistoryRecord;
        FragConfig.DoDataEditHistoryRecord = true;
    }
    void TearDown() override
    {
        FragConfig.DoDataEditHistoryRecord = record;
        ClDosageRunsTest::TearDown();
    }

    // Adds up the records of all allele edit histories of all samples. Being a total, it shows
    // that records were added or taken back, not which ones.
    static size_t HistoryCount()
    {
        size_t n = 0;
        for (ClSample *sample : samples->GetVector())
            for (const St_AlleleEditHistory &history : sample->AlleleEditHistories)
                n += size_t(history.GetCount());
        return n;
    }

    bool record = false;
};

} // namespace

TEST_F(QuantitativeSessionTest, TheFilterIsARecordedEditAndNoRestoresEverything)
{
    ASSERT_EQ(samples->GetCount(), 7);
    const std::vector<uint8_t> before = Flags();
    const size_t histories = HistoryCount();
    ClQuantitativeSession session(*samples);
    // Four rows per sample: name, size, height and area. Sample k starts at row 4 * k, so seven
    // samples give 28 rows.
    EXPECT_EQ(session.GetRowCount(), 7 * 4);
    EXPECT_FALSE(session.HasResults()) << "nothing is analysed at the start";

    // Refused: nothing changes.
    FragConfig.DoSecurityProtect = true;
    {
        // The sink lives only in this block and catches the refusal's message.
        ClRecordingMessageSink sink;
        EXPECT_FALSE(session.FilterPeaks());
        EXPECT_FALSE(sink.shown.empty());
    }
    FragConfig.DoSecurityProtect = false;
    EXPECT_EQ(Flags(), before);
    EXPECT_FALSE(session.IsDataChanged(false));

    ASSERT_TRUE(session.FilterPeaks());
    EXPECT_NE(Flags(), before);
    EXPECT_GT(HistoryCount(), histories) << "every changed flag is recorded";
    EXPECT_TRUE(session.IsDataChanged(false));
    session.BuildReport();
    EXPECT_TRUE(session.HasResults());
    EXPECT_EQ(session.Text(0, 0), samples->GetItem(0)->GetDisplayName(false));
    EXPECT_EQ(session.Text(1, 0), "Size");
    EXPECT_EQ(session.Text(2, 0), "Height");
    EXPECT_EQ(session.Text(3, 0), "Area");
    // Column 0 holds the captions, so the peaks start at column 1.
    ASSERT_NE(session.PeakAt(1, 1), nullptr);
    int row = 0, col = 0;
    // Row 9 is 4 * 2 + 1, the size row of sample 2. Looking up the peak taken from that cell must
    // lead back to the same cell.
    ASSERT_TRUE(session.FindPeakCell(samples->GetItem(2), session.PeakAt(9, 1), row, col));
    EXPECT_EQ(row, 9);
    EXPECT_EQ(col, 1);
    // Row 11 is 4 * 2 + 3, the last row of the same block, and still belongs to sample 2.
    EXPECT_EQ(session.SampleOfRow(11), samples->GetItem(2));

    session.RestoreBackups();
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(HistoryCount(), histories);
    EXPECT_FALSE(session.IsDataChanged(false)) << "after the restore nothing is changed";
    // With true the call still reports a change after the restore, so the two arguments are not
    // interchangeable.
    EXPECT_TRUE(session.IsDataChanged(true));
}

TEST_F(QuantitativeSessionTest, ARegionIsNormalisedAndAnEmptyOneDeletesNothing)
{
    ClQuantitativeSession session(*samples);
    ClSample &sample = *samples->GetItem(0);
    const std::vector<uint8_t> before = Flags();
    // The prt1 window, 140 to 155 bp, dragged either way.
    struct Case {
        // Tenths of a base pair, so 1550 to 1400 is 155 to 140 bp and must be stored as 1400 to
        // 1550.
        int from, to;
        bool picked;
    } cases[] = {{1400, 1550, true}, {1550, 1400, true}, {50, 60, false}, {99000, 98000, false}};
    std::vector<uint8_t> picked;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        // Each case starts from the unedited flags; otherwise the second direction would pick
        // among the first one's leftovers.
        session.RestoreBackups();
        EXPECT_EQ(session.SelectRegion(sample, 0, c.from, c.to), c.picked);
        if (!c.picked) {
            EXPECT_EQ(Flags(), before);
            continue;
        }
        const auto &d = session.FindAnalysis(&sample)->data[0];
        EXPECT_EQ(d.RegionStart, 1400);
        EXPECT_EQ(d.RegionEnd, 1550);
        EXPECT_TRUE(d.Curtained);
        EXPECT_FALSE(d.Peaks.empty());
        // The first picking case sets the reference that the reversed drag is compared with.
        if (picked.empty())
            picked = Flags();
        EXPECT_EQ(Flags(), picked) << "both directions pick the same series";
    }
    session.RestoreBackups();
}

TEST_F(QuantitativeSessionTest, TheTextReportAndItsFailures)
{
    ClQuantitativeSession session(*samples);
    session.CurrentDye = 0;
    ClSample &sample = *samples->GetItem(0);
    ASSERT_TRUE(session.SelectRegion(sample, 0, 1400, 1550));
    session.BuildReport();
    const std::string text = session.ReportText();
    // Every cell "%s \t", an empty one " ", rows ending "\n", no header.
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // getline has taken off the line end, so the last cell's blank and tab close the line. The
        // length is checked first because size() - 2 would wrap round on a shorter line and make
        // substr throw.
        EXPECT_EQ(line.size() >= 2 ? line.substr(line.size() - 2) : line, " \t");
    }
    EXPECT_EQ(count, 7 * 4);
    EXPECT_EQ(text.substr(0, sample.GetDisplayName(false).size() + 2), sample.GetDisplayName(false) + " \t");
    EXPECT_NE(text.find("\nSize \t" + session.Text(1, 1) + " \t"), std::string::npos);
    // The two blanks before the tab are the empty cell's own and the one that follows every cell.
    EXPECT_NE(text.find("\nSize \t  \t\n"), std::string::npos) << "an empty cell is one blank";

    TempFolder folder;
    const std::string path = (folder.Path() / "report.txt").string();
    ASSERT_TRUE(session.SaveReport(path));
    // Binary mode keeps line ends untranslated, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, text);
    // The stored text catches a change that alters ReportText and the saved file alike.
    std::ifstream expected(std::string(PLEXO_SOURCE_DIR) + "/tests/trisomy/fixtures/quantitative_report.txt",
                           std::ios::binary);
    ASSERT_TRUE(expected.good());
    const std::string fixture((std::istreambuf_iterator<char>(expected)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, fixture);

    // The parent folder does not exist, so the file cannot be opened; the call must say so and
    // create nothing.
    const std::string unwritable = (folder.Path() / "missing" / "report.txt").string();
    EXPECT_FALSE(session.SaveReport(unwritable));
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_FALSE(session.SaveReport(""));
    session.RestoreBackups();
}
