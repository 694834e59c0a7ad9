/*
 * Pins the exact bytes of the version text and of two records of the project file. Buffers are
 * filled with junk first, so a byte that the code under test forgets to set shows up in the
 * comparison.
 */
#include "settings/ProgramVersion.h"
#include "settings/ProjectFileHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const void *record, size_t size)
{
    const auto *p = static_cast<const uint8_t *>(record);
    return {p, p + size};
}

TEST(ProjectFileHeaderTest, VersionText)
{
    char buffer[5];
    std::memset(buffer, 'x', sizeof buffer);
    GetVersionText(buffer);
    EXPECT_EQ(Bytes(buffer, 5), (std::vector<uint8_t>{'1', '.', '7', '5', 0}));
}

TEST(ProjectFileHeaderTest, FreshHeaderBytes)
{
    St_ProjectFileHeader header;
    std::memset(&header, 0xAB, sizeof header);
    EXPECT_EQ(&InitProjectFileHeader(header), &header);
    // Ten leading bytes are given and the other 122 of the 132 must be zero.
    std::vector<uint8_t> expected(132, 0);
    const uint8_t head[] = {'B', 'F', 'P', 0, 0x20, 0x01, '1', '.', '7', '5'};
    std::copy(std::begin(head), std::end(head), expected.begin());
    EXPECT_EQ(Bytes(&header, sizeof header), expected);
}

TEST(ProjectFileHeaderTest, FreshDataDescriptionHead)
{
    St_DataDescriptionHead head;
    std::memset(&head, 0xCD, sizeof head);
    EXPECT_EQ(&InitDataDescriptionHead(head), &head);
    EXPECT_EQ(Bytes(&head, sizeof head), (std::vector<uint8_t>{'A', 'D', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    head.RecordCount = 3;
    // The count starts at offset 4, right after the four tag bytes, with its low byte first.
    EXPECT_EQ(Bytes(&head, sizeof head)[4], 3);
}

} // namespace
