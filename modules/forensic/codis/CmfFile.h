#pragma once
// The CMF 1.0 export file: the record tree and its writer, one value per line.

#include <string>
#include <vector>

struct St_CmfMarkerReading {
    std::string ReadingBy;
    std::string ReadingDate;
    std::string ReadingTime;
    int AlleleCount = 0;
    std::vector<std::string> Alleles;
};

struct St_CmfMarker {
    std::string MarkerName;
    int ReadingCount = 0;
    std::vector<St_CmfMarkerReading> Readings;
};

struct St_PCR {
    std::string SpecimenNumber;
    std::string SpecimenText;
    std::string SpecimenCategory;
    std::string TissueType;
    std::string TissueForm;
    std::string PopulationGroup;
    int MarkerCount = 0;
    std::vector<St_CmfMarker> Markers;
};

struct St_CmfDnaAnalysisResultPacket {
    std::string AnalysisType; // "PCR"
    St_PCR PCR;
};

struct St_CmfExportPacket {
    std::string PacketType; // "DNA Analysis Result"
    St_CmfDnaAnalysisResultPacket Result;
};

// The header values and packets; the export window returns its header values in it.
struct St_CmfImport {
    std::string SourceORI;
    std::string DestinationORI;
    std::string SubmissionDateTime;
    std::string ImagingSystemOrg;
    std::string ImagingSystem;
    int PacketCount = 0;
    std::vector<St_CmfExportPacket> Packets;
};

struct ClCmfFile {
    int HeaderNumber = 0;
    std::string MessageType; // "Import"
    St_CmfImport ImportMessage;
};

// Writes the file, replacing an existing one as a whole. Counts decide how
// many entries are written; a count beyond its list throws std::out_of_range
// at the first missing entry, with the file untouched. False for another
// message, packet or analysis type, with the header lines written. Throws
// ClAnsiFileStream::XFailedToCreate when the path cannot name a new file and
// ClAnsiFileStream::XWriteFailed when the file cannot be written (a target
// that is no regular file included).
bool WriteCmf1(const ClCmfFile &file, const std::string &path);
