// The TILLING analysis on the nine shared AFLP runs (one primer pair in the
// first dye, the 16-fragment 35-500 bp standard in the fifth): the standard
// warp, the calibration, a band found in one unit, the project left as it
// was, the refused inputs, and the filter against scipy.

#include "modules/tilling/core/Tilling.h"

#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "model/sample/Sample.h"
#include "panels/model/SizeStandardXml.h"
#include "sample/SampleFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

std::vector<float> StandardSizes() { return MakeIdentifilerStandard()->Sizes; }

// The last 16 peaks of a standard list follow the 16 sizes when a cubic fit
// of size on frame leaves no residual above 5 bp (a list shifted by one peak
// leaves tens): the list holds the standard's true peaks.
bool HoldsStandard(const TPeakList &peaks)
{
    // Solves the normal equations of the least-squares fit. Column D of m holds the right-hand
    // side, so one elimination handles both sides. A list with fewer entries than the standard
    // cannot hold it and is refused before the subtraction below could wrap around.
    const std::vector<float> sizes = StandardSizes();
    if (peaks.size() < sizes.size())
        return false;
    const std::size_t first = peaks.size() - sizes.size();
    // Dividing the frames by 1000 keeps their powers up to the sixth, which the sums contain, near
    // the size of the constant term. With raw frames the terms would differ by many orders of
    // magnitude and the elimination would lose its digits.
    constexpr int D = 4; // coefficients of the cubic, frames in thousands
    double m[D][D + 1] = {};
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const double f = peaks[first + k] / 1000.0;
        const double row[D] = {1, f, f * f, f * f * f};
        for (int i = 0; i < D; ++i) {
            for (int j = 0; j < D; ++j)
                m[i][j] += row[i] * row[j];
            m[i][D] += row[i] * sizes[k];
        }
    }
    // Gauss-Jordan elimination clears column i in each other row, above and below the diagonal.
    // The rows are not scaled to a unit diagonal, so coefficient i is read afterwards as m[i][D] /
    // m[i][i].
    for (int i = 0; i < D; ++i)
        for (int r = 0; r < D; ++r)
            if (r != i) {
                const double factor = m[r][i] / m[i][i];
                for (int j = 0; j <= D; ++j)
                    m[r][j] -= factor * m[i][j];
            }
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const double f = peaks[first + k] / 1000.0;
        double fit = 0;
        // Horner's scheme from the cubic term down: each pass multiplies by the frame and adds the
        // next lower coefficient.
        for (int i = D - 1; i >= 0; --i)
            fit = fit * f + m[i][D] / m[i][i];
        if (std::fabs(fit - sizes[k]) > 5)
            return false;
    }
    return true;
}

std::string ListText(const TPeakList &peaks)
{
    std::ostringstream out;
    for (int32_t p : peaks)
        out << p << ' ';
    return out.str();
}

// Distance from value to the nearest entry of the list.
int NearestDistance(const TPeakList &list, int value)
{
    // An empty list returns this start value, which is above the tolerances the tests use, so a
    // trace without peaks fails the check instead of passing it.
    int best = 1 << 30;
    for (int32_t p : list)
        best = std::min(best, std::abs(p - value));
    return best;
}

// Loads the runs and writes the standard file anew for each test, so a test may change its samples
// without touching the next one. The samples are owned here and the models get only their raw
// pointers; a model has to be gone before the fixture is.
class TillingRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        samples = LoadAflpRuns();
        standardFile = folder.File("LIZ500.xml");
        ASSERT_TRUE(SaveSizeStandardXml(*MakeIdentifilerStandard(), standardFile));
    }
    std::unique_ptr<ClTilling> MakeModel()
    {
        auto model = std::make_unique<ClTilling>();
        for (auto &sample : samples)
            model->AddSample(sample.get());
        // The file name is set first and ApplyOptions called after it. Tests that change the name
        // later call ApplyOptions again.
        model->Options.SizeStdFile = standardFile;
        model->ApplyOptions();
        return model;
    }

    TempFolder folder;
    std::string standardFile;
    std::vector<std::unique_ptr<ClSample>> samples;
};

} // namespace

