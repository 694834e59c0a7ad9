/*
 * Fills the bin form, checks it and writes the accepted values to the panel. EditBin and InsertBin
 * share one path: they work out the neighbouring markers and size limits, Fill turns these into
 * texts and button states, the installed runner shows the form, and StoreBinFields parses the
 * texts back into the bin. The runner is expected to return true after CloseQuery has passed,
 * because the parsing on the way back throws on text that is not a number. The panel is changed
 * after acceptance, so a cancelled form leaves it as it was.
 */
#include "editors/panelcmd/BinEditor.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "panels/model/Panel.h"
#include "panels/model/XmlSupport.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <utility>
#include <vector>

namespace {

TBinEditorRunner &Runner()
{
    // Being local to the function, the runner is constructed on first use, so it can be installed
    // at any point of start-up.
    static TBinEditorRunner runner;
    return runner;
}

bool RunForm(ClBinEditorForm &form)
{
    const TBinEditorRunner &runner = Runner();
    // An empty std::function tests false, so a missing runner counts as a cancel instead of
    // throwing on the call.
    return runner && runner(form);
}

// Where the marker stands in the list, or -1.
int IndexOfLocus(const std::vector<ClLocus *> &loci, const ClLocus *locus)
{
    for (std::size_t i = 0; i < loci.size(); ++i)
        if (loci[i] == locus)
            return static_cast<int>(i);
    return -1;
}

// Stores the form's bin fields; the form's check has passed.
void StoreBinFields(const ClBinEditorForm &form, St_Allele &bin)
{
    // The numbers are parsed from the texts again, so a bin takes the precision shown in the form,
    // even for a field the user left alone.
    bin.SetLabel(form.AlleleText);
    bin.Size = form.Size();
    bin.DefSize = bin.Size;
    bin.Left_Binning = form.Left();
    bin.Right_Binning = form.Right();
    bin.SetComments(form.CommentsText);
    SetControlProbeBin(bin, form.ControlChecked);
}

} // namespace

float TextToBp(const std::string &text) { return StoredFloatFromText(text, MaxStoredSizeBp); }

// Works on a new form: a null binName or comment leaves the text as it is. With two different
// markers all three choices stay open and the first is ticked; with one, that one is ticked; with
// none, "New" is. The names and comments are cut to the lengths the form allows.
void ClBinEditorForm::Fill(float size, float left, float right, float lowerLimit, float upperLimit,
                           const char *marker1, const char *marker2, const char *binName, const char *comment)
{
    SizeText = FloatToText(size, FragConfig.DecimalPrecision);
    LeftText = FloatToText(left, 1);
    RightText = FloatToText(right, 1);
    LowerLimit = lowerLimit;
    UpperLimit = upperLimit;
    if (binName)
        AlleleText = std::string(binName).substr(0, AlleleMaxLength);

    Marker1Enabled = marker1 != nullptr;
    if (marker1) {
        Marker1Caption = marker1;
        Marker1Checked = true;
        Marker2Checked = NewChecked = false;
    }
    Marker2Enabled = marker2 != nullptr;
    if (marker2) {
        Marker2Caption = marker2;
        if (!marker1) {
            Marker2Checked = true;
            Marker1Checked = NewChecked = false;
        }
    }
    // Brings the name edit in line with the buttons set above, before the special cases below
    // override it.
    MarkerRadioClick();
    // Equal names mean that the bin has one possible marker, so both other choices are locked and
    // Marker1 stays ticked.
    if (marker1 && marker2 && std::string(marker1) == marker2) {
        Marker2Enabled = NewEnabled = NewMarkerEnabled = false;
    } else if (!marker1 && !marker2) {
        NewChecked = true;
        Marker1Checked = Marker2Checked = false;
        NewMarkerEnabled = true;
    }
    if (comment)
        CommentsText = std::string(comment).substr(0, CommentsMaxLength);
}

void ClBinEditorForm::MarkerRadioClick() { NewMarkerEnabled = NewChecked; }

