// A panel built in the manager from the real Identifiler runs: markers from
// the samples' summary curves, bins by "Auto Build Bins for Markers" and
// "Match Ladder", against the kit's bins measured on the same ladder.

#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "project/RealPlate.h"
#include "sample/SampleFixtures.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "editors/panelmanager/PanelEditStateLink.h"
#include "editors/panelmanager/PanelManagerLogic.h"
#include "panels/library/PanelManager.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

struct St_Coverage {
    int ladderPeaks = 0; // the kit's ladder bins with a peak of the ladder
    int covered = 0;     // those with a built bin within 0.5 bp of the peak
    std::vector<std::string> missing;
};

// The ladder peak that a bin of the kit calls: the peak the project's run named
// after it, else the ladder's largest peak of the dye within 1 bp of the bin.
const St_AllelePeak *LadderPeakOf(const ClSample &ladder, const GMMarker &marker, const GMBin &bin)
{
    const St_AllelePeak *best = nullptr;
    for (const St_AllelePeak *peak : ladder.AlleleData.AllelePeaks.GetVector()) {
        if (peak->Dye != marker.DyeIndex || peak->Deleted)
            continue;
        if (marker.Name == peak->MarkerName && bin.Name == peak->AlleleName)
            return peak;
        if (std::fabs(peak->Size - bin.Size) <= 1.0f && (!best || peak->Height > best->Height))
            best = peak;
    }
    return best;
}

// Every ladder peak of the kit's ladder bins (not "virtual") that has a built bin of its dye within 0.5 bp.
St_Coverage CountCoveredLadderPeaks(const ClPanel &built, const ClSample &ladder)
{
    ClGeneMapperImport kit;
    EXPECT_TRUE(kit.ImportForeignPanelFile(TestDataPath("panels/Identifiler_Panels_v1.txt")));
    EXPECT_TRUE(kit.ImportForeignBinFile(TestDataPath("panels/Identifiler_Bins_v1.txt")));
    St_Coverage coverage;
    for (const GMMarker &marker : kit.Panels.at(0).Markers) {
        for (const GMBin &bin : marker.Bins) {
            const St_AllelePeak *peak = bin.Virtual ? nullptr : LadderPeakOf(ladder, marker, bin);
            if (!peak)
                continue;
            ++coverage.ladderPeaks;
            bool found = false;
            for (const ClLocus *locus : built.Loci.GetVector())
                for (const St_Allele *b : locus->GetVector())
                    found = found || (locus->DyeIndex == marker.DyeIndex && std::fabs(b->Size - peak->Size) <= 0.5f);
            if (found)
                ++coverage.covered;
            else
                coverage.missing.push_back(marker.Name + " " + bin.Name);
        }
    }
    return coverage;
}

// Whether the last progress log tells that the match failed.
bool LogTellsNoMatch()
{
    for (const St_LogLine &line : ProgressDlg->Lines())
        if (line.Text.find("The ladder does not match the panel; no bin was moved.") == 0)
            return true;
    return false;
}

// The markers the last progress log names as not matched.
std::set<std::string> UnmatchedInLog()
{
    const std::string lead = "Markers without a match, their bins not moved: ";
    std::set<std::string> names;
    for (const St_LogLine &line : ProgressDlg->Lines()) {
        if (line.Text.rfind(lead, 0) != 0)
            continue;
        std::string rest = line.Text.substr(lead.size());
        for (size_t start = 0; start <= rest.size();) {
            const size_t comma = std::min(rest.find(", ", start), rest.size());
            names.insert(rest.substr(start, comma - start));
            start = comma + 2;
        }
    }
    return names;
}

std::string Listed(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += name + "; ";
    return text;
}

class RealLadderPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadAndRunIdentifiler(project, IdentifilerPlatePaths(1)));
        library.LoadAllPanels(ProgramFolder());
        logic = std::make_unique<ClPanelManagerLogic>(library, editor);
        logic->SetSamples(&project.Samples, project.AnalysisType);
        logic->MinPeakHeight = project.Options.nIntensity;
        logic->Dialogs.SelectLadder = [this](const std::vector<ClSample *> &samples, ClSample *preselected) {
            EXPECT_EQ(preselected, project.Samples.GetItem(0));
            EXPECT_EQ(samples.size(), size_t(project.Samples.GetCount()));
            return preselected;
        };
    }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ClProject project;
    ClPanelManager library;
    ClPanelEditStateLink editor;
    std::unique_ptr<ClPanelManagerLogic> logic;
};

std::vector<float> BinSizes(const ClPanel &panel)
{
    std::vector<float> sizes;
    for (const ClLocus *locus : panel.Loci.GetVector())
        for (const St_Allele *bin : locus->GetVector())
            sizes.push_back(bin->Size);
    return sizes;
}