// Repeats the steps of the preparation one by one on copies of the unit traces, checking each
// intermediate result, and then runs PrepareTillingTraces on fresh copies to check the calibrated
// columns. The first part tells which step failed when the second part is off.
TEST_F(TillingRuns, StandardWarpAndCalibrationOfThePairedRuns)
{
    auto model = MakeModel();
    ASSERT_EQ(model->Options.SizeStdDye, 4) << "the fifth dye holds the standard";
    std::vector<TTillingTrace> raw;
    for (int i = 0; i < model->GetCount(); ++i) {
        ASSERT_TRUE(model->GetUnit(i)->ResetTrace());
        // The matrix is copied before filtering, so the unit's own trace stays unfiltered for the
        // second part of the test.
        raw.push_back(model->GetUnit(i)->Trace.GetMatrix());
        for (int r = 0; r < 4; ++r)
            LowPassZeroPhase(raw.back().GetRow(r), raw.back().GetColCount());
    }
    // The pointers are taken only after raw has its final size, since a push_back could move the
    // matrices and leave them dangling.
    TTillingTraceList traces;
    for (TTillingTrace &t : raw)
        traces.push_back(&t);
    std::vector<int32_t> scores;
    ScoreTraceQuality(traces, scores);
    std::vector<TPeakList> peaks;
    std::vector<int32_t> counts;
    for (const TTillingTrace *t : traces) {
        peaks.push_back(FindTracePeaks(*t, -1));
        counts.push_back(static_cast<int32_t>(peaks.back().size()));
    }
    int common = 0;
    const int reference = ChooseReferenceTrace(scores, counts, common);
    // ReconcilePeakCounts edits the lists in place; this copy keeps the peaks as found for the
    // comparisons with the reconciled ones.
    const std::vector<TPeakList> found = peaks;
    ReconcilePeakCounts(peaks, common);

    // The runs whose reconciled standard list pairs with the 16 sizes. D04 (37
    // candidates, common count 22) drops its surplus from the ends, so its
    // first standard peaks go and spurious ones stay; E11 (21 peaks) gets its
    // missing peak appended after its last one, which the model list's drift
    // makes the farthest. Neither run can be paired; the checks below take the
    // seven others.
    const std::vector<std::string> paired(std::begin(AflpRuns), std::begin(AflpRuns) + 7);
    // The two indices depend on the order of AflpRuns. The name checks stop the test if that order
    // changes, before the wrong runs are judged by these rules.
    const std::size_t d04 = 7, e11 = 8;
    ASSERT_NE(std::string(AflpRuns[d04]).find("_D04_"), std::string::npos);
    ASSERT_NE(std::string(AflpRuns[e11]).find("_E11_"), std::string::npos);
    std::vector<bool> holds;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        holds.push_back(HoldsStandard(peaks[i]));
        std::cout << AflpRuns[i] << ": " << found[i].size() << " peaks, common count " << common << ", reconciled "
                  << ListText(peaks[i]) << (holds.back() ? "holds the standard" : "DOES NOT hold the standard")
                  << "\n";
    }
    for (std::size_t i = 0; i < paired.size(); ++i)
        EXPECT_TRUE(holds[i]) << paired[i];
    // The warp is measured against the reference's peaks, so a reference without a proper standard
    // list would make the checks below meaningless.
    ASSERT_LT(static_cast<std::size_t>(reference), paired.size()) << "the reference is a paired run";
    // The two deviating lists are brought to the common count by their own rules:
    // a long list only loses peaks, a short one keeps all its peaks and gains one.
    EXPECT_EQ(found[d04].size(), 37u);
    ASSERT_EQ(peaks[d04].size(), static_cast<std::size_t>(common));
    for (int32_t p : peaks[d04])
        EXPECT_TRUE(std::find(found[d04].begin(), found[d04].end(), p) != found[d04].end()) << p;
    // With the common count at 22 this run has 21 peaks, one short. The two size checks also keep
    // the std::equal below inside both lists, since it reads as many entries from the second as
    // the first one has.
    ASSERT_EQ(found[e11].size(), static_cast<std::size_t>(common - 1));
    ASSERT_EQ(peaks[e11].size(), static_cast<std::size_t>(common));
    EXPECT_TRUE(std::equal(found[e11].begin(), found[e11].end(), peaks[e11].begin()))
        << "E11's peak is appended after its last";
    EXPECT_GT(peaks[e11].back(), found[e11].back());

    // After the standard warp each standard peak lies within a frame of the reference's.
    AlignTracesToReference(traces, peaks, reference);
    const TPeakList &ref = peaks[reference];
    // The standard takes the last 16 entries: with 22 peaks these are entries 6 to 21. The earlier
    // peaks are not standard fragments and are not checked.
    const std::size_t first = ref.size() - 16;
    for (std::size_t i = 0; i < paired.size(); ++i) {
        const TPeakList warped = FindTracePeaks(*traces[i], -1);
        for (std::size_t k = first; k < ref.size(); ++k)
            EXPECT_LE(NearestDistance(warped, ref[k]), 1) << paired[i] << " standard peak at frame " << ref[k];
    }

    // After the whole preparation the fragments 75-500 bp lie within 0.2 bp of their sizes.
    std::vector<TTillingTrace> prepared;
    // Starts from the unit traces again, because those in raw are by now filtered and warped, and
    // the whole preparation would otherwise do this twice.
    for (int i = 0; i < model->GetCount(); ++i)
        prepared.push_back(model->GetUnit(i)->Trace.GetMatrix());
    TTillingTraceList preparedList;
    for (TTillingTrace &t : prepared)
        preparedList.push_back(&t);
    std::vector<int32_t> sizes;
    for (float s : StandardSizes())
        sizes.push_back(static_cast<int32_t>(s));
    St_TillingPreparation preparation;
    ASSERT_TRUE(PrepareTillingTraces(preparedList, scores, sizes, true, &preparation));
    EXPECT_EQ(preparation.CommonPeakCount, common);
    for (std::size_t i = 0; i < paired.size(); ++i) {
        const TPeakList columns = FindTracePeaks(prepared[i], -1);
        for (float size : StandardSizes()) {
            if (size < 75)
                continue;
            // Calibrated traces have ten columns per base pair: the 100 bp fragment belongs at
            // column 1000, and the allowed distance of 2 columns is 0.2 bp.
            const int column = static_cast<int>(size * 10);
            EXPECT_LE(NearestDistance(columns, column), 2) << paired[i] << " fragment " << size << " bp";
        }
    }
}

