/*
 * Turns the selected sample records into CODIS import files of two formats, CMF 1 and CMF 3.0.
 * Each converter makes one slot per input record, fills those of selected records and then erases
 * the unwanted slots from the back. The two Find functions return a message for the first problem
 * they meet, or an empty string; the CMF 3.0 one ends with a trial conversion. The Export
 * functions convert, write and return 1 for a written file or -1.
 */
#include "modules/forensic/codis/Cap2Codis.h"

#include "model/base/PeakRecords.h"
#include "modules/forensic/codis/AnsiFileStream.h"
#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iterator>
#include <tuple>

namespace {

// The casts to unsigned char are needed because std::tolower is undefined for negative char values
// other than EOF.
bool EqualNoCase(const std::string &a, const char *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both texts must end together, so "Am" doesn't match "Amelogenin".
    return i == a.size() && !b[i];
}

// The first peak's marker name after the mapping, and the allele names in order.
std::string LocusName(const std::vector<St_AllelePeak *> &peaks) { return MapCodisLocusName(peaks.front()->MarkerName); }

// The named alleles of the list in order; a peak without a name is no allele.
std::vector<std::string> AlleleNames(const std::vector<St_AllelePeak *> &peaks)
{
    std::vector<std::string> names;
    names.reserve(peaks.size());
    for (const St_AllelePeak *peak : peaks)
        if (peak->AlleleName[0])
            names.emplace_back(peak->AlleleName);
    return names;
}

// The specimen categories and locus names the CMF 3.0 schema lists.
constexpr std::string_view Cmf3Categories[] = {
    "Convicted Offender", "Forensic, Unknown",  "Population",         "Suspect, Known",     "Unidentified Person",
    "Victim, Known",      "Elimination, Known", "Biological Mother",  "Biological Father",  "Biological Sibling",
    "Alleged Mother",     "Alleged Father",     "Biological Child",   "Proficiency",        "Other",
    "Missing Person",     "Forensic Mixture",   "Maternal Relative",  "Paternal Relative",  "Deduced Victim Known",
    "Arrestee",           "Deceased",           "Deduced Suspect",    "Staff",              "Juvenile",
    "CO Duplicate",       "Volunteer",          "Spouse",             "Legal"};
constexpr std::string_view Cmf3Loci[] = {"AMEL",    "Amelogenin", "CSF1PO",  "D13S317", "D16S539", "D18S51",
                                         "D19S433", "D21S11",     "D2S1338", "D3S1358", "D5S818",  "D7S820",
                                         "D8S1179", "FGA",        "Penta D", "Penta E", "TH01",    "THO1",
                                         "TP0X",    "TPOX",       "vWA"};

// The comparison is exact, case included: "vWA" is found among the loci, "VWA" is not.
template <std::size_t N>
bool IsListed(const std::string_view (&list)[N], std::string_view value)
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Names followed by the reasons a CMF 3.0 specimen is left out.
std::string Cmf3Refusal(const std::string &names)
{
    return names + " can't be exported. Please check below reasons:\n1.Specimens are limited to 32 loci per "
                   "specimen.\n2.Loci are limited to 8 alleles per locus...\n3.Specimens need a specimen number, "
                   "a CODIS specimen category and a named allele at a CODIS locus.\n4.Run dates must lie after "
                   "1900-01-01 00:00:00 and before 2079-06-06.";
}

// True when the schema takes the run date as a reading date: a calendar time
// (no second 60, no 31st of a 30-day month) after 1900-01-01T00:00:00 and
// before 2079-06-06T00:00:00, both bounds excluded, compared to the second as
// the file holds it.
bool IsCmf3ReadingDate(const St_CodisDateTime &date)
{
    // Tuples compare from the year down to the second, so 2079-06-05 23:59:59 passes and
    // 2079-06-06 00:00:00 doesn't.
    const auto written = std::tie(date.Year, date.Month, date.Day, date.Hour, date.Minute, date.Second);
    if (written <= std::make_tuple(1900, 1, 1, 0, 0, 0) || written >= std::make_tuple(2079, 6, 6, 0, 0, 0))
        return false;
    // The comparison above doesn't check the inner fields: month 13 of 2020 still lies between the
    // bounds. This test also keeps negative months and days out of the unsigned conversions below.
    if (date.Month < 1 || date.Month > 12 || date.Day < 1 || date.Hour < 0 || date.Hour > 23 || date.Minute < 0 ||
        date.Minute > 59 || date.Second < 0 || date.Second > 59)
        return false;
    using namespace std::chrono;
    // Catches days the month doesn't have, such as April 31 or February 29 outside a leap year.
    return year_month_day{year(date.Year), month(unsigned(date.Month)), day(unsigned(date.Day))}.ok();
}

// The message when no specimen is left for a CMF 3.0 file.
std::string NoCmf3Specimen(const std::string &names)
{
    // The names are empty when no record was selected at all; the list of reasons is then left
    // off.
    return "No selected specimen can be exported to a CMF 3.0 file." + (names.empty() ? "" : "\n" + Cmf3Refusal(names));
}

// The names of the records Convert left out, each followed by a blank.
std::string LeftOutNames(const std::vector<St_CodisImportCap> &input, const std::vector<bool> &exported)
{
    // Needs one flag per input record. Records that were not selected must be flagged true, as
    // ClCap2CodisV3::Convert does, or they would be named as refused.
    std::string names;
    for (std::size_t i = 0; i < input.size(); ++i)
        if (!exported[i])
            names += input[i].Name + " ";
    return names;
}

// A header value with its display name and length limit. The value is only a view, so the header
// must outlive it.
struct St_NamedValue {
    const char *field;
    std::string_view value;
    std::size_t limit;
};

// Indexed by the same numbers as St_CodisSpecimen::Fields, so the order here must follow the field
// order there.
const char *const FieldNames[St_CodisSpecimen::FieldCount] = {
    "Specimen Number", "Sample Name", "Specimen Text", "Specimen Category", "Tissue Type", "Tissue Form",
    "Population Group"};

} // namespace

