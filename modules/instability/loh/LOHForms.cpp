/*
 * Turns a tab-separated group file into compare sets and works out what a window needs to show
 * them: node texts, image numbers, chart places, scroll positions and whether an entered text is
 * acceptable. ReadLOHGroupFile passes each row through SplitLOHGroupLine, and BuildLOHCompareSets
 * matches the names it kept to samples before the group chooses its references. The functions
 * share no state; what they know comes in through their arguments.
 */
#include "modules/instability/loh/LOHForms.h"

#include "analysis/text/TextConvert.h"
#include "model/sample/Sample.h"
#include "modules/instability/groups/SampleGroupFile.h"
#include "modules/instability/loh/LOHCompare.h"

#include <algorithm>

bool SplitLOHGroupLine(const std::vector<std::string> &fields, std::vector<std::string> &controls,
                       std::vector<std::string> &samples)
{
    controls.clear();
    samples.clear();
    if (fields.size() < 2)
        return false;
    if (fields.size() == 2) {
        controls.push_back(fields[0]);
        samples.push_back(fields[1]);
    } else {
        // With A, B, |, C the controls are A and B and the sample is C; without the bar, A, B, C
        // gives control A and samples B and C. A bar in first or last place leaves one list empty,
        // so the line is refused below.
        const auto bar = std::find(fields.begin(), fields.end(), "|");
        if (bar == fields.end()) {
            controls.push_back(fields[0]);
            samples.assign(fields.begin() + 1, fields.end());
        } else {
            controls.assign(fields.begin(), bar);
            samples.assign(bar + 1, fields.end());
        }
    }
    return !controls.empty() && !samples.empty();
}

int ReadLOHGroupFile(const std::string &path, St_LOHGroupLines &lines, std::string *error)
{
    TSampleGroupRows rows;
    if (ReadTabSeparatedRows(path, rows, error) < 0)
        return -1;
    lines = St_LOHGroupLines();
    std::vector<std::string> controls, samples;
    for (const std::vector<std::string> &fields : rows)
        if (SplitLOHGroupLine(fields, controls, samples)) {
            lines.Controls.push_back(controls);
            lines.Samples.push_back(samples);
        }
    // A readable file without a usable line gives 0, not -1, and BuildLOHCompareSets then makes
    // the single set without controls.
    return int(lines.Controls.size());
}

void BuildLOHCompareSets(ClLOHCompareGroup &group, const std::vector<ClSample *> &samples,
                         const St_LOHGroupLines &lines, ClPanel *panel)
{
    std::vector<std::string> names;
    names.reserve(samples.size());
    for (const ClSample *sample : samples)
        names.push_back(sample->GetDisplayName(false));
    // The old sets go first, so calling this again replaces the grouping instead of adding to it.
    group.Clear();
    if (!lines.IsEmpty()) {
        std::vector<ClSample *> found;
        std::vector<bool> flags;
        for (size_t k = 0; k < lines.Controls.size(); ++k) {
            found.clear();
            flags.clear();
            // Appends to found and flags in step, because FindOrCreateCompareSet reads flags[i] as
            // the role of found[i].
            const auto take = [&](const std::vector<std::string> &list, bool control) {
                for (const std::string &name : list)
                    if (const int i = FindTextIndex(names, name); i >= 0) {
                        found.push_back(samples[size_t(i)]);
                        flags.push_back(control);
                    }
            };
            take(lines.Controls[k], true);
            take(lines.Samples[k], false);
            // A line of which only some names match still makes a set from those; it is dropped
            // only when none match.
            if (!found.empty())
                group.FindOrCreateCompareSet(found, flags);
        }
    } else {
        group.FindOrCreateCompareSet(samples, std::vector<bool>(samples.size(), false));
    }
    // The panel and the references are set once all sets exist, so both calls reach each of them.
    group.SetPanel(panel);
    group.AutoSelectReferences();
}

std::string LOHGroupNodeText(int setNumber) { return "Group " + std::to_string(setNumber); }

namespace {

bool IsSetReference(const ClLOHCompareSet &set, const ClLOHCompareUnit &unit)
{
    return unit.GetSample() && unit.GetSample() == set.GetReferenceSample();
}

} // namespace

