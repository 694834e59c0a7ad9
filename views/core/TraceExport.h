#pragma once
// The batch export of electropherogram images: one file per chosen sample and
// dye. The drawing of one image is the caller's (the Qt dialog renders a chart
// and saves it); the names, the checks and the report are made here.

#include <functional>
#include <string>
#include <vector>

class ClSample;

// The leading decimal digits of a text as a number; 0 when there are none.
int LeadingInt(const std::string &text);

// A file-name prefix or suffix that stays inside the output folder: no path
// separator and no "..".
bool IsSafeNamePart(const std::string &part);

// folder/prefix + file + "_" + dye name + suffix + extension.
std::string TraceImageFileName(const std::string &folder, const std::string &prefix, const std::string &fileName,
                               int dye, const std::string &suffix, const std::string &extension);

struct St_TraceExportJob {
    std::string Folder;
    std::string Prefix;
    std::string Suffix;
    int Format = 0; // 0 JPEG, 1 PNG; anything else exports nothing
    std::vector<ClSample *> Samples; // the checked samples, in list order
    std::vector<int> Dyes;           // the checked dyes, in list order
};

// Draws one image of the sample with only the dye shown and saves it under the
// path; false when it could not be drawn or saved.
using TTraceImageWriter = std::function<bool(ClSample &sample, int dye, const std::string &path)>;

struct St_TraceExportResult {
    bool Success = false;
    int Written = 0;
    std::vector<std::string> Replaced; // files that existed before and were written over
};

// Runs the export with its messages: the "Export Trace" right first (a
// refusal writes nothing, not even the folder), then "Cannot create folder!",
// "No dye selected!", "No sample selected!", the prefix and suffix check, and
// the closing report, which lists the replaced files.
St_TraceExportResult ExportTraceImages(const St_TraceExportJob &job, const TTraceImageWriter &write);
