/*
 * Checks, on real files, reading that is limited to regular files within a byte bound, whole or as
 * a stream, and saving that replaces a file in one step from a temporary beside it. A refused read
 * or save reports its reason as text, and the tests compare that text exactly. Counting the
 * folder's entries after a save shows whether a temporary was left behind. Forked children provide
 * dead process ids, concurrent writers and a user without root's rights.
 */
#include "platform/files/AtomicWrite.h"
#include "platform/files/RegularFile.h"

#include "common/SpecialFiles.h"
#include "common/TempFolder.h"
#include "common/TestFiles.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
    // Eight bytes with a bound of eight: the bound itself is still allowed, and an empty file
    // reads as success with no content.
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
    // A special file without a kind is a regular one that is too big for the bound, so its error
    // names the size and not the kind.
    for (const St_SpecialFile &special : MakeSpecialFiles(folder.Path(), 2 * MiB, "big.bin"))
        cases.push_back({special.path, special.why, 2 * MiB,
                         special.kind ? std::string("not a regular file: ") + special.kind : "larger than 2 MiB"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Old content shows that a failed read empties the string instead of leaving what an
        // earlier read put there. The three ways to open a file must give the same reason.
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

// What the stream gives, a character at a time, until it ends or fails.
std::string ReadToTheEnd(std::istream &in)
{
    std::string read;
    // c is an int so that a byte of value 255 stays distinct from eof. get() gives eof for an end
    // and for a failure alike; callers tell them apart with bad().
    for (int c; (c = in.get()) != std::char_traits<char>::eof();)
        read += char(c);
    return read;
}

// The file grows while it is read: one that grows past the stream's bound
// fails its next read with the reason that opening it would have given; one
// that reaches the bound exactly is read whole.
TEST(RegularFileTest, TheStreamFailsOnAFileThatGrowsPastItsBound)
{
    TempFolder folder;
    const std::string path = folder.File("grows.txt");
    struct Case {
        const char *why;
        std::uintmax_t bound;
        std::uintmax_t grownSize;
        bool fails;
        const char *reason;
    };
    const Case cases[] = {
        {"grows within the bound", 8, 6, false, ""},
        {"grows to the bound exactly", 8, 8, false, ""},
        {"grows one byte past the bound", 8, 9, true, "larger than 8 bytes"},
        {"grows far past a bound of 1 MiB", MiB, 200 * MiB, true, "larger than 1 MiB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        WriteFileText(path, "1234");
        ClRegularFileStream stream;
        std::string error;
        ASSERT_TRUE(stream.Open(path, c.bound, error));
        std::istream &in = stream.Stream();
        // This first read fills the stream's buffer with all four bytes before the file grows. A
        // stream that fails later therefore still hands out "234", which is why four bytes are
        // expected below when c.fails.
        EXPECT_EQ(in.get(), '1');
        fs::resize_file(path, c.grownSize);
        const std::string read = "1" + ReadToTheEnd(in);
        EXPECT_EQ(read.size(), c.fails ? 4 : c.grownSize);
        EXPECT_EQ(read.substr(0, 4), "1234");
        EXPECT_EQ(in.bad(), c.fails);
        EXPECT_TRUE(in.eof() || in.bad());
        if (c.fails) {
            EXPECT_EQ(stream.ReadFailureReason(), c.reason);
        }

        // Seeking: the end lies at the bound at most; a file past its bound
        // is read nowhere, another is read again.
        in.clear();
        // With 9 bytes and a bound of 8 the end is reported at 8, with 6 bytes at 6.
        in.seekg(0, std::ios::end);
        EXPECT_EQ(std::uintmax_t(in.tellg()), std::min(c.grownSize, c.bound));
        in.seekg(1);
        char three[3] = {};
        EXPECT_EQ(bool(in.read(three, 3)), !c.fails);
        EXPECT_EQ(std::string(three, 3), c.fails ? std::string(3, '\0') : "234");
        EXPECT_EQ(in.bad(), c.fails);
        in.clear();
        // At the bound no byte is given in either case, but bad() separates a file that has ended
        // by then from one that goes on.
        in.seekg(std::streamoff(c.bound));
        EXPECT_EQ(in.get(), std::char_traits<char>::eof());
        EXPECT_EQ(in.bad(), c.fails);
    }
}

// A file whose size does not tell what it holds (a /proc file, of size 0) is
// read up to the bound and no further; a failed read gives its error.
TEST(RegularFileTest, TheStreamGivesNoBytePastItsBound)
{
    ClRegularFileStream pages;
    std::string error;
    // pagemap reports size 0, so opening it passes the bound check and only the count of bytes
    // read can stop it.
    ASSERT_TRUE(pages.Open("/proc/self/pagemap", MiB, error)) << error;
    EXPECT_EQ(pages.Size(), 0u);
    EXPECT_EQ(ReadToTheEnd(pages.Stream()).size(), MiB);
    EXPECT_TRUE(pages.Stream().bad());
    EXPECT_EQ(pages.ReadFailureReason(), "larger than 1 MiB");

    ClRegularFileStream memory;
    // Reading starts at address 0, where the process has nothing mapped, so the first read fails
    // with an I/O error that has nothing to do with the bound.
    ASSERT_TRUE(memory.Open("/proc/self/mem", MiB, error));
    EXPECT_EQ(memory.Stream().get(), std::char_traits<char>::eof());
    EXPECT_TRUE(memory.Stream().bad());
    EXPECT_EQ(memory.ReadFailureReason(), "cannot read the file: Input/output error");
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
    // Strictly less leaves room for the terminating zero, which copy does not write and the zeroed
    // address supplies. sun_path is short, so a long folder path would stop the test here.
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

// Gives the id of a process that has just ended. The child leaves by _exit so that it runs none of
// the parent's exit handlers, and waitpid reaps it: until then it would be a zombie whose id still
// counts as existing.
pid_t DeadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Sets the file's times to the given number of seconds ago.
void Age(const std::string &path, int seconds)
{
    const timespec then{::time(nullptr) - seconds, 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(AtomicWriteTest, OnlyTemporariesOfSavesThatNoLongerRunAnywhereAreRemoved)
{
    TempFolder folder;
    const std::string dead = std::to_string(DeadPid());
    // The age limit lies somewhere between these two: two hours count as abandoned, one minute as
    // perhaps still being written.
    constexpr int Old = 2 * 60 * 60, Recent = 60;
    struct Entry {
        std::string name;
        int age;
        bool locked;
        bool kept;
    };
    const Entry entries[] = {
        {"p.BXF.tmp" + dead + ".a1B2c3", Old, false, false},   // a save of p.BXF that was killed
        // The pid is not running here, but the file may be another host's or
        // container's save: one that writes now, or one that holds its lock.
        {"p.BXF.tmp" + dead + ".d4E5f6", Recent, false, true},
        {"p.BXF.tmp" + dead + ".g7H8i9", Old, true, true},
        {"p.BXF.tmp1.a1B2c3", Old, false, true},                // a save of a process that runs
        {"q.BXF.tmp" + dead + ".a1B2c3", Old, false, true},     // another file's
        {"p.BXF.tmp" + dead + ".a1B2c3.BXF", Old, false, true}, // not a temporary name
        {"p.BXF.tmp" + dead + ".a1B", Old, false, true},
        {"p.BXF.tmp.a1B2c3", Old, false, true},
    };
    std::vector<int> locks;
    for (const Entry &e : entries) {
        WriteFileText(folder.File(e.name), "partial");
        Age(folder.File(e.name), e.age);
        if (e.locked) {
            // A flock belongs to the open file, not to the process, so the save's own open of this
            // file meets the lock although the same process holds it. The descriptors stay open
            // until the save is done.
            locks.push_back(::open(folder.File(e.name).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(locks.back(), LOCK_EX | LOCK_NB), 0);
        }
    }
    ASSERT_TRUE(WriteFileAtomically(folder.File("p.BXF"), "project"));
    for (const int fd : locks)
        ::close(fd);
    EXPECT_EQ(ReadFileText(folder.File("p.BXF")), "project");
    for (const Entry &e : entries)
        EXPECT_EQ(fs::exists(folder.File(e.name)), e.kept) << e.name;
    // Seven entries are kept, and p.BXF itself makes eight.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 8);
}

TEST(AtomicWriteTest, ConcurrentSavesOfOneFileAllSucceedAndLeaveOneWholeFile)
{
    TempFolder folder;
    const std::string path = folder.File("p.BXF");
    // Different letters and lengths make a mixed or cut-off result recognizable, as it would equal
    // neither string.
    const std::string contents[] = {std::string(256 * 1024, 'a'), std::string(128 * 1024, 'b')};
    std::vector<pid_t> writers;
    for (const std::string &content : contents) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // At most 100 failures fit in an exit status, which keeps only eight bits. _exit also
            // keeps the child from going on with the test run.
            int failed = 0;
            for (int i = 0; i < 100; ++i)
                failed += !WriteFileAtomically(path, content);
            ::_exit(failed);
        }
        writers.push_back(child);
    }
    for (const pid_t writer : writers) {
        int status = -1;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves";
    }
    const std::string written = ReadFileText(path);
    EXPECT_TRUE(written == contents[0] || written == contents[1]);
    // Neither writer may leave a temporary behind, although both make theirs in the same folder at
    // the same time.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(AtomicWriteTest, FileWithoutItsOwnersWritePermissionIsRefusedAndKept)
{
    struct Case {
        mode_t mode;
        bool replaced;
    };
    // The owner's write bit decides: 0444, 0400 and 0555 lack it, while 0200 has it although the
    // owner may not read the file. The expected results are the same for root, whom the kernel
    // would let write in spite of the mode.
    const Case cases[] = {{0444, false}, {0400, false}, {0555, false}, {0644, true}, {0600, true}, {0200, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        TempFolder folder;
        const std::string path = folder.File("p.BXF");
        WriteFileText(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        std::string error;
        EXPECT_EQ(WriteFileAtomically(path, "new", &error), c.replaced);
        EXPECT_EQ(error, c.replaced ? "" : "read-only file: Permission denied");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // A replaced file is a new one under the old name, so its mode has to be carried over.
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        ::chmod(path.c_str(), 0600);
        EXPECT_EQ(ReadFileText(path), c.replaced ? "new" : "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
    }
}

// Another user's 0644 file in a folder this user may write is refused: the
// rename would replace it and hand it to this user. This user's own file in a
// folder they may not write is refused too: the temporary cannot be made
// beside it. Root may write any file, so the save runs in a child that has
// become "nobody".
TEST(AtomicWriteTest, FileThisUserMayNotWriteIsRefusedAndKeepsItsBytesAndOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    constexpr uid_t Nobody = 65534;
    struct Case {
        const char *why;
        mode_t folderMode;
        uid_t fileOwner;
        const char *error;
    };
    // In the first two cases the file itself is not writable, although the folder would allow a
    // new file. In the third the file is writable and only making the temporary fails.
    const Case cases[] = {
        {"folder anyone may write", 0777, 0, "file not writable: Permission denied"},
        {"folder anyone may write, sticky", 01777, 0, "file not writable: Permission denied"},
        {"own file in a folder only root may write", 0755, Nobody, "create temporary file: Permission denied"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        TempFolder folder;
        // The child is no longer root and needs search permission on the outer folder to reach the
        // shared one.
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
        const fs::path shared = folder.Path() / "shared";
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const std::string path = (shared / "p.BXF").string();
        WriteFileText(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner, c.fileOwner), 0);

        // The child has its own copy of memory, so its error text comes back through a pipe and
        // its result as exit status, where 3 means that the text was not sent whole.
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            // The group goes first: once the user id has changed, the process no longer has the
            // right to change its group.
            if (::setresgid(Nobody, Nobody, Nobody) != 0 || ::setresuid(Nobody, Nobody, Nobody) != 0)
                ::_exit(2);
            std::string error;
            const bool written = WriteFileAtomically(path, "new", &error);
            const ssize_t sent = ::write(pipe[1], error.data(), error.size());
            ::_exit(written ? 1 : sent == static_cast<ssize_t>(error.size()) ? 0 : 3);
        }
        ::close(pipe[1]);
        std::string error;
        char buffer[256];
        // Ends when read gives 0, which needs every write end closed; that is why the parent has
        // closed its own copy before the loop.
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            error.append(buffer, static_cast<size_t>(n));
        ::close(pipe[0]);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "0 refused, 1 written, 2 no user change";
        EXPECT_EQ(error, c.error);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.fileOwner);
        EXPECT_EQ(info.st_mode & 07777, 0644u);
        EXPECT_EQ(ReadFileText(path), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1) << "no temporary is left";
    }
}

// A save through a symbolic link keeps the link and replaces the file it
// names; the temporaries of that file, beside it, are the ones cleaned up.
TEST(AtomicWriteTest, SaveThroughSymbolicLinkKeepsTheLinkAndReplacesTheFileItNames)
{
    struct Link {
        std::string at;
        // A leading @ stands for the test's folder, whose path is not known when the table is
        // written.
        std::string target;
    };
    struct Case {
        const char *why;
        std::vector<Link> links; // made in order; the first is the one saved to
        std::string file;        // the file that receives the bytes
        bool existing;
    };
    const std::string dead = std::to_string(DeadPid());
    const Case cases[] = {
        {"absolute link", {{"links/p.BXF", "@/data/p.BXF"}}, "data/p.BXF", true},
        {"relative link, relative to its own folder", {{"links/p.BXF", "../data/p.BXF"}}, "data/p.BXF", true},
        {"chain of links",
         {{"links/p.BXF", "../mid/q.BXF"}, {"mid/q.BXF", "@/data/p.BXF"}},
         "data/p.BXF",
         true},
        {"dangling link", {{"links/p.BXF", "../data/new.BXF"}}, "data/new.BXF", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        TempFolder folder;
        for (const char *sub : {"links", "mid", "data"})
            fs::create_directory(folder.Path() / sub);
        const std::string file = folder.File(c.file);
        if (c.existing)
            WriteFileText(file, "old");
        // Placed beside the real file and not beside the link, since that is where the save makes
        // its temporaries and looks for old ones. Its process is dead and it is two hours old, so
        // it must go.
        const std::string stale = file + ".tmp" + dead + ".a1B2c3";
        WriteFileText(stale, "partial");
        Age(stale, 2 * 60 * 60);
        std::vector<std::string> targets;
        for (const Link &link : c.links) {
            std::string target = link.target;
            if (target.front() == '@')
                target = folder.Path().string() + target.substr(1);
            // The link may name something that does not exist yet, which the dangling case and the
            // first link of the chain rely on.
            fs::create_symlink(target, folder.File(link.at));
            targets.push_back(target);
        }
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(folder.File(c.links.front().at), "new", &error)) << error;
        EXPECT_EQ(error, "");
        for (size_t i = 0; i < c.links.size(); ++i) {
            const fs::path at = folder.Path() / c.links[i].at;
            // symlink_status looks at the link itself, where status would follow it to the file
            // and hide a replaced link.
            ASSERT_TRUE(fs::is_symlink(fs::symlink_status(at))) << at;
            EXPECT_EQ(fs::read_symlink(at).string(), targets[i]);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(ReadFileText(file), "new");
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "data"), fs::directory_iterator()), 1);
    }
}

TEST(AtomicWriteTest, LinkLoopIsRefusedAndKept)
{
    TempFolder folder;
    // a names b and b names a, so following them never reaches a file.
    fs::create_symlink("b", folder.File("a"));
    fs::create_symlink("a", folder.File("b"));
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(folder.File("a"), "new", &error));
    EXPECT_EQ(error, "resolve link: Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.File("a"))));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

} // namespace
