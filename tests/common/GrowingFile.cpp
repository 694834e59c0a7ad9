/*
 * Forks a child that runs the given read, and steps it from system call to system call with ptrace
 * until it enters its second read of the target file, when the parent extends the file. The
 * child's result comes back through a pipe, ended by a newline that marks a complete run. The
 * parent then detaches, drains the pipe and reaps the child, in that order. A failed trace step
 * ends the child with SIGKILL, so the parent does not wait on a stopped process.
 */
#include "GrowingFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool IsRead(std::uint64_t call)
{
    switch (call) {
    case SYS_read:
    case SYS_pread64:
    case SYS_readv:
    case SYS_preadv:
    case SYS_preadv2:
        return true;
    default:
        return false;
    }
}

// The path the child's descriptor is open on, or empty.
std::string OpenPath(pid_t child, std::uint64_t fd)
{
    std::error_code error;
    const auto link = std::filesystem::path("/proc") / std::to_string(child) / "fd" / std::to_string(fd);
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return error ? std::string() : target.string();
}

void WriteAll(int fd, const std::string &text)
{
    for (size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += size_t(n);
    }
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, size_t(n));
    }
}

} // namespace

St_GrowingFileRead ReadWhileFileGrows(const std::string &path, std::uintmax_t grownSize,
                                      const std::function<std::string()> &read)
{
    // The links under /proc name the resolved file, so a relative or symlinked path has to be
    // resolved before the two can be compared.
    const std::string target = std::filesystem::canonical(path).string();
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("cannot make a pipe");
    // Output still buffered at the fork would be copied into the child and written twice, as the
    // child flushes its own streams before it exits.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        ::close(channel[0]);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(2);
        ::raise(SIGSTOP);
        // The result, then "\n" once the read has run to its end; the child
        // never leaves this block, not even by an exception.
        std::string result;
        try {
            result = read();
        } catch (const std::exception &error) {
            result = std::string("(the read threw: ") + error.what() + ")";
        } catch (...) {
            result = "(the read threw)";
        }
        WriteAll(channel[1], result + "\n");
        std::cout.flush();
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(channel[1]);

    St_GrowingFileRead outcome;
    int status = 0;
    bool reaped = false;
    // Waits for the child's next change of state: true when it stopped, false when it ended or the
    // wait failed. Once reaped is set, the child must be neither signalled nor waited for again.
    const auto stopped = [&] {
        while (::waitpid(child, &status, 0) < 0)
            if (errno != EINTR)
                return false;
        reaped = !WIFSTOPPED(status);
        return !reaped;
    };
    // The first stop is the child's own SIGSTOP. PTRACE_O_TRACESYSGOOD sets bit 0x80 in system
    // call stops, which tells them from a real SIGTRAP.
    bool traced = stopped() && ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD) == 0;
    for (int reads = 0, signal = 0; traced && !outcome.grown;) {
        traced = ::ptrace(PTRACE_SYSCALL, child, nullptr, signal) == 0 && stopped();
        signal = 0;
        if (!traced)
            break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status); // a signal for the child: passed on
            continue;
        }
        __ptrace_syscall_info call {};
        // The counter comes last in the chain, so it moves only on entry to a read of the target;
        // reads of other files and the exit stops leave it alone.
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof call, &call) <= 0 || call.op != PTRACE_SYSCALL_INFO_ENTRY ||
            !IsRead(call.entry.nr) || OpenPath(child, call.entry.args[0]) != target || ++reads < 2)
            continue;
        // The child is held at the entry of the call, so this second read already sees the new
        // size.
        std::filesystem::resize_file(path, grownSize);
        outcome.grown = true;
    }
    // Untraced, the child runs on; one that cannot be traced on is ended.
    if (!reaped && !(traced && ::ptrace(PTRACE_DETACH, child, nullptr, nullptr) == 0))
        ::kill(child, SIGKILL);
    // Drained before the wait: a child with a result larger than the pipe's buffer would otherwise
    // block in its write and not exit. End of file comes because the parent has closed its own
    // write end.
    outcome.result = ReadAll(channel[0]);
    ::close(channel[0]);
    while (!reaped && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The newline tells an empty result from none: a read that returned an empty string arrives as
    // "\n" and counts as finished.
    outcome.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !outcome.result.empty() &&
                       outcome.result.back() == '\n';
    if (outcome.finished)
        outcome.result.pop_back();
    return outcome;
}
