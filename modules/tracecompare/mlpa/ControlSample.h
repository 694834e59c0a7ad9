#pragma once
// MLPA control samples kept in files: the control-sample text (the panel name,
// then one probe per line as name, size, height or size, height) and the .BX1
// and SCF trace files, loaded into and saved from a compare set's synthetic
// control. Messages go through the program's message boxes.

#include "model/base/PeakRecords.h"

#include <iosfwd>
#include <string>
#include <vector>

class ClPanel;
class ClSample;
class ClSynSample;
class ClTraceCompareSet;

// The open-dialog filters of a control-sample load and the save-dialog
// filters of a save; their 1-based indices choose the file kind.
extern const char *const ControlSampleOpenFilter;
extern const char *const ControlSampleSaveFilter;
enum : int { ControlSampleFilter_Bx1 = 1, ControlSampleFilter_Scf = 2 };

// Reads a control-sample text into peaks (emptied first): line 1 must begin
// with the panel's name (else the user is asked), "#" lines are comments,
// other lines are split at commas and tabs. Two fields match the bins of the
// loci of dye, three or more those of every locus. Lines with fewer than two
// fields and unmatched peaks are counted and reported in one warning. False
// with a reason (possibly empty) when the text cannot be used; a field that is
// not a number stops the read with its line number as the reason.
bool LoadControlSampleText(std::istream &in, const ClPanel *panel, int dye, std::vector<St_AllelePeak> &peaks,
                           std::string &reason);

// Heights scaled to a median of 3000 (the element at half the count of the
// heights in descending order; nothing when it is 0.001 or below).
void ScaleControlPeakHeights(std::vector<St_AllelePeak> &peaks);

// The members of a control built from a peak list: the valid units' samples,
// highest size-call scores first, min(10, n / 5) of them and at least one.
std::vector<ClSample *> ControlSampleMembers(const ClTraceCompareSet &set);

// The loads of the window's open command. Each builds a scratch control first
// and changes the set's synthetic control only when that build succeeds; the
// control then becomes the reference and every unit is compared against it.
// On failure the message is shown and the control and the reference stay.
bool LoadControlSampleBx1(ClTraceCompareSet &set, const std::string &path);
bool LoadControlSampleTextFile(ClTraceCompareSet &set, const std::string &path, int dye);
// By the open dialog's filter index: 1 the .BX1 load, any other the text load.
bool LoadControlSampleFile(ClTraceCompareSet &set, const std::string &path, int filterIndex, int dye);

// The window's save command for the set's synthetic control (built first):
// filter 1 a .BX1 file, 2 an SCF file (at most 4 dyes), any other the
// control-sample text. Shows the outcome; true when the file was written.
bool SaveControlSampleFile(ClTraceCompareSet &set, const std::string &path, int filterIndex);