TEST_F(RealLadderPanelTest, BuiltPanelHasABinUnderEveryLadderPeakOfTheKit)
{
    const struct {
        const char *name;
        bool fromLadderOnly; // markers from the ladder sample alone ("Use Selected Samples")
        bool autoBins;
        bool moves;     // the ladder moves bins of the markers it matches
        bool coversAll;
    } flows[] = {
        // Whole-base-pair bins outnumber the ladder's peaks in every marker: no marker matches, yet every
        // ladder peak already lies within 0.5 bp of a bin.
        {"auto bins, then the ladder", false, true, false, true},
        {"from the ladder: auto bins, then the ladder", true, true, false, true},
        // Markers laid out on a 2 bp grid where the ladder's alleles lie 4 bp apart hold bins without a
        // ladder peak within one mean peak spacing: those markers keep their bins, the others move onto
        // the ladder, also when the markers come from the ladder alone. TH01 9.3 and two D2S1338 alleles
        // get no bin when the markers are built.
        {"the ladder alone", false, false, true, false},
        {"from the ladder: the ladder alone", true, false, true, false},
    };
    for (const auto &flow : flows) {
        SCOPED_TRACE(flow.name);
        messages.shown.clear();
        ClSample *const ladderSample = project.Samples.GetItem(0);
        if (flow.fromLadderOnly) {
            logic->DeselectAllSamplesClick();
            logic->SampleSelection = {ladderSample};
            logic->SelectSamplesClick();
            ASSERT_EQ(logic->ShownSamples(), std::vector<ClSample *>{ladderSample});
        }
        logic->Dialogs.NewPanel = [&flow](St_NewPanelRequest &request) {
            request.Name = "Built";
            request.Method = 1;
            request.UseAllSamples = !flow.fromLadderOnly;
            return true;
        };
        logic->CreatePanelClick();
        EXPECT_EQ(logic->ShownSamples().size(), flow.fromLadderOnly ? size_t(1) : size_t(project.Samples.GetCount()));
        ClPanel *panel = logic->GetCurrentPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(editor.GetTraceMode(), 1);
        EXPECT_EQ(editor.State.GetPanel(), panel);
        EXPECT_EQ(panel->PanelType, IdentifilerAnalysisType);
        EXPECT_EQ(panel->n_Ploidy, 10);
        ASSERT_GT(panel->Loci.GetCount(), 0);
        const St_Coverage fromSamples = CountCoveredLadderPeaks(*panel, *project.Samples.GetItem(0));
        if (flow.autoBins)
            logic->AutoBuildBinsClick();
        const std::vector<float> before = BinSizes(*panel);
        const ClSample &ladder = *project.Samples.GetItem(0);
        const ClPanel *ladderPanel = ladder.AlleleData.Panel;
        const auto ladderMatched = ladder.AlleleData.LadderMatched;
        logic->MatchLadderClick();
        EXPECT_EQ(ladder.AlleleData.Panel, ladderPanel);
        EXPECT_EQ(ladder.AlleleData.LadderMatched, ladderMatched);
        EXPECT_EQ(BinSizes(*panel) != before, flow.moves);
        EXPECT_EQ(LogTellsNoMatch(), !flow.moves);
        // Every marker the log names keeps its bins; with moves, some others changed.
        const std::set<std::string> unmatched = UnmatchedInLog();
        EXPECT_FALSE(unmatched.empty());
        size_t index = 0;
        int changedMarkers = 0;
        for (const ClLocus *locus : panel->Loci.GetVector()) {
            bool changed = false;
            for (const St_Allele *bin : locus->GetVector())
                changed = (bin->Size != before[index++]) || changed;
            changedMarkers += changed ? 1 : 0;
            if (unmatched.count(locus->GetMarkerTitle())) {
                EXPECT_FALSE(changed) << locus->GetMarkerTitle();
            }
        }
        EXPECT_EQ(changedMarkers > 0, flow.moves);
        const St_Coverage result = CountCoveredLadderPeaks(*panel, *project.Samples.GetItem(0));
        std::printf("%s: ladder peaks of the kit's bins %d, built %zu bins; covered from the samples %d, at the end "
                    "%d\n",
                    flow.name, result.ladderPeaks, before.size(), fromSamples.covered, result.covered);
        EXPECT_GT(result.ladderPeaks, 190);
        EXPECT_EQ(result.covered == result.ladderPeaks, flow.coversAll) << Listed(result.missing);
        EXPECT_TRUE(editor.IsModified());
    }
}

// The kit's panel with every bin 0.6 bp off: the ladder brings them back onto its peaks.
TEST_F(RealLadderPanelTest, MatchLadderMovesBinsOntoTheLadderPeaks)
{
    ClPanel *panel = library.CreatePanel("Shifted");
    *panel = *LoadIdentifilerPanel();
    panel->PanelName = "Shifted";
    for (ClLocus *locus : panel->Loci.GetVector())
        for (St_Allele *bin : locus->GetVector())
            bin->Size += 0.6f;
    logic->FillPanelTree();
    logic->SelectPanel("Shifted");
    ASSERT_EQ(logic->GetCurrentPanel(), panel);
    const St_Coverage before = CountCoveredLadderPeaks(*panel, *project.Samples.GetItem(0));
    EXPECT_LT(before.covered, before.ladderPeaks / 2);
    logic->MatchLadderClick();
    EXPECT_FALSE(LogTellsNoMatch());
    const St_Coverage result = CountCoveredLadderPeaks(*panel, *project.Samples.GetItem(0));
    EXPECT_EQ(result.covered, result.ladderPeaks) << Listed(result.missing);
    EXPECT_TRUE(editor.IsModified());
    ASSERT_FALSE(panel->Loci.GetItem(0)->GetItem(0)->DefSize == panel->Loci.GetItem(0)->GetItem(0)->Size);
}

} // namespace
