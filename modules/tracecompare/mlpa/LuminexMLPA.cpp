/*
 * Turns the medians of a Luminex export into synthetic samples that the peak-based MLPA comparison
 * can work on. The probe index ties everything together: it fixes a trace position, and the
 * panel's bins, the drawn curve and the peak table all derive their places from it, so they agree
 * without any size calling. The samples read the working medians, so background subtraction and
 * normalisation have to run before they are built. The remaining functions serve the data dialog:
 * they check its count field and lay out the header and sample tables as text.
 */
#include "modules/tracecompare/mlpa/LuminexMLPA.h"

#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"
#include "modules/tracecompare/mlpa/Luminex.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

int LuminexTraceLength(int probes)
{
    // Three probes give 3 x 46 + 500 + 500 = 1138, while the last peak is centred at 2 x 46 + 508
    // = 600, so the tail leaves ample room behind it.
    return TruncToInt32(double(probes) * (LuminexPeakWidth + LuminexProbeGap)) + LuminexLeadIn + LuminexTail;
}

int LuminexPeakPosition(int index)
{
    // Half a peak width is added so that the first peak starts, rather than centres, at the end of
    // the lead-in: centre 508, start 500.
    return TruncToInt32(double(index) * (LuminexPeakWidth + LuminexProbeGap)) + LuminexLeadIn + LuminexPeakWidth / 2;
}

double LuminexGaussian(double height, double distance)
{
    // Only the squared distance counts, so one value serves both sides of a peak; at 2.3 positions
    // about 61 % of the height is left.
    return height * std::exp(-0.5 * distance * distance / LuminexSigmaSquared);
}

int &LuminexSuspectCount()
{
    // One instance lives for the whole run and is returned by reference, so a count stored through
    // the dialog's pointer is the one the next import reads.
    static int count = 0;
    return count;
}

bool BuildLuminexPanel(const ClLuminex &luminex, ClPanel &panel)
{
    panel.PanelName = luminex.Head.SN;
    ClLocus *locus = panel.Loci.Add(new ClLocus(panel.PanelName.c_str(), 0, true));
    // Bins are added in probe order, because BuildLuminexPeaks finds a peak's bin by the probe
    // index alone.
    for (std::size_t i = 0; i < luminex.Probes.size(); ++i) {
        auto *bin = new St_Allele;
        bin->SetLabel(luminex.Probes[i].Name);
        // The same factor of 0.1 sets the peak sizes, so a peak falls on the centre of its bin.
        // Index 1 lies at position 554, thus 55.4 bp; neighbours are 4.6 bp apart and bins
        // reaching 1 bp either side cannot overlap.
        bin->Size = bin->DefSize = float(LuminexPeakPosition(int(i)) * 0.1);
        bin->Left_Binning = bin->Right_Binning = 1.0f;
        bin->Control = luminex.Probes[i].IsControl ? 1 : 0;
        locus->Add(bin);
    }
    return true;
}

int BuildLuminexTrace(DynMatrix &matrix, const std::vector<float> &values)
{
    const int length = std::max(100, LuminexTraceLength(int(values.size())));
    matrix.GetMatrix().Resize(LuminexTraceChannels, length, 0.0f);
    double sum = 0.0;
    int n = 0;
    // NaN fails this comparison too, so missing values stay out of the mean.
    for (float v : values)
        if (v > 0.1f) {
            sum += v;
            ++n;
        }
    const double mean = n ? sum / n : 0.0;
    // The mean is either 0 or above 0.1, so this leaves the trace flat exactly when no value
    // exceeds 0.1.
    if (mean < 0.01)
        return length;
    float *row = matrix.GetRow(0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i]))
            continue; // no value for the probe
        const double h = double(values[i]) * LuminexHeightScale;
        const int p = LuminexPeakPosition(int(i));
        if (p >= length)
            break;
        row[p] = float(h);
        const double top = double(TruncToInt32(h));
        // The tails reach 7 positions either side, where a peak of 1500 (value 0.5) has dropped to
        // about 15. Centres are 46 apart, so neighbouring peaks never add up.
        for (int j = 1; j < LuminexPeakWidth / 2; ++j) {
            const float g = float(LuminexGaussian(top, j));
            if (p - j >= 0)
                row[p - j] += g;
            if (p + j < length)
                row[p + j] += g;
        }
    }
    return length;
}

