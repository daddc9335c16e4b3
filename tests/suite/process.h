// The plumbing under the harness: open files, pipes and terminals, the
// processes started with them, and the deadlines that every wait and every
// read of them ends at. It knows nothing of fixedtext.

#ifndef FIXEDTEXT_SUITE_PROCESS_H
#define FIXEDTEXT_SUITE_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace suite {

[[noreturn]] void fail(const char* what);

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            (void)::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

Fd open_or_fail(const char* path, int flags);
Fd duplicate(const Fd& fd);
std::string temp_dir();

// A new empty file, removed again when this goes out of scope.
class TempFile {
public:
    TempFile()
    {
        path_ = temp_dir() + "/fixedtext-test-XXXXXX";
        fd_ = Fd(::mkostemp(path_.data(), O_CLOEXEC));
        if (fd_.get() < 0)
            fail("mkostemp");
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { (void)::unlink(path_.c_str()); }

    const std::string& path() const { return path_; }
    Fd release() { return std::move(fd_); }

private:
    std::string path_;
    Fd fd_;
};

// An anonymous file: created, then unlinked at once.
Fd temp_file();

struct Ends {
    Fd read;
    Fd write;
};

Ends make_pipe();

struct Pty {
    Fd master;
    Fd terminal;
};

Pty make_pty();

// A regular file's whole content, read without moving its offset.
std::string file_contents(int fd);
std::string file_contents(const Fd& fd);

using Clock = std::chrono::steady_clock;

// poll until the deadline, called again for the time left when a signal
// interrupts it, as its revents are then those of the call before.
int poll_again_on_signal(pollfd* fds, size_t count, Clock::time_point deadline);

// What a process runs: the file executed, its arguments from argv[0] on,
// its environment, working folder if not this one, and what it starts with.
struct Command {
    std::string path;
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::string dir;
    bool ignore_sigpipe = false;
    bool fixed_addresses = false;  // the same addresses in every run: no randomisation
};

// Starts the command in a process group of its own, with the given
// standard streams, -1 for one left closed, and SIGPIPE as asked.
pid_t start(const Command& command, const int (&streams)[3]);

// How a process ended, as finish() gives it.
std::string exited(int code);
std::string killed_by(int signal);

// A pipe or terminal that a process writes to, read while it runs.
struct Reading {
    const Fd& from;
    std::string& into;
};

// Waits for the processes and reads the streams together, until every
// process has ended and every stream is at its end, or until the deadline:
// then the processes still running are killed, with their groups. Returns
// each process's status, in order, or "timed out".
std::vector<std::string> finish(const std::vector<pid_t>& pids, const std::vector<Reading>& readings,
                                Clock::time_point deadline);

}  // namespace suite

#endif
