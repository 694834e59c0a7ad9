#pragma once
// The CMF 3.0 export file: the record tree and its XML writer, one element
// per line at fixed indentation.

#include <string>
#include <string_view>
#include <vector>

struct St_CmfV3Locus {
    std::string LocusName;
    std::string ReadingBy;
    std::string ReadingDateTime;
    std::vector<std::string> Alleles;
};

struct St_CmfV3Specimen {
    std::string SpecimenId;
    std::string SpecimenCategory;
    std::vector<St_CmfV3Locus> Loci;
};

struct ClCmfFileV3 {
    std::string MessageType; // "Import"
    std::string DestinationORI;
    std::string SourceLab;
    std::string SubmitByUserId;
    std::string SubmitDateTime;
    std::vector<St_CmfV3Specimen> Specimens;
};

// The value as UTF-8 element content: a value that is strict UTF-8 stays as
// it is, any other is read as Latin-1; & < > " ' become entities.
std::string XmlElementText(std::string_view value);
// XmlElementText of the value appended to out.
void AppendXmlText(std::string &out, std::string_view value);
// Number of characters of the value as XmlElementText reads it.
std::size_t XmlCharacterCount(std::string_view value);
// Whether the value holds a control character (below 0x20, or 0x7F).
bool HasControlCharacter(std::string_view value);
// Whether the value, read as XmlElementText reads it, holds U+FFFE or U+FFFF,
// which XML does not allow.
bool HasNonXmlCharacter(std::string_view value);

// Writes the document, replacing an existing file as a whole; true when all
// of it was written. False, without throwing and with the previous file as it
// was, when the file cannot be written (a target that is no regular file
// included) or a value holds a control character or one XML does not allow.
bool WriteCmf3Xml(const ClCmfFileV3 &file, const std::string &path);