// Adds an artificial band to the raw data of one run and expects the analysis to report it in that
// unit at the right size, and in no other unit. The place is chosen by a first analysis of the
// unchanged runs, so that no natural peak nearby can be mistaken for the band.
TEST_F(TillingRuns, BandInOneUnitIsReportedThereWithItsComplement)
{
    // The standard size whose neighbourhood (15 bp either side) is flattest in
    // the difference traces of both label channels of every unit.
    const std::vector<float> sizes = StandardSizes();
    std::size_t quiet = 0;
    {
        // This model lives only inside the block; the altered data is analysed by a new one.
        auto model = MakeModel();
        ASSERT_EQ(model->Analyze(), En_TillingRun::Done) << model->GetRunMessage();
        float best = 1e30f;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            // Keeps away from the ends of the standard. The smallest size allowed, 150 bp, reads
            // columns 1350 to 1650, the largest, 490 bp, columns 4750 to 5050.
            if (sizes[k] < 150 || sizes[k] > 490)
                continue;
            // The level of a candidate is its largest absolute difference over the units and both
            // channels. The candidate with the smallest such maximum wins, so one disturbed unit
            // is enough to rule a place out.
            float level = 0;
            for (int u = 0; u < model->GetCount(); ++u)
                for (int c = 0; c < 2; ++c) {
                    const float *d = model->GetUnit(u)->Difference.GetRow(c);
                    const int centre = static_cast<int>(sizes[k] * 10);
                    for (int i = centre - 150; i <= centre + 150; ++i)
                        level = std::max(level, std::fabs(d[i]));
                }
            if (level < best) {
                best = level;
                quiet = k;
            }
        }
    }
    // A band in the second dye of run 3 at the frame of that standard peak.
    const int target = 3;
    ClSample &sample = *samples[target];
    TTillingTrace standard;
    // The standard dye, index 4 in the raw matrix, becomes row 3 of the tilling trace, which is
    // why row 3 is filtered here.
    ASSERT_TRUE(MakeTillingTrace(sample.RawData.Traces.GetMatrix(), 4, standard));
    LowPassZeroPhase(standard.GetRow(3), standard.GetColCount());
    const TPeakList peaks = FindTracePeaks(standard, -1);
    ASSERT_GE(peaks.size(), sizes.size());
    // The band has to be placed in raw frames, as warp and calibration come later and carry it to
    // the size. The last 16 peaks are the standard: with 22 peaks and quiet at 7, the frame is
    // that of entry 13.
    const int frame = peaks[peaks.size() - sizes.size() + quiet];
    float *dye1 = sample.RawData.Traces.GetRow(1);
    // A Gaussian of height 3000 with a standard deviation of 3 frames is added to the signal
    // already there; three frames off the centre it still adds about 1820.
    for (int i = 0; i < sample.RawData.Traces.GetColCount(); ++i)
        dye1[i] += static_cast<float>(3000 * std::exp(-0.5 * std::pow((i - frame) / 3.0, 2)));

    auto model = MakeModel();
    ASSERT_EQ(model->Analyze(), En_TillingRun::Done) << model->GetRunMessage();
    const float size = sizes[quiet];
    for (int u = 0; u < model->GetCount(); ++u) {
        const ClTillingUnit &unit = *model->GetUnit(u);
        const St_TillingPeak *band = nullptr;
        // The search window of 5 bp is wider than the 0.5 bp demanded below, so a band reported
        // slightly off fails with its measured size and not as missing.
        for (const St_TillingPeak *p : unit.Peaks.GetVector())
            if (p->Channel == 1 && std::fabs(p->Size - size) <= 5)
                band = p;
        if (u != target) {
            // The message dereferences band only when the check fails, which is when band is not
            // null, because the macro evaluates the streamed text on failure alone.
            EXPECT_EQ(band, nullptr) << AflpRuns[u] << " shows a peak at " << band->Size;
            continue;
        }
        ASSERT_NE(band, nullptr) << "the band at " << size << " bp is not reported";
        EXPECT_NEAR(band->Size, size, 0.5);
        EXPECT_EQ(band->OtherChannel, 0);
        // The two sizes of a band add up to 1049: a band at 200 bp has its partner at 849 bp in
        // the other channel.
        EXPECT_FLOAT_EQ(band->OtherSize, 1049 - band->Size);
        EXPECT_GE(band->SNRatio, 4);
    }
}

