#pragma once
// Conversion of text traces (one line per frame, one column per dye) into
// .BX1 or SCF trace files: loading, condensing, naming, writing and counting.
// The form TDlgText2SCF is a thin layer over these routines.

#include "model/base/PointerArray.h"

#include <cstdint>
#include <string>
#include <vector>

struct St_ChannelData {
    std::string Name; // header field that selected the column; empty for numbered columns
    std::vector<int32_t> Values; // one per frame
};

struct St_TextData {
    std::vector<St_ChannelData> Channels; // all of the same length
    std::string SourcePath;
    std::string OutputPath; // last file written from this trace
    int32_t FrameCount = 0;
    int32_t MaxIntensity = 0; // largest value read, at least 0
    float Ratio = 1.0f;       // recommended intensity ratio
};

struct St_TextExportOptions {
    bool AdjustIntensity = true;
    bool UseGlobalRatio = false;
    float GlobalRatio = 1.0f;
    int32_t CondenseFrames = 1;
};

enum En_TextExportType : int { TextExport_BX1 = 0, TextExport_SCF = 1 };

// The loaded traces; they live as long as the program, so reopening the
// dialog shows them again.
extern ClPointerArray<St_TextData> TextTraceList;
// The options of the last export.
extern St_TextExportOptions TextExportOptions;

// Column names of a header line, in the order channels are made.
extern const char *const TextColumnNames[5];

// Fills an empty trace. Returns the frame count (0 or more), -1 when the file
// cannot be opened (only a regular file of at most MaxRunFileBytes opens; the
// reason goes to error when given), -3 when no column was found.
int LoadTextTrace(St_TextData &trace, const std::string &path, std::string *error = nullptr);

// count samples, each the mean of `factor` frames (integer division), times
// the ratio when adjusting, truncated and clamped to 0..upper. SCF takes
// 65535 as upper; .BX1, whose samples are signed, 32767.
void CondenseTrace(const std::vector<int32_t> &values, std::vector<uint16_t> &output, int count, int factor,
                   bool adjust, float ratio, uint16_t upper);

// The first four channels into an SCF file (missing channels are zero). True
// when written; OutputPath is then the path.
bool WriteTextTraceAsScf(St_TextData &trace, const std::string &path, const St_TextExportOptions &options);
// Every channel into a .BX1 file (at most five). True when written; OutputPath
// is then the path.
bool WriteTextTraceAsBx1(St_TextData &trace, const std::string &path, const St_TextExportOptions &options);

// Logic of the dialog --------------------------------------------------------

// "BX1" or "SCF".
std::string TextExportTypeName(int type);
// " &Export to " + the type name.
std::string TextExportButtonCaption(int type);
// "Export " + the type name + " Files to Folder".
std::string TextExportFolderTitle(int type);

// The list-view row of a trace: No., Text File, # Dye, # Frame, Max Intensity,
// Recommended Ratio.
std::vector<std::string> TextTraceRowTexts(int index, const St_TextData &trace);

// Replaces the list by the traces of the chosen files; files that cannot be
// opened, have no column or no frame are dropped. No files (a cancelled
// dialog) leave the list as it is.
void LoadTextTraces(ClPointerArray<St_TextData> &list, const std::vector<std::string> &paths);

// Reads the options from the dialog's controls. False (options unchanged)
// when the ratio text is not a number, even when it is not used.
bool ReadTextExportOptions(bool adjust, bool useGlobalRatio, const std::string &ratioText, int condense,
                           St_TextExportOptions &options);

// Folder of the first trace's output (or source) path; empty for an empty list.
std::string InitialExportFolder(const ClPointerArray<St_TextData> &list);

// Output path of every trace: the folder, the source file name, then ".scf" or
// ".bx1". Sources of the same name from different folders get distinct names
// ("run1_2.txt.bx1"), so no output overwrites another of the same export.
std::vector<std::string> TextOutputPaths(const ClPointerArray<St_TextData> &list, const std::string &folder,
                                         int type);

// Writes every trace with the writer of the type; returns the number of files
// written (failed ones are left out).
int ExportTextTraces(ClPointerArray<St_TextData> &list, const std::string &folder, int type,
                     const St_TextExportOptions &options);

// "<count> <type> files has been created!"
std::string TextExportReport(int count, int type);