// Only whole names are matched, ignoring case: "pentad" and "PENTA_D" both become "Penta D", while
// "D3S1358" is returned unchanged.
std::string MapCodisLocusName(const std::string &markerName)
{
    if (EqualNoCase(markerName, "PentaD") || EqualNoCase(markerName, "Penta_D"))
        return "Penta D";
    if (EqualNoCase(markerName, "PentaE") || EqualNoCase(markerName, "Penta_E"))
        return "Penta E";
    if (EqualNoCase(markerName, "Am"))
        return "Amelogenin";
    return markerName;
}

// A record without CODIS data counts as not selected, so this test must come before CodisText,
// which dereferences that data.
bool IsCodisSelected(const St_CodisImportCap &cap) { return cap.Codis && cap.Codis->Flag != 0; }

const char *CodisText(const St_CodisImportCap &cap, En_CodisField field) { return cap.Codis->Fields[field]; }

// The imaging system name is taken here, before Convert overwrites it, so the header must already
// be in the file.
ClCap2Codis::ClCap2Codis(const std::vector<St_CodisImportCap> &input, ClCmfFile *file)
    : m_input(input), m_file(file), m_created(CodisNow()), m_imagingSystem(file->ImportMessage.ImagingSystem)
{
    m_file->HeaderNumber = 1;
}

// Puts the name taken by the constructor back into the file, which must therefore outlive the
// converter.
ClCap2Codis::~ClCap2Codis() { m_file->ImportMessage.ImagingSystem = m_imagingSystem; }

bool ClCap2Codis::Convert()
{
    m_file->MessageType = "Import";
    St_CmfImport &import = m_file->ImportMessage;
    import.SubmissionDateTime = FormatCodisDateTime(m_created, "dd-mmm-yyyy h:m:s");
    import.ImagingSystemOrg = "My BioCompany";
    import.ImagingSystem = "My DNA Machine";
    import.PacketCount = static_cast<int>(m_input.size());
    import.Packets.assign(m_input.size(), St_CmfExportPacket());
    // Packets and input records share their index until the loop below starts erasing.
    for (std::size_t i = 0; i < m_input.size(); ++i)
        if (IsCodisSelected(m_input[i]))
            ConvertRecord(m_input[i], import.Packets[i]);
    // Going backwards keeps the lower indices valid after each erase. With three records of which
    // the second is not selected, packet 1 is erased and PacketCount drops from 3 to 2.
    for (std::size_t i = m_input.size(); i-- > 0;)
        if (!IsCodisSelected(m_input[i])) {
            import.Packets.erase(import.Packets.begin() + static_cast<std::ptrdiff_t>(i));
            --import.PacketCount;
        }
    return true;
}

