#pragma once
// The logic of the LOH window and its dialogs, headless: the LOH group file
// and the compare sets made from it, the sample tree's texts, the ratio-chart
// grid and its scrolling, and the checks of the settings and layout dialogs.

#include <string>
#include <vector>

class ClLOHCompareGroup;
class ClLOHCompareSet;
class ClLOHCompareUnit;
class ClPanel;
class ClSample;

// The counted lines of a group file: entry k of both lists comes from the same line.
struct St_LOHGroupLines {
    std::vector<std::vector<std::string>> Controls;
    std::vector<std::vector<std::string>> Samples;
    bool IsEmpty() const { return Controls.empty(); }
};

// One line's fields: two fields name a control and a sample; more name the
// controls before the first "|" and the samples after it, or without a "|" a
// control and samples. False for a line that names no control or no sample.
bool SplitLOHGroupLine(const std::vector<std::string> &fields, std::vector<std::string> &controls,
                       std::vector<std::string> &samples);
// The counted lines of the file; -1 when it cannot be opened or read, with the
// reason in *error; the lines then stay as they were.
int ReadLOHGroupFile(const std::string &path, St_LOHGroupLines &lines, std::string *error = nullptr);

// The group's sets from the lines and the project's samples (names are the
// display names without prefixes; unmatched names are skipped), or one set of
// every sample without controls when there are no lines; then the panel and
// the references.
void BuildLOHCompareSets(ClLOHCompareGroup &group, const std::vector<ClSample *> &samples,
                         const St_LOHGroupLines &lines, ClPanel *panel);

// The sample tree: "Group <n>" nodes; a unit's text with "Control: " and then
// "Ref-> " in front; its images (5 for a disabled sample, 1/2 for a control or
// the reference, 3/4 for the others).
std::string LOHGroupNodeText(int setNumber);
std::string LOHUnitNodeText(const ClLOHCompareSet &set, const ClLOHCompareUnit &unit);
int LOHUnitNodeImage(const ClLOHCompareSet &set, const ClLOHCompareUnit &unit, bool selected);

// The chart title of a unit's ratio chart: "Group <n>: <file name>".
std::string LOHStatTitle(int setNumber, const ClSample &sample);

// The ratio-chart grid's counts as the layout dialog offers them.
constexpr int MinLOHStatGridCount = 1, MaxLOHStatGridCount = 5;
int ClampLOHStatGridCount(int count);

struct St_LOHStatCell {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};
// The places of count frames in at most columns side by side and rows visible
// in the client area; empty when the frames are to stay where they are.
std::vector<St_LOHStatCell> ArrangeLOHStatFrames(int count, int columns, int rows, int clientWidth,
                                                 int clientHeight);
// The scroll position that brings frame index (frameTop its top in the view,
// frameHeight its height) into view, or -1 when it is visible enough.
int LOHStatScrollPosition(int index, int frameTop, int frameHeight, int columns, int rows, int clientHeight);

// The analysis settings dialog: the first ratio edit that fails (not a number,
// or lower above upper).
enum class En_LOHRatioField { None, Lower, Upper };
inline constexpr const char *LOHInvalidValueMessage = "Invalid value!";
En_LOHRatioField CheckLOHRatioTexts(const std::string &lower, const std::string &upper);

// The layout dialog's shift: empty when it is a number from 0 to 5 bp, else the message.
std::string CheckLOHShiftText(const std::string &text);