int BuildLuminexPeaks(const ClPanel &panel, const std::vector<float> &values, const std::vector<int> &counts,
                      int suspect, St_AllelePeakTable &table)
{
    table.Clear();
    const ClLocus *marker = panel.Loci.GetCount() > 0 ? panel.Loci.GetItem(0) : nullptr;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i]))
            continue;
        // The height is cut to an integer before the test: 0.0334 gives 100 and is kept, 0.0333
        // gives 99 and is dropped.
        const int h = TruncToInt32(double(values[i]) * LuminexHeightScale);
        if (h < LuminexMinPeakHeight)
            continue;
        St_AllelePeak *peak = table.New();
        const int p = LuminexPeakPosition(int(i));
        peak->Dye = 0;
        peak->Position = p;
        peak->Size = float(p * 0.1);
        peak->Height = h;
        peak->Area = h;
        peak->Start = p - LuminexPeakWidth / 2;
        peak->End = p + LuminexPeakWidth / 2;
        peak->Difference = 0.0f;
        peak->Score = 100.0f;
        if (marker) {
            peak->SetMarkerName(marker->GetMarkerTitle().c_str());
            // The probe index, not the number of peaks so far, picks the bin, so probes skipped
            // above do not shift the names of later ones.
            if (int(i) < marker->GetCount())
                peak->SetAlleleName(marker->GetItem(int(i))->GetLabel().c_str());
        }
        // A negative count is tested on its own so that a missing count is marked even under a
        // negative threshold. With a threshold of 50, 49 beads give Check and 50 give Pass.
        peak->QualityClass = (i >= counts.size() || counts[i] < 0 || counts[i] < suspect) ? qcCheck : qcPass;
    }
    return table.GetCount();
}

void PrepareLuminexValues(ClLuminex &luminex)
{
    // Starting again from the raw medians makes the call repeatable; otherwise a second call would
    // subtract the background twice.
    luminex.RestoreMedians();
    luminex.SubtractBackground();
    luminex.Normalize();
}

void BuildLuminexSample(const St_Luminex_SampleData &data, ClPanel *panel, int suspect, ClSample &sample)
{
    sample.Path = data.Name;
    sample.SampleName = data.Name;
    sample.SampleInfo.Well = data.Location;
    sample.Status.StandardDye = LuminexStandardDye;
    sample.Status.SizeCallScore = 100;
    const int length = BuildLuminexTrace(sample.AlleleData.Traces, data.Medians);
    sample.AlleleData.DataStart = 10;
    sample.AlleleData.DataEnd = length - 10;
    sample.Panel = panel;
    sample.AlleleData.Panel = panel;
    if (panel)
        BuildLuminexPeaks(*panel, data.Medians, data.Counts, suspect, sample.AlleleData.AllelePeaks);
    else
        sample.AlleleData.AllelePeaks.Clear();
    // Grouping works on the peak table, so it has to follow the filling or clearing above.
    sample.AlleleData.GroupPeaksByLocus();
    // The plots read this flag as the success of the normalisation and show a sample with 0 as
    // "Normalization failed".
    sample.Status.DyeFlags[0] = data.Normalized ? 1 : 0;
}

std::vector<std::unique_ptr<ClSample>> BuildLuminexSamples(const ClLuminex &luminex, ClPanel *panel, int suspect)
{
    std::vector<std::unique_ptr<ClSample>> samples;
    samples.reserve(std::size_t(luminex.Samples.GetCount()));
    for (const St_Luminex_SampleData *data : luminex.Samples.GetVector()) {
        samples.push_back(std::make_unique<ClSample>());
        BuildLuminexSample(*data, panel, suspect, *samples.back());
    }
    return samples;
}