void ClCap2Codis::ConvertRecord(const St_CodisImportCap &cap, St_CmfExportPacket &packet)
{
    packet.PacketType = "DNA Analysis Result";
    packet.Result.AnalysisType = "PCR";
    St_PCR &pcr = packet.Result.PCR;
    pcr.SpecimenNumber = CodisText(cap, cfSpecimenNumber);
    pcr.SpecimenText = CodisText(cap, cfThirdText);
    pcr.SpecimenCategory = CodisText(cap, cfSpecimenCategory);
    pcr.TissueType = CodisText(cap, cfTissueType);
    pcr.TissueForm = CodisText(cap, cfTissueForm);
    pcr.PopulationGroup = CodisText(cap, cfPopulationGroup);
    // The run date is formatted once and serves as the date and time of each marker reading of
    // this record.
    m_readingDate = FormatCodisDateTime(cap.RunDate, "dd-mm-yyyy");
    m_readingTime = FormatCodisDateTime(cap.RunDate, "h:m:s");
    pcr.MarkerCount = 0;
    pcr.Markers.clear();
    // The packet stays in the file with its specimen fields and no markers.
    if (!cap.MarkerPeaks)
        return;
    for (const std::vector<St_AllelePeak *> &peaks : *cap.MarkerPeaks) {
        St_CmfMarkerReading reading;
        reading.Alleles = AlleleNames(peaks);
        // Skipping here also protects LocusName, which takes the first peak and so needs a list
        // that is not empty.
        if (reading.Alleles.empty())
            continue;
        // This is the name from the header as passed in, not the text Convert puts in its place.
        reading.ReadingBy = m_imagingSystem;
        reading.ReadingDate = m_readingDate;
        reading.ReadingTime = m_readingTime;
        reading.AlleleCount = static_cast<int>(reading.Alleles.size());
        pcr.Markers.push_back({LocusName(peaks), 1, {reading}});
        ++pcr.MarkerCount;
    }
}

ClCap2CodisV3::ClCap2CodisV3(const std::vector<St_CodisImportCap> &input, ClCmfFileV3 *file)
    : m_input(input), m_file(file), m_created(CodisNow())
{
}

// On return, exported is false only for selected records that were refused, and the file holds
// only the accepted specimens. Given an accepted, an unselected and a refused record, one specimen
// remains and the flags are true, true, false.
bool ClCap2CodisV3::Convert(std::vector<bool> &exported)
{
    m_file->MessageType = "Import";
    m_file->SubmitDateTime = FormatCodisDateTime(m_created, "yyyy-mm-dd'T'hh:mm:ss.zzz");
    m_file->Specimens.assign(m_input.size(), St_CmfV3Specimen());
    exported.assign(m_input.size(), false);
    for (std::size_t i = 0; i < m_input.size(); ++i)
        if (IsCodisSelected(m_input[i]))
            exported[i] = BuildSpecimen(m_input[i], m_file->Specimens[i]);
    // Backwards, so that an erase doesn't shift the specimens still to be visited.
    for (std::size_t i = m_input.size(); i-- > 0;) {
        if (!exported[i])
            m_file->Specimens.erase(m_file->Specimens.begin() + static_cast<std::ptrdiff_t>(i));
        // Must follow the erase above, which still needs false here to remove the empty specimen
        // of an unselected record.
        if (!IsCodisSelected(m_input[i]))
            exported[i] = true;
    }
    return true;
}

