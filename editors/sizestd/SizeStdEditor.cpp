/*
 * Edits one size standard in place and keeps it matched to the trace of one sample and dye.
 * Choosing a standard, sample or dye runs the match again, using a processed trace that is cached
 * until the sample or dye changes. An edit checks the access right, validates the input, changes
 * the parallel per-size lists, then calls SetModified and BuildSizeProfile. Sizes are compared in
 * whole tenths, the unit in which matches hold them too. The lists must stay equally long and
 * sorted by rising size, since the last size is taken as the largest.
 */
#include "editors/sizestd/SizeStdEditor.h"

#include "analysis/text/TextConvert.h"
#include "app/project/ProgressModel.h"
#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"
#include "panels/model/SizeStandard.h"
#include "platform/exceptions/Exceptions.h"
#include "platform/messages/Messages.h"
#include "security/core/AccessRights.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Height of the tallest peak after scaling in the size profile, and the height stored for a size
// that is inserted without a trace peak.
constexpr float ReferenceHeight = 1000.0f;

// Every per-size list as long as the sizes.
void FitLengths(ClSizeStandard &standard)
{
    // The editing code indexes all five lists with the same position, so they must agree in
    // length. Missing flags are filled with 1, which makes those sizes enabled, and lists that are
    // too long are cut.
    const size_t n = standard.Sizes.size();
    if (standard.SIZESTDFLAG.size() != n)
        standard.SIZESTDFLAG.resize(n, 1);
    if (standard.SizeComments.size() != n)
        standard.SizeComments.resize(n);
    if (standard.Heights.size() != n)
        standard.Heights.resize(n, 0);
    if (standard.Widths.size() != n)
        standard.Widths.resize(n, 0);
}

void ShowEditError(const std::string &text) { ShowMessage(text, "Error", En_MsgIcon::Warning); }

std::string DuplicateSizeText(float size) { return "There is already a standard peak at size " + SizeText(size); }

} // namespace

std::string SizeText(float size) { return FloatToText(size, 1); }

// Adding a half before truncating rounds sizes from zero up to the nearest tenth: 75.04 gives 750
// and 75.06 gives 751. Two sizes with the same result count as duplicates.
int SizeTenths(float size) { return static_cast<int>(std::trunc(size * 10.0f + 0.5f)); }

// On failure size keeps its old value and only message is written.
bool ReadSizeText(const std::string &text, float &size, std::string &message)
{
    double value = 0.0;
    try {
        value = TextToFloat(text);
    } catch (const EConvertError &) {
        // NaN carries the failed conversion into the check below, which also handles numbers out
        // of range.
        value = std::nan("");
    }
    // A size the library's reader would refuse is no size either.
    if (!StoredFloatFits(static_cast<float>(value), MaxStoredSizeBp)) {
        message = "Please input a float number";
        return false;
    }
    size = static_cast<float>(value);
    return true;
}

