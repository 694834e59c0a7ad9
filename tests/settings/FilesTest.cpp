#include "platform/files/AtomicWrite.h"
#include "platform/files/RegularFile.h"

#include "common/SpecialFiles.h"
#include "common/TempFolder.h"
#include "common/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(RegularFileTest, OnlyRegularFilesWithinTheBoundAreRead)
{
    TempFolder folder;
    WriteFileText(folder.File("small.txt"), "12345678");
    WriteFileText(folder.File("empty.txt"), "");
    std::string content, error;
    EXPECT_TRUE(ReadRegularFile(folder.File("small.txt"), 8, content, error));
    EXPECT_EQ(content, "12345678");
    EXPECT_TRUE(ReadRegularFile(folder.File("empty.txt"), 8, content, error));
    EXPECT_EQ(content, "");
    ClRegularFileStream stream;
    ASSERT_TRUE(stream.Open(folder.File("small.txt"), 8, error));
    EXPECT_EQ(stream.Size(), 8u);
    stream.Stream().seekg(4);
    std::string tail(4, '\0');
    EXPECT_TRUE(stream.Stream().read(tail.data(), 4));
    EXPECT_EQ(tail, "5678");

    struct Case {
        std::string path;
        const char *why;
        std::uintmax_t bound;
        std::string error;
    };
    std::vector<Case> cases = {
        {folder.File("small.txt"), "one byte above the bound", 7, "larger than 7 bytes"},
        {folder.File("missing.txt"), "a missing file", 8, "cannot open the file: No such file or directory"},
    };
    for (const St_SpecialFile &special : MakeSpecialFiles(folder.Path(), 2 * MiB, "big.bin"))
        cases.push_back({special.path, special.why, 2 * MiB,
                         special.kind ? std::string("not a regular file: ") + special.kind : "larger than 2 MiB"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        content = "old";
        EXPECT_FALSE(ReadRegularFile(c.path, c.bound, content, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(content, "");
        EXPECT_EQ(OpenRegularFile(c.path, c.bound, error), nullptr);
        EXPECT_EQ(error, c.error);
        ClRegularFileStream refused;
        EXPECT_FALSE(refused.Open(c.path, c.bound, error));
        EXPECT_EQ(error, c.error);
    }
}

// A folder, a FIFO, a device or a socket in the target's place is refused by
// its kind before anything is written (opening a FIFO would block).
TEST(AtomicWriteTest, TargetsThatAreNotRegularFilesAreRefusedByTheirKind)
{
    TempFolder folder;
    struct Case {
        std::string path;
        std::string kind;
    };
    std::vector<Case> cases;
    for (const St_SpecialFile &special : MakeSpecialFiles(folder.Path(), 1, "sparse.bin"))
        if (special.kind)
            cases.push_back({special.path, special.kind});
    const std::string socketPath = folder.File("socket");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    cases.push_back({socketPath, "a socket"});
    const auto entries = [&] {
        return std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator());
    };
    const auto before = entries();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(c.path, "bytes", &error));
        EXPECT_EQ(error, "not a regular file: " + c.kind);
        EXPECT_EQ(entries(), before) << "no temporary is left";
    }
    ::close(socket);
}

pid_t DeadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(AtomicWriteTest, TemporariesOfKilledSavesOfTheSameFileAreRemoved)
{
    TempFolder folder;
    const std::string dead = std::to_string(DeadPid());
    struct Entry {
        std::string name;
        bool kept;
    };
    const Entry entries[] = {
        {"p.BXF.tmp" + dead + ".a1B2c3", false},       // a save of p.BXF that was killed
        {"p.BXF.tmp1.a1B2c3", true},                   // a save of a process that runs
        {"q.BXF.tmp" + dead + ".a1B2c3", true},        // another file's
        {"p.BXF.tmp" + dead + ".a1B2c3.BXF", true},    // not a temporary name
        {"p.BXF.tmp" + dead + ".a1B", true},
        {"p.BXF.tmp.a1B2c3", true},
    };
    for (const Entry &e : entries)
        WriteFileText(folder.File(e.name), "partial");
    ASSERT_TRUE(WriteFileAtomically(folder.File("p.BXF"), "project"));
    EXPECT_EQ(ReadFileText(folder.File("p.BXF")), "project");
    for (const Entry &e : entries)
        EXPECT_EQ(fs::exists(folder.File(e.name)), e.kept) << e.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 6);
}

} // namespace