// Returns false when the record breaks a rule of the format. The specimen may then be partly
// filled, and Convert erases it.
bool ClCap2CodisV3::BuildSpecimen(const St_CodisImportCap &cap, St_CmfV3Specimen &specimen) const
{
    specimen.SpecimenId = CodisText(cap, cfSpecimenNumber);
    specimen.SpecimenCategory = CodisText(cap, cfSpecimenCategory);
    const std::string readingDateTime =
        FormatCodisDateTime(cap.RunDate, "yyyy-mm-dd") + "T" + FormatCodisDateTime(cap.RunDate, "hh:mm:ss");
    // This counts all marker lists, including those without a named allele that are skipped
    // further down.
    if (!cap.MarkerPeaks || cap.MarkerPeaks->empty() || cap.MarkerPeaks->size() > MaxCmf3Loci)
        return false;
    // Peaks without a name count towards the limit as well.
    for (const std::vector<St_AllelePeak *> &peaks : *cap.MarkerPeaks)
        if (peaks.size() > MaxCmf3Alleles)
            return false;
    if (specimen.SpecimenId.empty() || !IsListed(Cmf3Categories, specimen.SpecimenCategory) ||
        !IsCmf3ReadingDate(cap.RunDate))
        return false;
    for (const std::vector<St_AllelePeak *> &peaks : *cap.MarkerPeaks) {
        std::vector<std::string> alleles = AlleleNames(peaks);
        if (alleles.empty())
            continue;
        std::string locus = LocusName(peaks);
        // The check uses the mapped name, so lists for "PentaD" and "Penta_D" both become "Penta
        // D" and the second one refuses the whole specimen.
        if (!IsListed(Cmf3Loci, locus) ||
            std::any_of(specimen.Loci.begin(), specimen.Loci.end(),
                        [&locus](const St_CmfV3Locus &l) { return l.LocusName == locus; }))
            return false;
        // The locus and allele names are moved out here, so neither may be used afterwards in this
        // pass.
        specimen.Loci.push_back({std::move(locus), m_file->SubmitByUserId, readingDateTime, std::move(alleles)});
    }
    // A record whose peaks are all unnamed ends up without loci and is refused.
    return !specimen.Loci.empty();
}

// Checks run from the header over the selected records to a trial conversion, and the first
// problem found ends the search.
std::string FindCmf3LimitFault(const std::vector<St_CodisImportCap> &input, const St_CmfImport &header)
{
    // Characters are checked before the length, and a value exactly as long as the limit passes.
    const auto fault = [](const std::string &field, std::string_view value, std::size_t limit) -> std::string {
        if (HasNonXmlCharacter(value))
            return field + " holds a character that XML files do not allow.";
        if (XmlCharacterCount(value) > limit)
            return field + " is longer than " + std::to_string(limit) + " characters, the limit of CMF 3.0 files.";
        return {};
    };
    for (const St_NamedValue &v : {St_NamedValue{"Source ORI", header.SourceORI, MaxCmf3OriLength},
                                   St_NamedValue{"Destination ORI", header.DestinationORI, MaxCmf3OriLength},
                                   St_NamedValue{"Imaging System Utilized", header.ImagingSystem, MaxCmf3UserIdLength}}) {
        // Only the header values are reported as empty here; an empty specimen number makes the
        // trial conversion refuse that record instead.
        if (v.value.empty())
            return std::string(v.field) + " is empty, which CMF 3.0 files do not allow.";
        if (std::string found = fault(v.field, v.value, v.limit); !found.empty())
            return found;
    }
    for (const St_CodisImportCap &cap : input) {
        if (!IsCodisSelected(cap))
            continue;
        if (std::string found =
                fault("Specimen Number of " + cap.Name, CodisText(cap, cfSpecimenNumber), MaxCmf3SpecimenIdLength);
            !found.empty())
            return found;
        if (std::string found =
                fault("Specimen Category of " + cap.Name, CodisText(cap, cfSpecimenCategory), MaxCodisTextLength);
            !found.empty())
            return found;
        if (!cap.MarkerPeaks)
            continue;
        for (const std::vector<St_AllelePeak *> &peaks : *cap.MarkerPeaks)
            for (const St_AllelePeak *peak : peaks) {
                const std::string field =
                    std::string("Allele ") + peak->AlleleName + " at " + peak->MarkerName + " of " + cap.Name;
                if (std::string found = fault(field, peak->AlleleName, MaxCmf3AlleleLength); !found.empty())
                    return found;
                // Marker names get no length check, since the conversion accepts only names from
                // its locus list.
                if (HasNonXmlCharacter(peak->MarkerName))
                    return "Marker " + std::string(peak->MarkerName) + " of " + cap.Name +
                           " holds a character that XML files do not allow.";
            }
    }
    // The trial file is never written; it only shows whether a specimen is left. If some are
    // refused and others remain, the result is still an empty string.
    ClCmfFileV3 file;
    file.SubmitByUserId = header.ImagingSystem;
    std::vector<bool> exported;
    ClCap2CodisV3(input, &file).Convert(exported);
    if (file.Specimens.empty())
        return NoCmf3Specimen(LeftOutNames(input, exported));
    return {};
}