std::string ClBinEditorForm::GetMarkerName() const
{
    if (Marker1Checked)
        return Marker1Caption;
    if (Marker2Checked)
        return Marker2Caption;
    return NewMarkerText;
}

// Tests run in a fixed order and stop at the first failure, so one message is shown and focus
// names one field. Nothing in the form or panel is changed.
bool ClBinEditorForm::CloseQuery(En_Field &focus) const
{
    auto refuse = [&focus](const std::string &message, En_Field field) {
        ShowError(message);
        focus = field;
        return false;
    };
    focus = En_Field::None;
    if (NewChecked) {
        // A bin in a nameless marker could not be found or chosen again.
        if (NewMarkerText.empty())
            return refuse("Please enter marker name!", En_Field::NewMarker);
        // The title is compared with the markers of all dyes, not just the dye being edited.
        // Without a panel the test is skipped.
        if (Panel)
            for (const ClLocus *locus : Panel->Loci.GetVector())
                if (locus->GetMarkerTitle() == NewMarkerText)
                    return refuse("Marker '" + NewMarkerText + "' already exists!", En_Field::NewMarker);
    }
    float values[3] = {};
    const std::pair<const std::string *, En_Field> fields[3] = {
        {&SizeText, En_Field::Size}, {&LeftText, En_Field::Left}, {&RightText, En_Field::Right}};
    for (int i = 0; i < 3; ++i) {
        try {
            values[i] = TextToBp(*fields[i].first);
        } catch (const EStringToFloatConvertError &) {
            return refuse("Please input a float number", fields[i].second);
        }
    }
    const float size = values[0], left = values[1], right = values[2];
    // A negative limit means none, while 0 is a real limit. A size exactly on a limit is accepted.
    if (RangeCheck && ((LowerLimit >= 0.0f && size < LowerLimit) || (UpperLimit >= 0.0f && size > UpperLimit)))
        return refuse("The allele size should be within its neighbor alleles!", En_Field::Size);
    if (left < 0.0f)
        return refuse("Please input a positive float number!", En_Field::Left);
    if (right < 0.0f)
        return refuse("Please input a positive float number!", En_Field::Right);
    // The whole window has to fit, not just the size: with a lower limit of 100, size 101 and left
    // 1.5 reach down to 99.5 and are refused, while left 1.0 ends on 100 and passes.
    if (RangeCheck && LowerLimit >= 0.0f && size - left < LowerLimit)
        return refuse("The left border is conflicted with the neighboring bin!", En_Field::Left);
    if (RangeCheck && UpperLimit >= 0.0f && size + right > UpperLimit)
        return refuse("The right border is conflicted with the neighboring bin!", En_Field::Right);
    return true;
}

TBinEditorRunner SetBinEditorRunner(TBinEditorRunner runner) { return std::exchange(Runner(), std::move(runner)); }

