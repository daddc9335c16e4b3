// The harness of the suite: runs the built fixedtext as a caller would, in
// control of its arguments, environment and all three standard streams, and
// gives back the bytes it wrote to standard output and standard error and
// how it ended. What main.cpp reads from the command line is here too.

#ifndef FIXEDTEXT_SUITE_HARNESS_H
#define FIXEDTEXT_SUITE_HARNESS_H

#include <gtest/gtest.h>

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

// From the command line: how to start the program, and strace if this
// build counts the program's writes.
extern std::vector<std::string> program_command;
extern bool counts_writes;
extern std::string strace;
extern std::string libc_probe;

inline const std::string kText =
    "aaaaaaaaa\n"
    "aaaaaaaaa\n"
    "turn Left\n"
    "**************************************************";

// A terminal shows each line break as carriage return and line feed (ONLCR).
inline const std::string kTextOnTerminal =
    "aaaaaaaaa\r\n"
    "aaaaaaaaa\r\n"
    "turn Left\r\n"
    "**************************************************";

// Far longer than the program needs even under a sanitizer or an emulator;
// a run that takes this long is waiting for something, such as input that
// never comes. Every wait and every read of a run ends at its deadline.
// A launcher that is a whole runtime, started 300 times at once on a small
// machine, needs longer: --time-limit sets it.
extern std::chrono::seconds time_limit;
using Clock = std::chrono::steady_clock;

enum class Input { Closed, Empty, Terminal, SilentPipe };
enum class Output { File, Pipe, Terminal, Closed, FullDevice, GonePipe, FullNonblockingPipe };

struct Invocation {
    std::vector<std::string> args;
    std::vector<std::string> env{"PATH=/usr/bin:/bin"};
    Input input = Input::Empty;
    Output output = Output::File;
    Output error = Output::File;
    bool ignore_sigpipe = false;
    std::vector<std::string> tracer;   // a command that runs the program, such as strace
    std::vector<std::string> command;  // what runs instead of the program, if anything
    std::string dir;                   // the working folder, if not this one
    bool fixed_addresses = false;      // the same addresses in every run: no randomisation
};

struct Outcome {
    std::string out;
    std::string err;
    std::string status;  // as exited() or killed_by() put it, or "timed out"
};

std::string exited(int code);
std::string killed_by(int signal);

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

// poll until the deadline, called again for the time left when a signal
// interrupts it, as its revents are then those of the call before.
int poll_again_on_signal(pollfd* fds, size_t count, Clock::time_point deadline);

// A pipe or terminal that the program writes to, read while it runs.
struct Reading {
    const Fd& from;
    std::string& into;
};

// Waits for the processes and reads the streams together, until every
// process has ended and every stream is at its end, or until the deadline:
// then the processes still running are killed. Returns each process's
// status, in order, or "timed out".
std::vector<std::string> finish(const std::vector<pid_t>& pids, const std::vector<Reading>& readings,
                                Clock::time_point deadline);

// The ends of an output stream: the program's, and ours to read it back,
// a file afterwards, or a pipe or terminal while the program runs. An empty
// program end leaves the stream closed; an empty back end, unread. A held
// end is kept open, unread, until the run has ended.
struct Sink {
    Fd program_end;
    Fd back;
    Fd held;
    bool is_file = false;
};

Sink make_sink(Output output);

// Starts the invocation's command with the given standard streams: the
// program, run by the emulator if there is one, run by the tracer if asked.
pid_t spawn(const Invocation& call, const int (&streams)[3]);

// Runs the invocation to its end, or to its deadline, and gives back what
// the program wrote and how it ended.
Outcome run(const Invocation& call);

// Names each case of a table after its name field.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& param) const
    {
        return param.param.name;
    }
};

Invocation with_output(Output output);
Invocation with_args(std::vector<std::string> args);
Invocation with_input(Input input);
Invocation with_env(std::vector<std::string> env);

// A run that writes the whole text, and the text it writes: the outputs of
// output_cases() are run by the tests of one write and of the injected
// failures too.
struct SuccessCase {
    const char* name;
    Invocation call;
    std::string text = kText;
};

// Each kind of output that a run writes the whole text to.
std::vector<SuccessCase> output_cases();  // output_test.cpp

// Passes if strace was found when this build was configured and can be run,
// and says what to do if not.
testing::AssertionResult strace_runs();

// One system call as strace logged it: its name, then its arguments and
// result, such as "close" and "(1)                          = 0".
struct Call {
    std::string name;
    std::string rest;
};

// Whether the call is one that writes to standard output.
bool writes_to_stdout(const Call& call);

// The call's result, such as "0" or "-1", or "" if the log has none.
std::string result_of(const Call& call);

struct Traced {
    Outcome outcome;
    std::vector<Call> calls;
};

// Runs the invocation under strace, which follows every process, with
// OPTIONS, and gives back how it ended and the calls that strace logged.
Traced traced(Invocation call, const std::vector<std::string>& options = {});

}  // namespace suite

#endif