std::string FindCodisControlCharacter(const std::vector<St_CodisImportCap> &input, const St_CmfImport &header)
{
    const auto fault = [](const std::string &field) {
        return field + " holds a line break or another control character and can't be exported.";
    };
    // The limits are 0 because this function doesn't use them.
    for (const St_NamedValue &v : {St_NamedValue{"Source ORI", header.SourceORI, 0},
                                   St_NamedValue{"Destination ORI", header.DestinationORI, 0},
                                   St_NamedValue{"Imaging System Org./Company", header.ImagingSystemOrg, 0},
                                   St_NamedValue{"Imaging System Utilized", header.ImagingSystem, 0}})
        if (HasControlCharacter(v.value))
            return fault(v.field);
    for (const St_CodisImportCap &cap : input) {
        if (!IsCodisSelected(cap))
            continue;
        // The sample name is left out because neither converter writes it to its file.
        for (int f = 0; f < St_CodisSpecimen::FieldCount; ++f)
            if (f != cfSampleName && HasControlCharacter(cap.Codis->Fields[f]))
                return fault(std::string(FieldNames[f]) + " of " + cap.Name);
        if (!cap.MarkerPeaks)
            continue;
        for (const std::vector<St_AllelePeak *> &peaks : *cap.MarkerPeaks)
            for (const St_AllelePeak *peak : peaks)
                if (HasControlCharacter(peak->MarkerName) || HasControlCharacter(peak->AlleleName))
                    return fault("An allele at a marker of " + cap.Name);
    }
    return {};
}

int ExportCmf1(const std::vector<St_CodisImportCap> &input, const St_CmfImport &header, const std::string &path,
               int *exportedCount)
{
    ClCmfFile file;
    // Must come before the converter is constructed, which takes the imaging system name from this
    // header.
    file.ImportMessage = header;
    bool written = false;
    {
        // The inner block ends the converter right after the write, and its destructor then
        // restores the imaging system name in the file record.
        ClCap2Codis converter(input, &file);
        converter.Convert();
        try {
            written = WriteCmf1(file, path);
        } catch (const ClAnsiFileStream::XWriteFailed &) {
            written = false;
        }
    }
    // The count is the number of converted packets and is set even when the write failed.
    if (exportedCount)
        *exportedCount = file.ImportMessage.PacketCount;
    return written ? 1 : -1;
}

int ExportCmf3(const std::vector<St_CodisImportCap> &input, const St_CmfImport &header, const std::string &path,
               int *exportedCount)
{
    ClCmfFileV3 file;
    file.DestinationORI = header.DestinationORI;
    file.SourceLab = header.SourceORI;
    file.SubmitByUserId = header.ImagingSystem;
    ClCap2CodisV3 converter(input, &file);
    std::vector<bool> exported;
    converter.Convert(exported);
    // Holds the refused records only, since Convert flags the unselected ones as exported.
    const std::string names = LeftOutNames(input, exported);
    // The schema needs at least one specimen: no file then.
    if (file.Specimens.empty()) {
        ShowMessage(NoCmf3Specimen(names), "Codis Export", En_MsgIcon::Warning);
        return -1;
    }
    if (!WriteCmf3Xml(file, path))
        return -1;
    // Reached only after a successful write; on both failure paths the caller's count stays as it
    // was.
    if (exportedCount)
        *exportedCount = static_cast<int>(file.Specimens.size());
    // The file has been written without these records, so the result is still 1 and the user gets
    // a warning naming them.
    if (!names.empty())
        ShowMessage(Cmf3Refusal(names), "Codis Export", En_MsgIcon::Warning);
    return 1;
}