bool LuminexDialogCloseQuery(bool ok, const std::string &countText, const ClLuminex &luminex, bool loaded,
                             int &suspectCount)
{
    // "12.6" becomes 13, and a text without a leading number becomes 0.
    const double rounded = std::trunc(LeadingNumber(countText) + 0.5);
    // The range is tested as a double because converting an out-of-range double to int is
    // undefined.
    const bool inRange = rounded <= double(std::numeric_limits<int>::max()) &&
                         rounded >= double(std::numeric_limits<int>::min());
    if (ok) {
        if (rounded < 0.0 || !inRange) {
            ShowMessage("Please input a number!", "Error", En_MsgIcon::Warning);
            return false;
        }
        if (!loaded || luminex.Samples.GetCount() == 0) {
            ShowMessage("Please load sample data first!", "Error", En_MsgIcon::Warning);
            return false;
        }
    }
    if (inRange)
        suspectCount = int(rounded);
    return true;
}

std::vector<std::pair<std::string, std::string>> LuminexHeadRows(const ClLuminex &luminex)
{
    const St_Luminex_Head &h = luminex.Head;
    return {{"PROGRAM", h.Program},
            {"BUILD", h.Build},
            {"DATE", h.Date + " - " + h.Time},
            {"SN", h.SN},
            {"SESSION", h.Session},
            {"OPERATOR", h.Operator},
            {"TEMPLATEID", h.TemplateID},
            {"TEMPLATENAME", h.TemplateName},
            {"TEMPLATEVERSION", h.TemplateVersion},
            {"TEMPLATEDESCRIPTION", h.TemplateDescription},
            {"TEMPLATEDEVELOPINGCOMPANY", h.TemplateDevelopingCompany},
            {"TEMPLATEAUTHOR", h.TemplateAuthor},
            {"SAMPLEVOLUME", h.SampleVolume},
            {"DDATE", h.DDate},
            {"SAMPLETIMEOUT", h.SampleTimeout},
            {"BATCHAUTHOR", h.BatchAuthor},
            {"BATCHSTARTTIME", h.BatchStartTime},
            {"BATCHSTOPTIME", h.BatchStopTime},
            {"BATCHDESCRIPTION", h.BatchDescription},
            {"SAMPLES", std::to_string(h.SampleCount)},
            {"MINEVENTS", std::to_string(h.MinEvents)}};
}

std::vector<std::vector<std::string>> LuminexSampleTable(const ClLuminex &luminex)
{
    const size_t columns = luminex.Probes.size() + 3;
    // Cells start out empty, so a sample with fewer medians than probes simply leaves its last
    // columns blank.
    std::vector<std::vector<std::string>> rows(size_t(luminex.Samples.GetCount()) + 1,
                                               std::vector<std::string>(columns));
    rows[0][1] = "Location";
    rows[0][2] = "Sample";
    for (size_t i = 0; i < luminex.Probes.size(); ++i)
        rows[0][3 + i] = luminex.Probes[i].Name + (luminex.Probes[i].IsControl ? " (C)" : "");
    for (int r = 0; r < luminex.Samples.GetCount(); ++r) {
        const St_Luminex_SampleData *data = luminex.Samples.GetItem(r);
        std::vector<std::string> &row = rows[size_t(r) + 1];
        row[0] = std::to_string(r + 1) + (data == luminex.Background ? " (B)" : "");
        row[1] = data->Location;
        row[2] = data->Name;
        for (size_t j = 0; j < luminex.Probes.size() && j < data->RawMedians.size(); ++j) {
            // The longest float needs 39 digits, a sign, the point, one decimal and the
            // terminator, 43 characters in all, so 48 are enough. A missing median prints as the
            // library's text for NaN.
            char text[48];
            std::snprintf(text, sizeof text, "%.1f", data->RawMedians[j]);
            row[3 + j] = text;
        }
    }
    return rows;
}