// Takes the saved records and copies of the matrices before a model exists, and compares them
// after two analyses of the same model. The matrices are compared on their own, so a change in
// memory is seen whether or not the record would show it.
TEST_F(TillingRuns, TwoRunsLeaveTheProjectAsItWas)
{
    std::vector<std::string> before;
    for (const auto &s : samples) {
        std::ostringstream out;
        ClSample::WriteToStream(out, *s);
        before.push_back(out.str());
    }
    std::vector<ClMatrix<float>> raw;
    std::vector<ClMatrix<float>> allele;
    for (const auto &s : samples) {
        raw.push_back(s->RawData.Traces.GetMatrix());
        allele.push_back(s->AlleleData.Traces.GetMatrix());
    }
    auto model = MakeModel();
    ASSERT_EQ(model->Analyze(), En_TillingRun::Done);
    std::vector<int> firstCounts;
    for (int u = 0; u < model->GetCount(); ++u)
        firstCounts.push_back(model->GetUnit(u)->Peaks.GetCount());
    // The same model is run again without being rebuilt, so anything the first run left behind in
    // the units would change the peak counts.
    ASSERT_EQ(model->Analyze(), En_TillingRun::Done);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The dimensions are compared first, because std::equal reads as many columns from b as a
        // has. The values have to be exactly equal; there is no tolerance.
        const auto same = [](const ClMatrix<float> &a, const ClMatrix<float> &b) {
            if (a.GetRowCount() != b.GetRowCount() || a.GetColCount() != b.GetColCount())
                return false;
            for (int r = 0; r < a.GetRowCount(); ++r)
                if (!std::equal(a.GetRow(r), a.GetRow(r) + a.GetColCount(), b.GetRow(r)))
                    return false;
            return true;
        };
        EXPECT_TRUE(same(samples[i]->RawData.Traces.GetMatrix(), raw[i])) << AflpRuns[i];
        EXPECT_TRUE(same(samples[i]->AlleleData.Traces.GetMatrix(), allele[i])) << AflpRuns[i];
        EXPECT_EQ(samples[i]->AlleleData.DataStart, -1);
        std::ostringstream out;
        ClSample::WriteToStream(out, *samples[i]);
        EXPECT_TRUE(out.str() == before[i]) << AflpRuns[i] << ": the saved record changed";
        EXPECT_EQ(model->GetUnit(static_cast<int>(i))->Peaks.GetCount(), firstCounts[i])
            << "a second run gives the first run's peaks (the baseline is not taken twice)";
    }
}

