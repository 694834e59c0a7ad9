#pragma once
// The allele calls of a project's samples as CODIS records, and the runs of
// the two export formats.

#include "modules/forensic/codis/CmfFile.h"
#include "modules/forensic/codis/CmfFileV3.h"
#include "modules/forensic/codis/CodisDateTime.h"

#include <string>
#include <vector>

struct St_AllelePeak;
struct St_CodisSpecimen;

// The texts of the sample's CODIS block, by index into St_CodisSpecimen::Fields.
enum En_CodisField {
    cfSpecimenNumber = 0,
    cfSampleName = 1,
    cfThirdText = 2,
    cfSpecimenCategory = 3,
    cfTissueType = 4,
    cfTissueForm = 5,
    cfPopulationGroup = 6
};

// Longest text of the CODIS block and of the window's fields.
inline constexpr std::size_t MaxCodisTextLength = 254;

// Limits of the CMF 3.0 schema, in characters.
inline constexpr std::size_t MaxCmf3OriLength = 10;
inline constexpr std::size_t MaxCmf3UserIdLength = 20;
inline constexpr std::size_t MaxCmf3SpecimenIdLength = 24;
inline constexpr std::size_t MaxCmf3AlleleLength = 10;
inline constexpr std::size_t MaxCmf3Loci = 32;
inline constexpr std::size_t MaxCmf3Alleles = 8;

using TCodisMarkerPeaks = std::vector<std::vector<St_AllelePeak *>>;

// One enabled sample handed to the export.
struct St_CodisImportCap {
    std::string Name;                          // the sample's name, at most 63 characters
    St_CodisDateTime RunDate;                  // the run's start
    St_CodisSpecimen *Codis = nullptr;         // the sample's block, not owned
    const TCodisMarkerPeaks *MarkerPeaks = nullptr; // per panel marker, called and not deleted
};

// "PentaD"/"Penta_D" -> "Penta D", "PentaE"/"Penta_E" -> "Penta E", "Am" ->
// "Amelogenin", compared without letter case; any other name unchanged.
std::string MapCodisLocusName(const std::string &markerName);

bool IsCodisSelected(const St_CodisImportCap &cap);
const char *CodisText(const St_CodisImportCap &cap, En_CodisField field);

class ClCap2Codis {
public:
    ClCap2Codis(const std::vector<St_CodisImportCap> &input, ClCmfFile *file);
    ~ClCap2Codis();
    ClCap2Codis(const ClCap2Codis &) = delete;
    ClCap2Codis &operator=(const ClCap2Codis &) = delete;
    bool Convert();

private:
    void ConvertRecord(const St_CodisImportCap &cap, St_CmfExportPacket &packet);

    const std::vector<St_CodisImportCap> &m_input;
    ClCmfFile *m_file;
    St_CodisDateTime m_created;
    std::string m_imagingSystem;
    std::string m_readingDate, m_readingTime;
};

class ClCap2CodisV3 {
public:
    ClCap2CodisV3(const std::vector<St_CodisImportCap> &input, ClCmfFileV3 *file);
    // Fills the file; exported[i] is false for a selected record that is left
    // out: more than 32 marker lists or 8 peaks at a marker, an empty
    // specimen number, a category or locus name the schema does not list, a
    // locus twice, no named allele, or a run date the schema refuses as
    // reading date (not after 1900-01-01 00:00:00 and before 2079-06-06).
    // Peaks without an allele name are not exported.
    bool Convert(std::vector<bool> &exported);

private:
    bool BuildSpecimen(const St_CodisImportCap &cap, St_CmfV3Specimen &specimen) const;

    const std::vector<St_CodisImportCap> &m_input;
    ClCmfFileV3 *m_file;
    St_CodisDateTime m_created;
};

// The message naming the first value of the header or of a selected record
// that a CMF 3.0 file cannot hold (an empty header value, one over the
// schema's limits or with a character XML does not allow), or saying that no
// selected specimen can be exported; else empty.
std::string FindCmf3LimitFault(const std::vector<St_CodisImportCap> &input, const St_CmfImport &header);
// The message naming the first value of the header or of a selected record
// that holds a line break or another control character, or empty.
std::string FindCodisControlCharacter(const std::vector<St_CodisImportCap> &input, const St_CmfImport &header);

// 1 when the file was written, else -1. Throws ClAnsiFileStream::XFailedToCreate
// when the file cannot be created. exportedCount receives the number of packets.
int ExportCmf1(const std::vector<St_CodisImportCap> &input, const St_CmfImport &header, const std::string &path,
               int *exportedCount = nullptr);
// 1 when the file was written, else -1; names the records left out in a
// message (caption "Codis Export"). With no specimen left nothing is written.
int ExportCmf3(const std::vector<St_CodisImportCap> &input, const St_CmfImport &header, const std::string &path,
               int *exportedCount = nullptr);
