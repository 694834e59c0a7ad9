/*
 * Turns the project's enabled samples into export records. PrepareCodisImportCaps goes through the
 * samples once, writes a specimen number and a name into each sample's own block, and asks
 * CodisRunDate for the date. The records hold the addresses of the sample's block and peaks, so
 * the samples must stay alive and in place for as long as the records are used.
 */
#include "modules/forensic/codis/CodisHandOver.h"

#include "analysis/text/TextConvert.h"
#include "model/base/RunDateTime.h"
#include "model/sample/Sample.h"

#include <sys/stat.h>

namespace {

bool FileDate(const std::string &path, St_CodisDateTime &value)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return false;
    value = CodisDateTimeFromTime(info.st_mtime);
    return true;
}

} // namespace

St_CodisDateTime CodisRunDate(const ClSample &sample, const std::string &projectFile)
{
    const St_RunDate &date = sample.SampleInfo.StartDate;
    const St_RunTime &time = sample.SampleInfo.StartTime;
    try {
        // Called for its check alone: the result is dropped, and a start that does not encode
        // throws EConvertError, which leads on to the file times.
        EncodeRunDateTime(date, time);
        return {date.Year, date.Month, date.Day, time.Hour, time.Minute, time.Second, 0};
    } catch (const EConvertError &) {
    }
    St_CodisDateTime value;
    // The project file is looked at only when the run file gives no time.
    if (FileDate(sample.Path, value) || FileDate(projectFile, value))
        return value;
    return CodisNow();
}

std::vector<St_CodisImportCap> PrepareCodisImportCaps(const std::vector<ClSample *> &enabledSamples,
                                                      const std::string &projectFile)
{
    std::vector<St_CodisImportCap> caps;
    caps.reserve(enabledSamples.size());
    for (std::size_t n = 0; n < enabledSamples.size(); ++n) {
        ClSample &sample = *enabledSamples[n];
        St_CodisImportCap cap;
        const std::string name = sample.GetSampleName();
        cap.Name = name.substr(0, Utf8CutLength(name, 63));
        cap.RunDate = CodisRunDate(sample, projectFile);
        cap.Codis = &sample.Codis;
        cap.MarkerPeaks = &sample.AlleleData.ActiveMarkerPeaks;
        CopyStringN(sample.Codis.Fields[cfSpecimenNumber], std::to_string(n + 1).c_str(), St_CodisSpecimen::FieldSize);
        CopyStringN(sample.Codis.Fields[cfSampleName], sample.SampleInfo.Name.c_str(), MaxCodisTextLength + 1);
        caps.push_back(std::move(cap));
    }
    return caps;
}