std::string LOHUnitNodeText(const ClLOHCompareSet &set, const ClLOHCompareUnit &unit)
{
    std::string text = unit.GetSample() ? unit.GetSample()->GetDisplayName(false) : std::string();
    if (unit.IsControl)
        text = "Control: " + text;
    if (IsSetReference(set, unit))
        text = "Ref-> " + text;
    return text;
}

int LOHUnitNodeImage(const ClLOHCompareSet &set, const ClLOHCompareUnit &unit, bool selected)
{
    // Disabled is tested first, so a disabled control or reference also gets 5, selected or not.
    if (!unit.GetSample() || unit.GetSample()->Status.Disabled)
        return 5;
    if (unit.IsControl || IsSetReference(set, unit))
        return selected ? 2 : 1;
    return selected ? 4 : 3;
}

std::string LOHStatTitle(int setNumber, const ClSample &sample)
{
    return "Group " + std::to_string(setNumber) + ": " + sample.GetDisplayName(false);
}

int ClampLOHStatGridCount(int count) { return std::clamp(count, MinLOHStatGridCount, MaxLOHStatGridCount); }

std::vector<St_LOHStatCell> ArrangeLOHStatFrames(int count, int columns, int rows, int clientWidth,
                                                 int clientHeight)
{
    std::vector<St_LOHStatCell> cells;
    const int c = std::min(columns, count);
    // Covers zero frames as well as zero columns, and keeps the divisions by c below from dividing
    // by zero.
    if (c <= 0)
        return cells;
    // Rounds up. Seven frames in 3 columns need 3 rows; with 2 visible rows and a client height of
    // 600, h is 300 and the third row starts at 600, reached by scrolling.
    const int r = (count + c - 1) / c;
    const int h = clientHeight / std::min(r, std::max(1, rows));
    const int w = clientWidth / c;
    if (h < 10 || clientWidth < 10)
        return cells;
    cells.resize(size_t(count));
    // Multiplying before dividing keeps rounding from adding up: at width 200 with 3 columns the
    // left edges are 0, 66 and 133, not 132.
    for (int i = 0; i < count; ++i)
        cells[size_t(i)] = {clientWidth * (i % c) / c, h * (i / c), w, h};
    return cells;
}

int LOHStatScrollPosition(int index, int frameTop, int frameHeight, int columns, int rows, int clientHeight)
{
    if (index < 0)
        return -1;
    const int row = index / std::max(1, columns);
    if (rows == 1)
        return frameHeight * row;
    const int half = frameHeight / 2;
    // Visible enough means that the middle of the frame lies inside the client area.
    if (frameTop < clientHeight - half && frameTop + half > 0)
        return -1;
    // A frame above the view is brought in with the row before it on top: row 3 at height 200
    // scrolls to 400. Row 0 is held at 0.
    if (frameTop + half <= 0)
        return std::max(0, frameHeight * (row - 1));
    return frameHeight * row;
}

namespace {

bool ReadsAsNumber(const std::string &text, double &value)
{
    try {
        value = TextToFloat(text);
        return true;
    } catch (const EConvertError &) {
        return false;
    }
}

} // namespace

En_LOHRatioField CheckLOHRatioTexts(const std::string &lower, const std::string &upper)
{
    double low = 0, high = 0;
    if (!ReadsAsNumber(lower, low))
        return En_LOHRatioField::Lower;
    // Compared as float, the type of the option's limits, so equal limits pass. A bad order is
    // reported on the upper field.
    if (!ReadsAsNumber(upper, high) || float(low) > float(high))
        return En_LOHRatioField::Upper;
    return En_LOHRatioField::None;
}

std::string CheckLOHShiftText(const std::string &text)
{
    double value = 0;
    if (!ReadsAsNumber(text, value))
        return text + "is not a valid real number!";
    const float shift = float(value);
    // The small negative tolerance lets a value just under zero, such as -0.0000005, pass as zero.
    if (shift < -0.000001f || shift > 5.0f)
        return "Shift distance should be within 0~5 bps!";
    return {};
}
