#include "modules/forensic/codis/Cap2Codis.h"

#include "model/base/PeakRecords.h"
#include "modules/forensic/codis/AnsiFileStream.h"
#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"

#include <cctype>

namespace {

bool EqualNoCase(const std::string &a, const char *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// The first peak's marker name after the mapping, and the allele names in order.
std::string LocusName(const std::vector<St_AllelePeak *> &peaks) { return MapCodisLocusName(peaks.front()->MarkerName); }

std::vector<std::string> AlleleNames(const std::vector<St_AllelePeak *> &peaks)
{
    std::vector<std::string> names;
    names.reserve(peaks.size());
    for (const St_AllelePeak *peak : peaks)
        names.emplace_back(peak->AlleleName);
    return names;
}

struct St_NamedValue {
    const char *field;
    std::string_view value;
    std::size_t limit;
};

const char *const FieldNames[St_CodisSpecimen::FieldCount] = {
    "Specimen Number", "Sample Name", "Specimen Text", "Specimen Category", "Tissue Type", "Tissue Form",
    "Population Group"};

} // namespace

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

bool IsCodisSelected(const St_CodisImportCap &cap) { return cap.Codis && cap.Codis->Flag != 0; }

const char *CodisText(const St_CodisImportCap &cap, En_CodisField field) { return cap.Codis->Fields[field]; }

ClCap2Codis::ClCap2Codis(const std::vector<St_CodisImportCap> &input, ClCmfFile *file)
    : m_input(input), m_file(file), m_created(CodisNow()), m_imagingSystem(file->ImportMessage.ImagingSystem)
{
    m_file->HeaderNumber = 1;
}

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
    for (std::size_t i = 0; i < m_input.size(); ++i)
        if (IsCodisSelected(m_input[i]))
            ConvertRecord(m_input[i], import.Packets[i]);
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
    m_readingDate = FormatCodisDateTime(cap.RunDate, "dd-mm-yyyy");
    m_readingTime = FormatCodisDateTime(cap.RunDate, "h:m:s");
    pcr.MarkerCount = 0;
    pcr.Markers.clear();
    if (!cap.MarkerPeaks)
        return;
    for (const std::vector<St_AllelePeak *> &peaks : *cap.MarkerPeaks) {
        if (peaks.empty())
            continue;
        St_CmfMarkerReading reading;
        reading.ReadingBy = m_imagingSystem;
        reading.ReadingDate = m_readingDate;
        reading.ReadingTime = m_readingTime;
        reading.Alleles = AlleleNames(peaks);
        reading.AlleleCount = static_cast<int>(reading.Alleles.size());
        pcr.Markers.push_back({LocusName(peaks), 1, {reading}});
        ++pcr.MarkerCount;
    }
}

ClCap2CodisV3::ClCap2CodisV3(const std::vector<St_CodisImportCap> &input, ClCmfFileV3 *file)
    : m_input(input), m_file(file), m_created(CodisNow())
{
}

bool ClCap2CodisV3::Convert(std::vector<bool> &exported)
{
    m_file->MessageType = "Import";
    m_file->SubmitDateTime = FormatCodisDateTime(m_created, "yyyy-mm-dd'T'hh:mm:ss.zzz");
    m_file->Specimens.assign(m_input.size(), St_CmfV3Specimen());
    exported.assign(m_input.size(), false);
    for (std::size_t i = 0; i < m_input.size(); ++i)
        if (IsCodisSelected(m_input[i]))
            exported[i] = BuildSpecimen(m_input[i], m_file->Specimens[i]);
    for (std::size_t i = m_input.size(); i-- > 0;) {
        if (!exported[i])
            m_file->Specimens.erase(m_file->Specimens.begin() + static_cast<std::ptrdiff_t>(i));
        if (!IsCodisSelected(m_input[i]))
            exported[i] = true;
    }
    return true;
}