// The limit is exclusive: with a limit of 5, a pixel exactly 5 away is not hit. Of two equally
// near pixels the first wins, and -1 means that none is near enough.
int NearestPixel(const std::vector<double> &pixels, double x, double limit)
{
    int best = -1;
    double bestDistance = limit;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const double d = std::fabs(pixels[i] - x);
        if (d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Starts the editor over: sample and standard are dropped and must be set again. The last dye
// becomes the current one, so a count of 4 selects dye 3, while a count of 0 leaves dye 0 without
// a channel behind it.
void ClSizeStdEditor::SetDyeCount(int count)
{
    m_dyeCount = std::max(0, count);
    ++m_generation;
    m_sample = nullptr;
    m_traceValid = false;
    m_standard = nullptr;
    m_selected = -1;
    m_matches.clear();
    m_score = 0;
    m_profile.clear();
    m_dye = std::max(0, m_dyeCount - 1);
    SetModified(false);
}

void ClSizeStdEditor::SetDye(int dye)
{
    // Choosing the same dye again keeps the present matches, including those given through
    // SetMatches.
    if (dye == m_dye)
        return;
    m_dye = dye;
    m_traceValid = false;
    MatchStandard(nullptr);
}

// The standard is not copied, so edits go straight into the caller's object, which must outlive
// its use here. Null is allowed and leaves the matches and the profile empty.
void ClSizeStdEditor::SetSizeStandard(ClSizeStandard *standard)
{
    m_standard = standard;
    if (m_standard)
        FitLengths(*m_standard);
    m_selected = -1;
    MatchStandard(nullptr);
    SetModified(false);
    BuildSizeProfile();
}

void ClSizeStdEditor::SetModified(bool modified)
{
    m_modified = modified;
    // Edits call this after their lists are complete, so UpdateDisabledList works on the final
    // state.
    if (modified && m_standard)
        m_standard->UpdateDisabledList();
}

std::string ClSizeStdEditor::NameText() const
{
    std::string text = m_standard ? GetSizeStandardName(*m_standard) : std::string();
    if (m_modified)
        text += " *";
    return text;
}

void ClSizeStdEditor::SetSample(ClSample *sample)
{
    // Setting the same sample again repeats the match but reuses the cached trace.
    if (sample != m_sample)
        m_traceValid = false;
    m_sample = sample;
    MatchStandard(nullptr);
}

// The processing runs on first use after m_traceValid was cleared. Without a sample the empty
// trace is cached as well, and SetSample clears it when a sample arrives.
const St_MatchTrace &ClSizeStdEditor::Trace()
{
    if (!m_traceValid) {
        m_trace = m_sample ? ProcessedMatchTrace(*m_sample, m_standard, m_dye, false) : St_MatchTrace();
        m_traceValid = true;
    }
    return m_trace;
}

// Old matches go first, so a call without a sample or standard leaves none and returns 0 before
// the progress window is opened. A failed match still closes the window, with the failure passed
// to EndEvent.
int ClSizeStdEditor::MatchStandard(ClProgressModel *progress)
{
    m_matches.clear();
    m_score = 0;
    if (!m_sample || !m_standard)
        return 0;
    if (progress) {
        progress->Start("Data processing...", true);
        progress->Show();
        progress->AddEvent(m_sample->GetDisplayName(true), 0);
    }
    const St_MatchTrace &trace = Trace();
    if (progress)
        progress->SetPosition(50);
    St_StandardMatch match = MatchTrace(*m_standard, trace);
    m_matches = std::move(match.Points);
    m_score = match.Score;
    if (progress) {
        progress->EndEvent(match.Matched);
        progress->SetPosition(100);
        progress->Close();
    }
    return m_score;
}

// Unlike MatchStandard, this keeps the present matches when there is no sample or no standard.
void ClSizeStdEditor::RematchQuietly()
{
    if (!m_sample || !m_standard)
        return;
    St_StandardMatch match = MatchTrace(*m_standard, Trace());
    m_matches = std::move(match.Points);
    m_score = match.Score;
}

void ClSizeStdEditor::SetMatches(const std::vector<St_Point> &matches, int16_t score)
{
    m_matches = matches;
    m_score = score;
}

void ClSizeStdEditor::ClearMatches()
{
    m_matches.clear();
    m_score = 0;
}

std::string ClSizeStdEditor::ScoreText() const { return "Match Score = " + std::to_string(m_score); }

bool ClSizeStdEditor::HasSizes() const { return m_standard && !m_standard->Sizes.empty(); }

void ClSizeStdEditor::SelectSize(int index)
{
    if (index < 0 || !HasSizes()) {
        m_selected = -1;
        return;
    }
    // An index past the end selects the last size: 12 with ten sizes gives 9.
    m_selected = std::min(index, static_cast<int>(m_standard->Sizes.size()) - 1);
}

// Draws an artificial trace with a Gaussian peak at each enabled size. There is one point per
// tenth, so point k stands for size k / 10.
void ClSizeStdEditor::BuildSizeProfile()
{
    m_profile.clear();
    if (!HasSizes())
        return;
    ClSizeStandard &standard = *m_standard;
    FitLengths(standard);
    // Scaling works on this copy, so the standard's own heights are not changed by it.
    std::vector<float> heights(standard.Heights.begin(), standard.Heights.end());
    float hmax = 0.0f;
    for (float h : heights)
        hmax = std::max(hmax, h);
    // Heights are scaled only if the tallest is more than about 10% off the reference: 950 gives a
    // factor of 1.05 and stays, 500 gives 2 and all heights are doubled. Disabled sizes count
    // towards the tallest too.
    if (std::fabs(hmax) >= 1.0f) {
        if (std::fabs(ReferenceHeight / hmax - 1.0f) > 0.1f)
            for (float &h : heights)
                h = std::trunc(h * ReferenceHeight / hmax);
    } else {
        // No height reaches 1, as after FitLengths has filled in zeros. The reference height is
        // then written into the standard itself, not just into the copy.
        std::fill(standard.Heights.begin(), standard.Heights.end(), static_cast<int32_t>(ReferenceHeight));
        std::fill(heights.begin(), heights.end(), ReferenceHeight);
    }
    // Leaves 20 size units after the last size: 500.0 gives 5000 + 200 = 5200 points.
    const int count = std::max(0, SizeTenths(standard.Sizes.back()) + 200);
    m_profile.assign(static_cast<size_t>(count), 0.0f);
    // The peaks have a sigma of 0.4 size units. At the cut-off of 10 units a peak has long fallen
    // to practically nothing, so the window only saves work.
    constexpr double TwoSigmaSquared = 2.0 * 0.4 * 0.4;
    for (size_t s = 0; s < standard.Sizes.size(); ++s) {
        if (standard.SIZESTDFLAG[s] == 0)
            continue;
        const double size = standard.Sizes[s];
        const int first = std::max(0, static_cast<int>(std::floor((size - 10.0) * 10.0)));
        const int last = std::min(count - 1, static_cast<int>(std::ceil((size + 10.0) * 10.0)));
        for (int k = first; k <= last; ++k) {
            const double d = k * 0.1 - size;
            if (std::fabs(d) < 10.0)
                m_profile[static_cast<size_t>(k)] +=
                    static_cast<float>(heights[s] * std::exp(-(d * d) / TwoSigmaSquared));
        }
    }
}

std::vector<ClSizeStdEditor::St_SizeMarker> ClSizeStdEditor::SizeMarkers() const
{
    std::vector<St_SizeMarker> markers;
    if (!m_standard)
        return markers;
    const ClSizeStandard &standard = *m_standard;
    for (size_t i = 0; i < standard.Sizes.size(); ++i) {
        const bool selected = static_cast<int>(i) == m_selected;
        const bool enabled = i < standard.SIZESTDFLAG.size() && standard.SIZESTDFLAG[i] != 0;
        const float size = standard.Sizes[i];
        // A disabled size is marked only while it is selected. Negative sizes are left out, as
        // they have no point in the profile to index.
        if (!(enabled || selected) || size < 0.0f)
            continue;
        const int k = SizeTenths(size);
        const float y = k < static_cast<int>(m_profile.size()) ? m_profile[static_cast<size_t>(k)] : 200.0f;
        markers.push_back({static_cast<int>(i), size, y, selected});
    }
    return markers;
}

std::vector<ClSizeStdEditor::St_PeakMarker> ClSizeStdEditor::PeakMarkers() const
{
    std::vector<St_PeakMarker> markers;
    if (!m_sample || !m_standard)
        return markers;
    const ClMatrix<float> &raw = m_sample->RawData.Traces.GetMatrix();
    const int cols = raw.GetColCount();
    // Without columns the clamp below would get an upper bound under its lower one, which
    // std::clamp does not allow.
    if (m_dye < 0 || m_dye >= raw.GetRowCount() || cols == 0)
        return markers;
    const int selectedTenths =
        m_selected >= 0 && m_selected < static_cast<int>(m_standard->Sizes.size())
            ? SizeTenths(m_standard->Sizes[static_cast<size_t>(m_selected)])
            : -1;
    const float *row = raw.GetRow(m_dye);
    for (const St_Point &match : m_matches) {
        // Matches can also come from SetMatches, so their scans are forced into the raw layer
        // before they index it. The marker's height is read from the raw trace, not from the
        // processed one.
        const int x = std::clamp(match.x, 0, cols - 1);
        markers.push_back({x * 0.1, row[x], selectedTenths >= 0 && match.y == selectedTenths});
    }
    return markers;
}

// Adds a fifth of the span after the last size: sizes from 50 to 500 give 0 to 590. Without sizes
// low and high are left untouched.
bool ClSizeStdEditor::InitialSizeRange(double &low, double &high) const
{
    if (!HasSizes())
        return false;
    const float first = m_standard->Sizes.front(), last = m_standard->Sizes.back();
    low = 0.0;
    high = last + std::trunc((last - first) * 0.2f);
    return true;
}

bool ClSizeStdEditor::UndoZoomSizeRange(double &low, double &high) const
{
    if (!HasSizes())
        return false;
    low = 0.0;
    high = m_standard->Sizes.back() + 10.0;
    return true;
}

// Moves the range without changing its width, and only if the selected size lies outside. The size
// ends up a tenth of the range inside the edge it was beyond: with 100 to 200 shown, size 250
// shifts by 60 to 160 to 260.
void ClSizeStdEditor::ScrollToSelected(double &low, double &high) const
{
    if (m_selected < 0 || !HasSizes())
        return;
    const double s = m_standard->Sizes[static_cast<size_t>(m_selected)];
    const double range = high - low;
    double shift = 0.0;
    if (s < low)
        shift = s - (low + 0.1 * range);
    else if (s > high)
        shift = s - (high - 0.1 * range);
    low += shift;
    high += shift;
}

std::vector<std::vector<std::string>> ClSizeStdEditor::TableRows() const
{
    std::vector<std::vector<std::string>> rows;
    if (!m_standard)
        return rows;
    const ClSizeStandard &standard = *m_standard;
    for (size_t i = 0; i < standard.Sizes.size(); ++i) {
        // The lists may be shorter than the sizes here, as a const method cannot fit them.
        // CellEdited numbers these three cells 1 to 3.
        const bool enabled = i < standard.SIZESTDFLAG.size() && standard.SIZESTDFLAG[i] != 0;
        rows.push_back({SizeText(standard.Sizes[i]), enabled ? "1" : "0",
                        i < standard.SizeComments.size() ? standard.SizeComments[i] : std::string()});
    }
    return rows;
}

// The caller must have made sure that there is a standard. The position in except is skipped, so
// that a size is not its own duplicate; -1 skips none.
int ClSizeStdEditor::IndexOfTenths(int tenths, int except) const
{
    for (size_t i = 0; i < m_standard->Sizes.size(); ++i)
        if (static_cast<int>(i) != except && SizeTenths(m_standard->Sizes[i]) == tenths)
            return static_cast<int>(i);
    return -1;
}

// Sorts all five lists by size with one common order, so each size keeps its flag, comment, height
// and width. The lists must have been fitted before. The selection follows its size, and the
// result is the new position of index.
int ClSizeStdEditor::ResortSize(int index)
{
    ClSizeStandard &standard = *m_standard;
    const size_t n = standard.Sizes.size();
    // order[i] is the old position of what moves to i: sizes 50, 300, 100 give 0, 2, 1. newIndex
    // searches it the other way round, so old position 1 becomes 2.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&standard](size_t a, size_t b) { return standard.Sizes[a] < standard.Sizes[b]; });
    auto permute = [&order](auto &list) {
        auto copy = list;
        for (size_t i = 0; i < order.size(); ++i)
            list[i] = std::move(copy[order[i]]);
    };
    permute(standard.Sizes);
    permute(standard.SIZESTDFLAG);
    permute(standard.SizeComments);
    permute(standard.Heights);
    permute(standard.Widths);
    auto newIndex = [&order](int old) {
        if (old < 0)
            return old;
        return static_cast<int>(std::find(order.begin(), order.end(), static_cast<size_t>(old)) - order.begin());
    };
    m_selected = newIndex(m_selected);
    return newIndex(index);
}

// A scan of 0 or more ties the new size to the trace peak near it; a negative one inserts the size
// alone. All refusals come before the first insertion, so a refused size never gets into the
// lists.
bool ClSizeStdEditor::InsertSize(float initial, int scan)
{
    if (!CheckAccessRight(OpEditSize, true))
        return false;
    if (!m_standard) {
        ShowEditError("Please select a size standard first!");
        return false;
    }
    St_SizeValues values{initial, true, std::string()};
    if (!AskSizeValues || !AskSizeValues(values))
        return false;
    ClSizeStandard &standard = *m_standard;
    FitLengths(standard);
    const int t = SizeTenths(values.Size);
    if (IndexOfTenths(t, -1) >= 0) {
        ShowEditError(DuplicateSizeText(values.Size));
        return false;
    }
    // Goes past all sizes up to the new one, which keeps the list sorted.
    size_t at = 0;
    while (at < standard.Sizes.size() && SizeTenths(standard.Sizes[at]) <= t)
        ++at;
    if (scan >= 0 && std::any_of(m_matches.begin(), m_matches.end(), [scan](const St_Point &m) { return m.x == scan; })) {
        ShowEditError("This peak is already matched to a standard size!");
        return false;
    }
    int height = static_cast<int>(ReferenceHeight);
    int peak = scan;
    // The end position means both "append" and "no later match found yet".
    size_t matchAt = m_matches.size();
    if (scan >= 0) {
        if (m_sample) {
            const ClMatrix<float> &raw = m_sample->RawData.Traces.GetMatrix();
            // The highest raw point from 20 scans before to 19 after becomes the peak, so scan
            // 1500 searches 1480 to 1519. Too near the ends of the trace, the given scan and the
            // reference height are kept.
            if (m_dye >= 0 && m_dye < raw.GetRowCount() && scan > 20 && scan < raw.GetColCount() - 20) {
                const float *row = raw.GetRow(m_dye);
                peak = scan - 20;
                for (int s = scan - 20; s < scan + 20; ++s)
                    if (row[s] > row[peak])
                        peak = s;
                height = static_cast<int>(row[peak]);
            }
        }
        for (size_t i = 0; i < m_matches.size(); ++i) {
            const St_Point &m = m_matches[i];
            // Scans and sizes must rise together. With a match at scan 3000 for size 200.0, a peak
            // at 3100 is refused for 190.0 but accepted for 210.0.
            if (m.x == peak || (m.x >= peak && m.y < t) || (m.x <= peak && m.y > t)) {
                ShowEditError("Wrong size inserted!");
                return false;
            }
            if (matchAt == m_matches.size() && m.x > peak)
                matchAt = i;
        }
    }
    const auto pos = static_cast<std::ptrdiff_t>(at);
    standard.Sizes.insert(standard.Sizes.begin() + pos, values.Size);
    standard.SIZESTDFLAG.insert(standard.SIZESTDFLAG.begin() + pos, values.Enabled ? 1 : 0);
    standard.SizeComments.insert(standard.SizeComments.begin() + pos, values.Comment);
    standard.Heights.insert(standard.Heights.begin() + pos, height);
    standard.Widths.insert(standard.Widths.begin() + pos, 0);
    // Keeps the same size selected when the new one lands at or before it.
    if (m_selected >= static_cast<int>(at))
        ++m_selected;
    // A picked peak is entered directly, since a new match might choose a different one; the score
    // stays as it was.
    if (scan >= 0)
        m_matches.insert(m_matches.begin() + static_cast<std::ptrdiff_t>(matchAt), St_Point(peak, t));
    else
        RematchQuietly();
    SetModified(true);
    BuildSizeProfile();
    return true;
}

// A non-null result promises the edit right, a selection within the sizes and lists of equal
// length, so callers index without further checks.
ClSizeStandard *ClSizeStdEditor::StandardOfSelectedSize()
{
    if (!CheckAccessRight(OpEditSize, true))
        return nullptr;
    if (m_selected < 0 || !HasSizes() || m_selected >= static_cast<int>(m_standard->Sizes.size()))
        return nullptr;
    FitLengths(*m_standard);
    return m_standard;
}

bool ClSizeStdEditor::EditSelectedSize()
{
    ClSizeStandard *edited = StandardOfSelectedSize();
    if (!edited)
        return false;
    ClSizeStandard &standard = *edited;
    const auto i = static_cast<size_t>(m_selected);
    St_SizeValues values{standard.Sizes[i], standard.SIZESTDFLAG[i] != 0, standard.SizeComments[i]};
    if (!AskSizeValues || !AskSizeValues(values))
        return false;
    // Leaving out the selected size lets an edit that changes only the flag or comment pass.
    if (IndexOfTenths(SizeTenths(values.Size), m_selected) >= 0) {
        ShowEditError(DuplicateSizeText(values.Size));
        return false;
    }
    standard.Sizes[i] = values.Size;
    standard.SIZESTDFLAG[i] = values.Enabled ? 1 : 0;
    standard.SizeComments[i] = values.Comment;
    // The size may move here. m_selected follows it, but i does not and must not be used
    // afterwards.
    ResortSize(m_selected);
    SetModified(true);
    BuildSizeProfile();
    return true;
}

bool ClSizeStdEditor::DeleteSelectedSize()
{
    ClSizeStandard *edited = StandardOfSelectedSize();
    if (!edited)
        return false;
    ClSizeStandard &standard = *edited;
    const auto pos = static_cast<std::ptrdiff_t>(m_selected);
    // Read before the erasing, because the match to remove is found by this value. The other
    // matches stay as they are.
    const int t = SizeTenths(standard.Sizes[static_cast<size_t>(m_selected)]);
    standard.Sizes.erase(standard.Sizes.begin() + pos);
    standard.SIZESTDFLAG.erase(standard.SIZESTDFLAG.begin() + pos);
    standard.SizeComments.erase(standard.SizeComments.begin() + pos);
    standard.Heights.erase(standard.Heights.begin() + pos);
    standard.Widths.erase(standard.Widths.begin() + pos);
    const auto match = std::find_if(m_matches.begin(), m_matches.end(), [t](const St_Point &m) { return m.y == t; });
    if (match != m_matches.end())
        m_matches.erase(match);
    m_selected = -1;
    SetModified(true);
    BuildSizeProfile();
    return true;
}

// Columns count from 1. newText is also an output: an accepted size or flag is rewritten in its
// standard form, so a flag typed as 5 comes back as 1.
bool ClSizeStdEditor::CellEdited(int index, int column, const std::string &oldText, std::string &newText)
{
    if (!CheckAccessRight(OpEditSize, true)) {
        newText = oldText;
        return false;
    }
    if (!m_standard || index < 0 || index >= static_cast<int>(m_standard->Sizes.size()))
        return false;
    ClSizeStandard &standard = *m_standard;
    FitLengths(standard);
    const auto i = static_cast<size_t>(index);
    switch (column) {
    case 1: {
        float size = 0.0f;
        std::string message;
        if (!ReadSizeText(newText, size, message)) {
            ShowEditError(message);
            return false;
        }
        if (IndexOfTenths(SizeTenths(size), index) >= 0) {
            ShowEditError(DuplicateSizeText(size));
            return false;
        }
        standard.Sizes[i] = size;
        newText = SizeText(size);
        ResortSize(index);
        break;
    }
    case 2: {
        int32_t value = 0;
        try {
            value = TextToInt(newText);
        } catch (const EConvertError &error) {
            ShowEditError(error.what());
            return false;
        }
        standard.SIZESTDFLAG[i] = value != 0 ? 1 : 0;
        newText = value != 0 ? "1" : "0";
        break;
    }
    case 3:
        standard.SizeComments[i] = newText;
        break;
    // An unknown column returns before SetModified, so the standard is not marked as changed.
    default:
        return false;
    }
    SetModified(true);
    BuildSizeProfile();
    return true;
}

float ClSizeStdEditor::SuggestedSizeAtScan(int scan) const
{
    if (m_matches.empty())
        return 0.0f;
    const St_Point *nearest = &m_matches.front();
    for (const St_Point &m : m_matches)
        if (std::abs(m.x - scan) < std::abs(nearest->x - scan))
            nearest = &m;
    const int d = scan - nearest->x;
    return std::trunc(static_cast<float>(d + nearest->y) * 0.1f);
}

int ClSizeStdEditor::SizeNearPixel(const std::function<double(float size)> &pixelOfSize, double x) const
{
    if (!m_standard)
        return -1;
    std::vector<double> pixels;
    // Disabled sizes are skipped, so positions in pixels differ from those in Sizes. With the
    // first of three sizes disabled, pixel 0 belongs to size 1.
    std::vector<int> indexes;
    for (size_t i = 0; i < m_standard->Sizes.size(); ++i)
        if (i < m_standard->SIZESTDFLAG.size() && m_standard->SIZESTDFLAG[i] != 0) {
            pixels.push_back(pixelOfSize(m_standard->Sizes[i]));
            indexes.push_back(static_cast<int>(i));
        }
    const int nearest = NearestPixel(pixels, x, 5.0);
    return nearest < 0 ? -1 : indexes[static_cast<size_t>(nearest)];
}

int ClSizeStdEditor::MatchNearPixel(const std::function<double(int scan)> &pixelOfScan, double x) const
{
    if (!m_standard)
        return -1;
    std::vector<double> pixels;
    for (const St_Point &m : m_matches)
        pixels.push_back(pixelOfScan(m.x));
    const int nearest = NearestPixel(pixels, x, 5.0);
    // The result is the position of the matched size, not of the match, and is -1 if no size has
    // that value in tenths any more.
    return nearest < 0 ? -1 : IndexOfTenths(m_matches[static_cast<size_t>(nearest)].y, -1);
}
