#pragma once
// Edits of allele calls by hand, shared by the allele charts and the allele
// report. The caller asks MayEditAlleles once per command; every edit then
// records the peak's old value in its edit history (when recording is on),
// changes the peak and marks the project modified.

#include "model/sample/Sample.h"

#include <cstdint>
#include <string>
#include <vector>

class ClPanel;

// An insert this close (bp) to a peak of the same dye overwrites that peak.
inline constexpr float InsertOverwriteDistance = 0.3f;

inline constexpr const char *OutOfDataRangeText = "Out of data range.";

// The rights operation an edit kind needs; -1 for one that needs none.
int RightOfAlleleEdit(uint8_t kind);
// The rights check for the kind, showing the refusal.
bool MayEditAlleles(uint8_t kind);

// Where the edits of a peak table are recorded: edit histories kept parallel
// to it (one list per peak, same order). The default log is the sample's own
// table and histories; a module whose chart edits peaks of its own keeps their
// log. With a panel, a recorded peak without a marker name is named after the
// marker of its dye whose bins hold its size.
struct St_PeakEditLog {
    const St_AllelePeakTable *Table = nullptr;
    std::vector<St_AlleleEditHistory> *Histories = nullptr;
    const ClPanel *Panel = nullptr;
};

// Records the peak's present value under the edit kind and the caller's text;
// false when recording is off or the peak is not in the log's table.
bool RecordAllelePeakEdit(ClSample &sample, const St_PeakEditLog &log, uint8_t kind, const char *caller,
                          const St_AllelePeak &peak);
// The history of the peak in the log, or null.
St_AlleleEditHistory *AllelePeakHistory(ClSample &sample, const St_PeakEditLog &log, const St_AllelePeak &peak);

// Each records the edit under the caller's text before it changes the peak.
void DeleteAllelePeak(ClSample &sample, St_AllelePeak &peak, const char *caller, const St_PeakEditLog &log = {});
void UndeleteAllelePeak(ClSample &sample, St_AllelePeak &peak, const char *caller, const St_PeakEditLog &log = {});
void ConfirmAllelePeak(ClSample &sample, St_AllelePeak &peak, const char *caller, const St_PeakEditLog &log = {});
void UnconfirmAllelePeak(ClSample &sample, St_AllelePeak &peak, const char *caller, const St_PeakEditLog &log = {});
// Replaces the free text of the comment, keeping its tags.
void CommentAllelePeak(ClSample &sample, St_AllelePeak &peak, const std::string &text, const char *caller,
                       const St_PeakEditLog &log = {});
// Marker and allele names of the peak become the given ones.
void EditAllelePeak(ClSample &sample, St_AllelePeak &peak, const std::string &marker, const std::string &allele,
                    const char *caller, const St_PeakEditLog &log = {});

enum class En_InsertResult { Appended, Overwritten, OutOfRange, MeasureFailed };

struct St_InsertOutcome {
    En_InsertResult Result = En_InsertResult::MeasureFailed;
    St_AllelePeak *Peak = nullptr; // the appended or overwritten peak of the table
};

// Inserts a peak of prepared.Dye at prepared.Size (bp), keeping its marker and
// allele names, measured on the sample's allele-stage trace. A size outside
// the trace is refused (OutOfRange) and nothing is read. Within
// InsertOverwriteDistance of a peak of the dye, the nearest one is
// overwritten and the change recorded as an edit in its own history;
// otherwise the peak enters the table at its place by dye and size with a
// new history slot. The allele layer regroups its peaks after a change.
St_InsertOutcome InsertAllelePeak(ClSample &sample, const St_AllelePeak &prepared, const char *caller);
