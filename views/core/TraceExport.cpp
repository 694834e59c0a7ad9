/*
 * Exports one image per sample and dye through a writer supplied by the caller, and builds the
 * file names and the messages around it. ExportTraceImages makes its checks in a fixed order and
 * returns at the first that fails, with Success still false. After that it visits each pair of
 * sample and dye, collects failures and replaced files, and ends with one report.
 */
#include "views/core/TraceExport.h"

#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"
#include "security/core/AccessRights.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
const char *const ExportCaption = "Electropherogram Export";
const char *const PlainCaption = "Brindlecorex Plexotrace";
} // namespace

int LeadingInt(const std::string &text)
{
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // The cap keeps the result within int and stops long digit runs before they overflow:
        // "12ab" gives 12, "99999999999" gives 1000000000.
        if (value > 1000000000)
            return 1000000000;
    }
    return int(value);
}

bool IsSafeNamePart(const std::string &part)
{
    return part.find('/') == std::string::npos && part.find('\\') == std::string::npos &&
           part.find("..") == std::string::npos;
}

std::string TraceImageFileName(const std::string &folder, const std::string &prefix, const std::string &fileName,
                               int dye, const std::string &suffix, const std::string &extension)
{
    return (fs::path(folder) / (prefix + fileName + "_" + DyeName(dye) + suffix + extension)).string();
}

St_TraceExportResult ExportTraceImages(const St_TraceExportJob &job, const TTraceImageWriter &write)
{
    St_TraceExportResult result;
    if (!CheckAccessRight(OpExportTrace, true))
        return result;
    std::error_code error;
    // Only the last folder level is created, so its parent must exist. The error-code overloads
    // report failure by their result instead of throwing.
    if (!fs::is_directory(job.Folder, error) && !fs::create_directory(job.Folder, error)) {
        ShowMessage("Cannot create folder!", ExportCaption, En_MsgIcon::Information);
        return result;
    }
    if (job.Dyes.empty()) {
        ShowMessage("No dye selected!", PlainCaption);
        return result;
    }
    if (job.Samples.empty()) {
        ShowMessage("No sample selected!", PlainCaption);
        return result;
    }
    if (!IsSafeNamePart(job.Prefix) || !IsSafeNamePart(job.Suffix)) {
        ShowMessage("The prefix and the suffix may not hold a path separator or \"..\".", ExportCaption,
                    En_MsgIcon::Warning);
        return result;
    }
    if (job.Format != 0 && job.Format != 1)
        return result;
    const std::string extension = job.Format == 0 ? ".jpg" : ".png";
    // Success starts true and a single failed image clears it, but the loop still tries the
    // remaining ones.
    result.Success = true;
    for (ClSample *sample : job.Samples) {
        const std::string fileName = sample->GetDisplayName(false);
        for (int dye : job.Dyes) {
            const std::string path = TraceImageFileName(job.Folder, job.Prefix, fileName, dye, job.Suffix, extension);
            // This has to be asked before the write, because afterwards a new file would look like
            // a replaced one.
            const bool existed = fs::exists(path, error);
            bool ok = false;
            // A standard exception from the writer counts as one failed image and does not end the
            // batch.
            try {
                ok = write(*sample, dye, path);
            } catch (const std::exception &) {
                ok = false;
            }
            if (ok) {
                ++result.Written;
                if (existed)
                    result.Replaced.push_back(path);
            } else {
                result.Success = false;
            }
        }
    }
    std::string report = result.Success ? std::string(job.Format == 0 ? "JPEG Image" : "PNG Image") +
                                              " files have been successfully exported"
                                        : std::string("Export failed!");
    // Replaced files are listed after a failed export too, since some images may have been written
    // over by then.
    if (!result.Replaced.empty()) {
        report += "\n\n" + std::to_string(result.Replaced.size()) + " existing file(s) replaced:";
        for (const std::string &path : result.Replaced)
            report += "\n" + path;
    }
    ShowMessage(report, ExportCaption, En_MsgIcon::Information);
    return result;
}