bool ClCap2CodisV3::BuildSpecimen(const St_CodisImportCap &cap, St_CmfV3Specimen &specimen) const
{
    specimen.SpecimenId = CodisText(cap, cfSpecimenNumber);
    specimen.SpecimenCategory = CodisText(cap, cfSpecimenCategory);
    const std::string readingDateTime =
        FormatCodisDateTime(cap.RunDate, "yyyy-mm-dd") + "T" + FormatCodisDateTime(cap.RunDate, "hh:mm:ss");
    if (!cap.MarkerPeaks || cap.MarkerPeaks->empty() || cap.MarkerPeaks->size() > MaxCmf3Loci)
        return false;
    for (const std::vector<St_AllelePeak *> &peaks : *cap.MarkerPeaks)
        if (peaks.size() > MaxCmf3Alleles)
            return false;
    for (const std::vector<St_AllelePeak *> &peaks : *cap.MarkerPeaks)
        if (!peaks.empty())
            specimen.Loci.push_back({LocusName(peaks), m_file->SubmitByUserId, readingDateTime, AlleleNames(peaks)});
    return true;
}

std::string FindCmf3LimitFault(const std::vector<St_CodisImportCap> &input, const St_CmfImport &header)
{
    const auto tooLong = [](const std::string &field, std::string_view value, std::size_t limit) {
        return XmlCharacterCount(value) > limit ? field + " is longer than " + std::to_string(limit) +
                                                      " characters, the limit of CMF 3.0 files."
                                                : std::string();
    };
    for (const St_NamedValue &v : {St_NamedValue{"Source ORI", header.SourceORI, MaxCmf3OriLength},
                                   St_NamedValue{"Destination ORI", header.DestinationORI, MaxCmf3OriLength},
                                   St_NamedValue{"Imaging System Utilized", header.ImagingSystem, MaxCmf3UserIdLength}})
        if (std::string fault = tooLong(v.field, v.value, v.limit); !fault.empty())
            return fault;
    for (const St_CodisImportCap &cap : input) {
        if (!IsCodisSelected(cap))
            continue;
        if (std::string fault = tooLong("Specimen Number of " + cap.Name, CodisText(cap, cfSpecimenNumber),
                                        MaxCmf3SpecimenIdLength);
            !fault.empty())
            return fault;
        if (!cap.MarkerPeaks)
            continue;
        for (const std::vector<St_AllelePeak *> &peaks : *cap.MarkerPeaks)
            for (const St_AllelePeak *peak : peaks)
                if (std::string fault = tooLong(std::string("Allele ") + peak->AlleleName + " at " + peak->MarkerName +
                                                    " of " + cap.Name,
                                                peak->AlleleName, MaxCmf3AlleleLength);
                    !fault.empty())
                    return fault;
    }
    return {};
}

std::string FindCodisControlCharacter(const std::vector<St_CodisImportCap> &input, const St_CmfImport &header)
{
    const auto fault = [](const std::string &field) {
        return field + " holds a line break or another control character and can't be exported.";
    };
    for (const St_NamedValue &v : {St_NamedValue{"Source ORI", header.SourceORI, 0},
                                   St_NamedValue{"Destination ORI", header.DestinationORI, 0},
                                   St_NamedValue{"Imaging System Org./Company", header.ImagingSystemOrg, 0},
                                   St_NamedValue{"Imaging System Utilized", header.ImagingSystem, 0}})
        if (HasControlCharacter(v.value))
            return fault(v.field);
    for (const St_CodisImportCap &cap : input) {
        if (!IsCodisSelected(cap))
            continue;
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
    file.ImportMessage = header;
    bool written = false;
    {
        ClCap2Codis converter(input, &file);
        converter.Convert();
        try {
            written = WriteCmf1(file, path);
        } catch (const ClAnsiFileStream::XWriteFailed &) {
            written = false;
        }
    }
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
    if (!WriteCmf3Xml(file, path))
        return -1;
    if (exportedCount)
        *exportedCount = static_cast<int>(file.Specimens.size());
    std::string names;
    for (std::size_t i = 0; i < input.size(); ++i)
        if (!exported[i])
            names += input[i].Name + " ";
    if (!names.empty())
        ShowMessage(names + " can't be exported. Please check below reasons:\n1.Specimens are limited to 32 loci per "
                            "specimen.\n2.Loci are limited to 8 alleles per locus...",
                    "Codis Export", En_MsgIcon::Warning);
    return 1;
}