// Each block builds its own model and breaks one input. The block that replaces a sample's matrix
// comes last, because the samples are shared by the blocks and the earlier ones need them intact.
TEST_F(TillingRuns, RefusedInputsStopTheRunWithTheirMessages)
{
    {
        auto model = MakeModel();
        model->Options.SizeStdFile = folder.File("missing.xml");
        model->ApplyOptions();
        EXPECT_EQ(model->Analyze(), En_TillingRun::SizeStandardNotLoaded);
        EXPECT_EQ(model->GetRunMessage(), "Fail to load the size standard file!\n" + folder.File("missing.xml"));
        // A refused run leaves the unit without peaks.
        EXPECT_EQ(model->GetUnit(0)->Peaks.GetCount(), 0);
        // A cleared name gives the same result code as a file that is not there; only the message
        // tells the two apart.
        model->Options.SizeStdFile.clear();
        model->ApplyOptions();
        EXPECT_EQ(model->Analyze(), En_TillingRun::SizeStandardNotLoaded);
        EXPECT_EQ(model->GetRunMessage(), "No size standard file is chosen!");
    }
    {
        // A standard whose sizes cannot be paired with the peaks: no calibration.
        ClSizeStandard tight = *MakeIdentifilerStandard();
        tight.Sizes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // The other columns of the standard run parallel to Sizes and are brought to the same
        // twelve entries.
        tight.SIZESTDFLAG.assign(12, 1);
        tight.SizeComments.assign(12, "");
        tight.Heights.assign(12, 0);
        tight.Widths.assign(12, 0);
        const std::string path = folder.File("tight.xml");
        // The file has to be written and loaded properly here, or the run would stop at
        // SizeStandardNotLoaded and never reach the calibration.
        ASSERT_TRUE(SaveSizeStandardXml(tight, path));
        auto model = MakeModel();
        model->Options.SizeStdFile = path;
        model->ApplyOptions();
        EXPECT_EQ(model->Analyze(), En_TillingRun::NotCalibrated);
        EXPECT_EQ(model->GetRunMessage(), TillingCalibrationMessage);
    }
    {
        // A 3-dye run is refused by name.
        ClMatrix<float> &m = samples[2]->RawData.Traces.GetMatrix();
        ClMatrix<float> three(3, m.GetColCount(), 0);
        // The reference m points into the sample, so this assignment replaces the run's raw data
        // by three rows of zeros with the old column count.
        m = three;
        auto model = MakeModel();
        // Dye 2 is the last row of the three-row matrix, so the chosen dye exists in this run and
        // the number of dyes is what gets it refused.
        model->Options.SizeStdDye = 2;
        EXPECT_EQ(model->Analyze(), En_TillingRun::TraceLayoutRefused);
        EXPECT_NE(model->GetRunMessage().find(samples[2]->GetDisplayName(false)), std::string::npos)
            << model->GetRunMessage();
    }
}

// Filters one real trace with LowPassZeroPhase and with a Python script and compares the two.
// Without python3 and scipy the test is skipped, not failed.
TEST(TillingFilterPeer, LowPassEqualsScipyForwardBackward)
{
    const char *python = "/usr/bin/python3";
    if (std::system((std::string(python) + " -c 'import scipy.signal' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3-scipy is not installed";
    auto samples = LoadAflpRuns();
    const ClMatrix<float> &m = samples[0]->RawData.Traces.GetMatrix();
    const int n = m.GetColCount();
    // A copy, because the filter works in place and the script must read the same unfiltered
    // values.
    std::vector<float> row(m.GetRow(0), m.GetRow(0) + n);
    TempFolder folder;
    {
        std::ofstream out(folder.File("in.txt"));
        // Nine significant digits are enough to restore a float exactly, so both filters start
        // from the same input.
        out.precision(9);
        for (float v : row)
            out << v << '\n';
    }
    // Running lfilter, reversing, running it again and reversing back cancels the phase shift of
    // the single pass, so peaks keep their columns.
    const std::string script =
        "import sys, numpy as np\n"
        "from scipy.signal import lfilter\n"
        "b = [0.017512487153666743, 0.06065930921499262, 0.08697634860375639, 0.06065930921499291, "
        "0.017512487153666923]\n"
        "a = [1, -1.988934817225525, 2.1949124274368534, -1.2883030391872867, 0.35533489346031505]\n"
        "x = np.loadtxt(sys.argv[1])\n"
        "y = lfilter(b, a, lfilter(b, a, x)[::-1])[::-1]\n"
        "np.savetxt(sys.argv[2], y, fmt='%.9g')\n";
    WriteFileText(folder.File("filter.py"), script);
    const std::string command = std::string(python) + " " + folder.File("filter.py") + " " + folder.File("in.txt") +
                                " " + folder.File("out.txt");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(folder.File("out.txt"));
    std::vector<double> peer;
    for (double v; in >> v;)
        peer.push_back(v);
    // Catches output that was cut short or could not be parsed, as the reading loop simply ends at
    // the first value it cannot read.
    ASSERT_EQ(peer.size(), row.size());
    LowPassZeroPhase(row.data(), n);
    // The tolerance scales with the largest filtered value: at a maximum of 8000 a column may
    // differ by 0.08.
    float largest = 0;
    for (float v : row)
        largest = std::max(largest, std::fabs(v));
    // The first and last 200 columns are left out, because there the result still depends on the
    // state each pass starts from; lfilter starts from zero.
    for (int i = 200; i < n - 200; ++i)
        ASSERT_NEAR(row[i], peer[i], 1e-5 * largest) << "column " << i;
}
