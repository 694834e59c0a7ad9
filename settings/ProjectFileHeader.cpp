/*
 * Fills caller-owned records in place, each zeroed first so that reserved bytes and fields not set
 * afterwards hold zero.
 */
#include "settings/ProjectFileHeader.h"

#include "settings/ProgramVersion.h"

#include <cstring>

void GetVersionText(char (&buffer)[5])
{
    // Four characters plus the terminator; a longer text such as "1.100" stops the build here
    // instead of being cut short.
    static_assert(sizeof ProgramVersion == 5);
    std::memcpy(buffer, ProgramVersion, 4);
    buffer[4] = '\0';
}

St_ProjectFileHeader &InitProjectFileHeader(St_ProjectFileHeader &header)
{
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.Magic, ProjectFileMagic, sizeof header.Magic);
    header.FormatNumber = ProjectFileFormat;
    std::memcpy(header.Version, ProgramVersion, sizeof header.Version);
    header.Reserved20 = 0;
    return header;
}

St_DataDescriptionHead &InitDataDescriptionHead(St_DataDescriptionHead &head)
{
    std::memset(&head, 0, sizeof head);
    std::memcpy(head.Tag, DataDescriptionTag, sizeof head.Tag);
    return head;
}