// The returned pointer replaces the one passed in, which may no longer be valid after a move to
// another marker.
St_Allele *EditBin(ClPanel *panel, St_Allele *bin, bool rangeCheck)
{
    if (!panel || !bin || !bin->Locus)
        return nullptr;
    ClLocus *locus = bin->Locus;
    const ClLocus *other = locus;
    std::vector<ClLocus *> loci;
    panel->GetLociOfDye(locus->DyeIndex, loci);
    const int rank = IndexOfLocus(loci, locus);
    const int index = locus->IndexOf(bin);
    // A bin at the end of its marker may move to the adjacent marker of the same dye; for an inner
    // bin other stays the bin's own marker, which makes Fill lock the choice. A sole bin is both
    // first and last: it is offered the previous marker, or the next one when its marker is the
    // first of the dye.
    if (index == 0 && rank > 0)
        other = loci[static_cast<std::size_t>(rank - 1)];
    else if (index == locus->GetCount() - 1 && rank >= 0 && rank + 1 < static_cast<int>(loci.size()))
        other = loci[static_cast<std::size_t>(rank + 1)];

    float low = -1.0f, high = -1.0f;
    panel->GetBinLimits(bin, low, high);
    ClBinEditorForm form(panel, rangeCheck);
    // These strings must outlive the Fill call, which receives pointers into them.
    const std::string name1 = locus->GetMarkerTitle(), name2 = other->GetMarkerTitle();
    const std::string label = bin->GetLabel(), comments = bin->GetComments();
    form.Fill(bin->Size, bin->Left_Binning, bin->Right_Binning, low, high, name1.c_str(), name2.c_str(),
              label.c_str(), comments.c_str());
    form.ControlChecked = IsControlProbeBin(*bin);
    if (!RunForm(form))
        return nullptr;

    // The fields are stored before the move, so that a copy made in another marker carries the new
    // values. From the move on, moved is used and no longer bin.
    StoreBinFields(form, *bin);
    St_Allele *moved = panel->MoveBinToLocus(bin, form.GetMarkerName());
    if (moved && moved->Locus)
        moved->Locus->SortBins();
    return moved;
}

St_Allele *InsertBin(ClPanel *panel, float size, float left, float right, int dye, bool rangeCheck)
{
    if (!panel)
        return nullptr;
    std::vector<ClLocus *> loci;
    panel->GetLociOfDye(dye, loci);
    const ClLocus *marker1 = nullptr, *marker2 = nullptr;
    float lowerLimit = -1.0f, upperLimit = -1.0f;
    // Relies on the markers coming in rising order of range. With ranges 100-120 and 150-180, size
    // 130 passes the first (marker1, lower limit 120) and stops at the second (marker2, upper
    // limit 150). Size 160 lies inside the second, which then becomes both markers and gives both
    // limits.
    for (ClLocus *locus : loci) {
        float lower = 0.0f, upper = 0.0f;
        locus->GetRange(lower, upper);
        if (lower < size && size < upper) {
            marker1 = marker2 = locus;
            lowerLimit = lower;
            upperLimit = upper;
            break;
        }
        if (lower >= size) {
            marker2 = locus;
            upperLimit = lower;
            break;
        }
        marker1 = locus;
        lowerLimit = upper;
    }

    ClBinEditorForm form(panel, rangeCheck);
    const std::string name1 = marker1 ? marker1->GetMarkerTitle() : std::string();
    const std::string name2 = marker2 ? marker2->GetMarkerTitle() : std::string();
    // The proposed name is the size rounded to a whole number: 152.6 + 0.5 = 153.1 gives "153".
    const std::string label = std::to_string(TruncToInt32(double(size) + 0.5));
    form.Fill(size, left, right, lowerLimit, upperLimit, marker1 ? name1.c_str() : nullptr,
              marker2 ? name2.c_str() : nullptr, label.c_str(), nullptr);
    form.ControlChecked = false;
    // Between two markers the nearer one is ticked: with limits 120 and 150, size 140 is 10 from
    // the upper and 20 from the lower, so Marker2 wins; a tie stays with Marker1. Marker2Enabled
    // is false when both are the same marker, which keeps the locked choice.
    if (marker1 && marker2 && upperLimit - size < size - lowerLimit && form.Marker2Enabled) {
        form.Marker2Checked = true;
        form.Marker1Checked = form.NewChecked = false;
        form.MarkerRadioClick();
    }
    if (!RunForm(form))
        return nullptr;

    const std::string name = form.GetMarkerName();
    // A name not found under this dye creates the marker, which is how "New" takes effect.
    ClLocus *locus = panel->FindLocus(name, dye);
    if (!locus) {
        locus = panel->Loci.New();
        locus->Reset(name.c_str(), dye, true);
    }
    St_Allele *bin = locus->New();
    StoreBinFields(form, *bin);
    // The new bin gets its size after it was added, so the order and then the marker's range are
    // brought up to date here.
    locus->SortBins();
    locus->UpdateRange();
    return bin;
}
