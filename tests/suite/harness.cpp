// Runs the built fixedtext as a caller would, in control of its arguments,
// environment and all three standard streams, and checks the bytes it
// writes to standard output and standard error and how it ends. A cross
// build starts the program through the emulator that runs this suite.
//
// Usage: fixedtext_test [GTEST_OPTION...] [--strace=STRACE] [--libc-probe=PROBE] [--time-limit=SECONDS]
//                       [--] [LAUNCHER...] PROGRAM
// The program is started as LAUNCHER... PROGRAM ARGUMENT..., or PROGRAM alone.
// --strace says that this build counts the program's writes with STRACE;
// given empty, strace was not found and the tests that need it fail.
// --libc-probe says that this build injects the failure of every system
// call the program makes, and PROBE is tests/linux/libc_probe.cpp linked as the
// program is.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/personality.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// From the command line: how to start the program, and strace if this
// build counts the program's writes.
std::vector<std::string> program_command;
bool counts_writes = false;
std::string strace;
std::string libc_probe;

const std::string kText =
    "aaaaaaaaa\n"
    "aaaaaaaaa\n"
    "turn Left\n"
    "**************************************************";

// A terminal shows each line break as carriage return and line feed (ONLCR).
const std::string kTextOnTerminal =
    "aaaaaaaaa\r\n"
    "aaaaaaaaa\r\n"
    "turn Left\r\n"
    "**************************************************";

// Far longer than the program needs even under a sanitizer or an emulator;
// a run that takes this long is waiting for something, such as input that
// never comes. Every wait and every read of a run ends at its deadline.
// A launcher that is a whole runtime, started 300 times at once on a small
// machine, needs longer: --time-limit sets it.
std::chrono::seconds time_limit{10};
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

std::string exited(int code)
{
    return "exit " + std::to_string(code);
}

std::string killed_by(int signal)
{
    return "signal " + std::to_string(signal);
}

[[noreturn]] void fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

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

Fd open_or_fail(const char* path, int flags)
{
    Fd fd(::open(path, flags | O_CLOEXEC));
    if (fd.get() < 0)
        fail(path);
    return fd;
}

Fd duplicate(const Fd& fd)
{
    Fd copy(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (copy.get() < 0)
        fail("fcntl(F_DUPFD_CLOEXEC)");
    return copy;
}

std::string temp_dir()
{
    const char* dir = ::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : P_tmpdir;
}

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
Fd temp_file()
{
    return TempFile().release();
}

struct Ends {
    Fd read;
    Fd write;
};

Ends make_pipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe2");
    return {Fd(fds[0]), Fd(fds[1])};
}

struct Pty {
    Fd master;
    Fd terminal;
};

Pty make_pty()
{
    Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0)
        fail("posix_openpt");
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
        fail("grantpt/unlockpt");
    const char* name = ::ptsname(master.get());
    if (name == nullptr)
        fail("ptsname");
    Fd terminal = open_or_fail(name, O_RDWR | O_NOCTTY);
    return {std::move(master), std::move(terminal)};
}

// A regular file's whole content, read without moving its offset.
std::string file_contents(int fd)
{
    std::string data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(data.size()));
        if (n > 0)
            data.append(buffer, static_cast<size_t>(n));
        else if (n == 0)
            return data;
        else if (errno != EINTR)
            fail("pread");
    }
}

std::string file_contents(const Fd& fd)
{
    return file_contents(fd.get());
}

// In the child: puts the three streams in place and runs the command.
// Only async-signal-safe calls from here on.
[[noreturn]] void exec_child(const int (&streams)[3], const char* path, char* const argv[],
                             char* const envp[], bool ignore_sigpipe, const char* dir, bool fixed_addresses)
{
    // Lift every end above 2 first, so that no dup2 overwrites one still needed.
    int lifted[3];
    for (int i = 0; i < 3; i++) {
        lifted[i] = streams[i] < 0 ? -1 : ::fcntl(streams[i], F_DUPFD_CLOEXEC, 3);
        if (streams[i] >= 0 && lifted[i] < 0)
            ::_exit(126);
    }
    for (int i = 0; i < 3; i++) {
        if (lifted[i] < 0)
            (void)::close(i);
        else if (::dup2(lifted[i], i) < 0)
            ::_exit(126);
    }

    // A group of its own, so that a run past its deadline is killed with
    // everything it started.
    (void)::setpgid(0, 0);

    struct sigaction action {};
    action.sa_handler = ignore_sigpipe ? SIG_IGN : SIG_DFL;
    sigset_t none;
    sigemptyset(&none);
    if (::sigaction(SIGPIPE, &action, nullptr) != 0 || ::sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
        ::_exit(126);

    if (*dir != '\0' && ::chdir(dir) != 0)
        ::_exit(126);
    if (fixed_addresses) {
        const int persona = ::personality(0xffffffff);
        if (persona < 0 || ::personality(static_cast<unsigned int>(persona) | ADDR_NO_RANDOMIZE) < 0)
            ::_exit(126);
    }
    ::execve(path, argv, envp);
    ::_exit(127);
}

// poll, called again when a signal interrupts it, as its revents are then
// those of the call before.
int poll_again_on_signal(pollfd* fds, size_t count, int timeout)
{
    int ready;
    while ((ready = ::poll(fds, count, timeout)) < 0 && errno == EINTR) {
    }
    return ready;
}

std::string describe(int status)
{
    if (WIFEXITED(status))
        return exited(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return killed_by(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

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
                                Clock::time_point deadline)
{
    std::vector<std::string> statuses(pids.size());
    size_t running = pids.size();
    std::vector<pollfd> open;
    for (const Reading& reading : readings)
        open.push_back({reading.from.get(), POLLIN, 0});
    size_t still_open = open.size();
    while ((running > 0 || still_open > 0) && Clock::now() < deadline) {
        // While a process runs, look at it every millisecond.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int timeout = running > 0 ? 1 : static_cast<int>(std::min<decltype(left)>(left, 100));
        if (poll_again_on_signal(open.data(), open.size(), timeout) < 0)
            fail("poll");
        for (size_t i = 0; i < open.size(); i++) {
            if (open[i].fd < 0 || open[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(open[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                readings[i].into.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno == EIO) {
                // A terminal's master end reports EIO once the program's end is closed.
                open[i].fd = -1;
                still_open--;
            } else if (errno != EINTR) {
                fail("read");
            }
        }
        for (size_t i = 0; i < pids.size(); i++) {
            int status = 0;
            if (!statuses[i].empty())
                continue;
            const pid_t done = ::waitpid(pids[i], &status, WNOHANG);
            if (done < 0 && errno != EINTR)
                fail("waitpid");
            if (done == pids[i]) {
                statuses[i] = describe(status);
                running--;
            }
        }
    }
    for (size_t i = 0; i < pids.size(); i++) {
        if (statuses[i].empty()) {
            (void)::kill(-pids[i], SIGKILL);
            (void)::kill(pids[i], SIGKILL);
            int status = 0;
            (void)::waitpid(pids[i], &status, 0);
            statuses[i] = "timed out";
        }
    }
    return statuses;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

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

Sink make_sink(Output output)
{
    Sink sink;
    switch (output) {
    case Output::File:
        sink.program_end = temp_file();
        sink.back = duplicate(sink.program_end);
        sink.is_file = true;
        break;
    case Output::Pipe: {
        Ends pipe = make_pipe();
        sink.back = std::move(pipe.read);
        sink.program_end = std::move(pipe.write);
        break;
    }
    case Output::Terminal: {
        Pty pty = make_pty();
        sink.back = std::move(pty.master);
        sink.program_end = std::move(pty.terminal);
        break;
    }
    case Output::Closed:
        break;
    case Output::FullDevice:
        sink.program_end = open_or_fail("/dev/full", O_WRONLY);
        break;
    case Output::GonePipe:
        sink.program_end = make_pipe().write;  // the read end is closed here: nobody will read
        break;
    case Output::FullNonblockingPipe: {
        // A reader that is there but reads nothing, and a caller that has
        // made the pipe's open file non-blocking and filled the pipe.
        Ends pipe = make_pipe();
        if (::fcntl(pipe.write.get(), F_SETFL, O_NONBLOCK) != 0)
            fail("fcntl(F_SETFL)");
        const std::string block(4096, 'x');
        while (::write(pipe.write.get(), block.data(), block.size()) > 0) {
        }
        if (errno != EAGAIN)
            fail("write to fill the pipe");
        sink.held = std::move(pipe.read);
        sink.program_end = std::move(pipe.write);
        break;
    }
    }
    return sink;
}

// Starts the invocation's command with the given standard streams: the
// program, run by the emulator if there is one, run by the tracer if asked.
pid_t spawn(const Invocation& call, const int (&streams)[3])
{
    std::vector<std::string> arg_strings = call.tracer;
    const std::vector<std::string>& command = call.command.empty() ? program_command : call.command;
    arg_strings.insert(arg_strings.end(), command.begin(), command.end());
    const std::string path = arg_strings.front();
    if (arg_strings.size() == 1)
        arg_strings.front() = "fixedtext";
    arg_strings.insert(arg_strings.end(), call.args.begin(), call.args.end());
    std::vector<std::string> env_strings = call.env;
    const std::vector<char*> argv = pointers(arg_strings);
    const std::vector<char*> envp = pointers(env_strings);

    const pid_t pid = ::fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0)
        exec_child(streams, path.c_str(), argv.data(), envp.data(), call.ignore_sigpipe, call.dir.c_str(),
                   call.fixed_addresses);
    (void)::setpgid(pid, pid);  // as the child does, whichever comes first
    return pid;
}

Outcome run(const Invocation& call)
{
    const auto deadline = Clock::now() + time_limit;
    Fd in;              // the program's end; an empty Fd leaves that stream closed
    Fd held_open;       // our end of its input: never written, closed only after it ends
    switch (call.input) {
    case Input::Closed:
        break;
    case Input::Empty:
        in = open_or_fail("/dev/null", O_RDONLY);
        break;
    case Input::Terminal: {
        Pty pty = make_pty();
        held_open = std::move(pty.master);
        in = std::move(pty.terminal);
        break;
    }
    case Input::SilentPipe: {
        Ends pipe = make_pipe();
        held_open = std::move(pipe.write);
        in = std::move(pipe.read);
        break;
    }
    }
    Sink out = make_sink(call.output);
    Sink err = make_sink(call.error);

    const pid_t pid = spawn(call, {in.get(), out.program_end.get(), err.program_end.get()});
    in.reset();
    out.program_end.reset();
    err.program_end.reset();
    Outcome outcome;
    std::vector<Reading> readings;
    if (out.back.get() >= 0 && !out.is_file)
        readings.push_back({out.back, outcome.out});
    if (err.back.get() >= 0 && !err.is_file)
        readings.push_back({err.back, outcome.err});
    outcome.status = finish({pid}, readings, deadline).front();
    held_open.reset();
    if (out.is_file)
        outcome.out = file_contents(out.back);
    if (err.is_file)
        outcome.err = file_contents(err.back);
    return outcome;
}

// Names each case of a table after its name field.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& param) const
    {
        return param.param.name;
    }
};

Invocation with_output(Output output)
{
    Invocation call;
    call.output = output;
    return call;
}

Invocation with_args(std::vector<std::string> args)
{
    Invocation call;
    call.args = std::move(args);
    return call;
}

Invocation with_input(Input input)
{
    Invocation call;
    call.input = input;
    return call;
}

Invocation with_env(std::vector<std::string> env)
{
    Invocation call;
    call.env = std::move(env);
    return call;
}

// Runs that write the whole text ------------------------------------------

struct SuccessCase {
    const char* name;
    Invocation call;
    std::string text = kText;
};

class Succeeds : public testing::TestWithParam<SuccessCase> {};

// Each kind of output that a run writes the whole text to.
std::vector<SuccessCase> output_cases()
{
    return {SuccessCase{"File", with_output(Output::File)}, SuccessCase{"Pipe", with_output(Output::Pipe)},
            SuccessCase{"Terminal", with_output(Output::Terminal), kTextOnTerminal}};
}

// With standard input a terminal or a pipe held open, any read would block,
// so a program that reads runs into the time limit instead of ending.
TEST_P(Succeeds, WritesExactlyTheText)
{
    const Outcome outcome = run(GetParam().call);
    EXPECT_EQ(outcome.status, exited(0));
    EXPECT_EQ(outcome.out, GetParam().text);
    EXPECT_EQ(outcome.err, "");
}

INSTANTIATE_TEST_SUITE_P(Output, Succeeds, testing::ValuesIn(output_cases()), CaseName{});

INSTANTIATE_TEST_SUITE_P(
    Arguments, Succeeds,
    testing::Values(SuccessCase{"None", with_args({})},
                    SuccessCase{"Help", with_args({"--help"})},
                    SuccessCase{"Version", with_args({"--version"})},
                    SuccessCase{"ShortOptions", with_args({"-h", "-n", "-e", "-v"})},
                    SuccessCase{"DashAndDoubleDash", with_args({"-", "--"})},
                    SuccessCase{"EmptyStrings", with_args({"", ""})},
                    SuccessCase{"FormatDirectives", with_args({"%s%n%d", "\\n"})},
                    SuccessCase{"InvalidUtf8", with_args({"\xff\xfe", "\xc3\x28", "\x80"})},
                    SuccessCase{"Long", with_args({std::string(100000, 'x')})},
                    SuccessCase{"Many", with_args(std::vector<std::string>(5000, "aaaaaaaaa"))}),
    CaseName{});

INSTANTIATE_TEST_SUITE_P(Input, Succeeds,
                         testing::Values(SuccessCase{"Closed", with_input(Input::Closed)},
                                         SuccessCase{"Empty", with_input(Input::Empty)},
                                         SuccessCase{"Terminal", with_input(Input::Terminal)},
                                         SuccessCase{"SilentPipe", with_input(Input::SilentPipe)}),
                         CaseName{});

INSTANTIATE_TEST_SUITE_P(
    Environment, Succeeds,
    testing::Values(SuccessCase{"Empty", with_env({})},
                    SuccessCase{"LocaleAndTerminal", with_env({"LANG=tr_TR.UTF-8", "LC_ALL=de_DE.UTF-8",
                                                               "TERM=dumb", "COLUMNS=5", "POSIXLY_CORRECT=1"})}),
    CaseName{});

// Write errors ------------------------------------------------------------

struct WriteErrorCase {
    const char* name;
    Output output;
    bool ignore_sigpipe;
    std::string status;
    std::string err;
};

class WriteError : public testing::TestWithParam<WriteErrorCase> {};

TEST_P(WriteError, IsNeverSuccess)
{
    Invocation call = with_output(GetParam().output);
    call.ignore_sigpipe = GetParam().ignore_sigpipe;
    const Outcome outcome = run(call);
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_EQ(outcome.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Output, WriteError,
    testing::Values(
        WriteErrorCase{"FullDevice", Output::FullDevice, false, exited(1),
                       "fixedtext: write error: No space left on device\n"},
        WriteErrorCase{"StdoutClosed", Output::Closed, false, exited(1),
                       "fixedtext: write error: Bad file descriptor\n"},
        WriteErrorCase{"ReaderGoneSigpipeIgnored", Output::GonePipe, true, exited(1),
                       "fixedtext: write error: Broken pipe\n"},
        WriteErrorCase{"ReaderGoneSigpipeDefault", Output::GonePipe, false, killed_by(SIGPIPE), ""},
        WriteErrorCase{"FullNonblockingPipe", Output::FullNonblockingPipe, false, exited(1),
                       "fixedtext: write error: Resource temporarily unavailable\n"}),
    CaseName{});

// With standard error unusable too, the message is lost, but the status
// still tells the caller; the program neither hangs nor crashes.
struct LostReportCase {
    const char* name;
    Output output;
    Output error;
};

class LostReport : public testing::TestWithParam<LostReportCase> {};

TEST_P(LostReport, StillExitsOne)
{
    Invocation call = with_output(GetParam().output);
    call.error = GetParam().error;
    EXPECT_EQ(run(call).status, exited(1));
}

INSTANTIATE_TEST_SUITE_P(Output, LostReport,
                         testing::Values(LostReportCase{"FullDeviceStderrClosed", Output::FullDevice, Output::Closed},
                                         LostReportCase{"FullDeviceStderrFull", Output::FullDevice, Output::FullDevice},
                                         LostReportCase{"ClosedStderrClosed", Output::Closed, Output::Closed},
                                         LostReportCase{"ClosedStderrFull", Output::Closed, Output::FullDevice}),
                         CaseName{});

// One write ---------------------------------------------------------------

// Many runs at once, all writing into one pipe: each run's text arrives
// whole, because it is one write of fewer than PIPE_BUF bytes.
TEST(SharedPipe, ManyRunsAtOnceNeverTearEachOthersText)
{
    constexpr int kRuns = 300;
    static_assert(kRuns * 80 <= 65536, "all runs fit in a pipe's buffer, so none waits for the reader");
    Ends pipe = make_pipe();
    Fd in = open_or_fail("/dev/null", O_RDONLY);
    Sink err = make_sink(Output::File);
    const Invocation call;
    std::vector<pid_t> pids;
    for (int i = 0; i < kRuns; i++)
        pids.push_back(spawn(call, {in.get(), pipe.write.get(), err.program_end.get()}));
    pipe.write.reset();

    // Each run has the time limit from the moment the last one started.
    std::string out;
    const std::vector<std::string> statuses = finish(pids, {{pipe.read, out}}, Clock::now() + time_limit);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), exited(0)), kRuns);
    EXPECT_EQ(file_contents(err.back), "");
    ASSERT_EQ(out.size(), kRuns * kText.size());
    for (size_t at = 0; at < out.size(); at += kText.size())
        ASSERT_EQ(out.substr(at, kText.size()), kText) << "torn text at byte " << at;
}

// Whether the call is one that writes to a file descriptor.
bool writes(const std::string& name)
{
    return name == "write" || name == "writev" || name == "pwrite64" || name == "pwritev" || name == "pwritev2";
}

// Returns the results of the calls that wrote to standard output, as strace
// logged them, such as "writev(1, [...], 2) = 80".
std::vector<long> stdout_writes(const std::string& trace)
{
    std::vector<long> results;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const size_t paren = line.find('(');
        const std::string name = line.substr(0, paren);
        const size_t result = line.rfind(" = ");
        if (writes(name) && line.compare(paren, 4, "(1, ") == 0 && result != std::string::npos)
            results.push_back(std::stol(line.substr(result + 3)));
    }
    return results;
}

class OneWrite : public testing::TestWithParam<SuccessCase> {};

TEST_P(OneWrite, CarriesTheWholeText)
{
    if (!counts_writes)
        GTEST_SKIP() << "this build does not count the program's writes (no --strace)";
    ASSERT_FALSE(strace.empty()) << "strace was not found when this build was configured, and this test needs it: "
                                    "install strace (Debian: strace) and configure again";
    ASSERT_EQ(::access(strace.c_str(), X_OK), 0) << "cannot run strace at " << strace << ", which this test needs";
    TempFile trace;
    Invocation call = GetParam().call;
    call.tracer = {strace, "-qq", "-e", "trace=write,writev,pwrite64,pwritev,pwritev2", "-e", "signal=none",
                   "-o", trace.path(), "--"};
    call.env.emplace_back("ASAN_OPTIONS=detect_leaks=0");  // LeakSanitizer cannot run under a tracer
    const Outcome outcome = run(call);
    ASSERT_EQ(outcome.status, exited(0)) << outcome.err;
    EXPECT_EQ(outcome.out, GetParam().text);
    EXPECT_EQ(stdout_writes(file_contents(trace.release())), std::vector<long>{80});
}

INSTANTIATE_TEST_SUITE_P(Output, OneWrite, testing::ValuesIn(output_cases()), CaseName{});

// Every call's failure ----------------------------------------------------

// One system call as strace logged it: its name, then its arguments and
// result, such as "close" and "(1)                          = 0".
struct Call {
    std::string name;
    std::string rest;
};

// The calls in a log of strace -f, whose lines start with the process's id.
std::vector<Call> calls_in(const std::string& trace)
{
    std::vector<Call> calls;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of("0123456789 ");
        const size_t paren = line.find('(');
        if (start == std::string::npos || paren == std::string::npos || paren <= start)
            continue;
        std::string name = line.substr(start, paren - start);
        if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos)
            calls.push_back({std::move(name), line.substr(paren)});
    }
    return calls;
}

std::string result_of(const Call& call)
{
    const size_t at = call.rest.rfind(" = ");
    return at == std::string::npos ? "" : call.rest.substr(at + 3, call.rest.find(' ', at + 3) - at - 3);
}

// What strace runs the program with: following every process, logging to
// LOG, with OPTIONS.
std::vector<std::string> traced_by(const std::string& log, const std::vector<std::string>& options)
{
    std::vector<std::string> tracer{strace, "-f", "-qq", "-e", "signal=none", "-o", log};
    tracer.insert(tracer.end(), options.begin(), options.end());
    tracer.emplace_back("--");
    return tracer;
}

struct Traced {
    Outcome outcome;
    std::vector<Call> calls;
};

Traced traced(Invocation call, const std::vector<std::string>& options = {})
{
    TempFile log;
    call.tracer = traced_by(log.path(), options);
    Traced result;
    result.outcome = run(call);
    result.calls = calls_in(file_contents(log.release()));
    return result;
}

std::vector<std::string> names_of(const std::vector<Call>& calls)
{
    std::vector<std::string> names;
    for (const Call& call : calls)
        names.push_back(call.name);
    return names;
}

// How a run must end when one use of a call fails. In the C library's
// start-up, before main: any way but status 0 with the text lost. Where the
// program writes or closes its standard output: with the report, as the
// text is lost there, or, after an interrupted write, with the text written
// again. Anywhere else: with the report or the whole text.
enum class Rule { StartUp, Report, ReportOrWholeText };

struct Expectation {
    Rule rule;
    std::string text;
    std::string message;  // the C library's for the error
};

bool ends_honestly(const Outcome& outcome, const Expectation& expected)
{
    const bool whole = outcome.status == exited(0) && outcome.out == expected.text && outcome.err.empty();
    const bool reported =
        outcome.status == exited(1) && outcome.err == "fixedtext: write error: " + expected.message + "\n";
    switch (expected.rule) {
    case Rule::StartUp:
        return whole || (outcome.status != exited(0) && outcome.status != "timed out");
    case Rule::Report:
        return reported;
    case Rule::ReportOrWholeText:
        return reported || whole;
    }
    return false;
}

// The rule for the use-th use of CALL, given how many uses of each call the
// C library's start-up makes.
Rule rule_for(const Call& call, int use, const std::map<std::string, int>& start_up, int error)
{
    const auto before_main = start_up.find(call.name);
    if (before_main != start_up.end() && use <= before_main->second)
        return Rule::StartUp;
    if (writes(call.name) && call.rest.rfind("(1, ", 0) == 0)
        return error == EINTR ? Rule::ReportOrWholeText : Rule::Report;
    if (call.name == "close" && call.rest.rfind("(1)", 0) == 0)
        return Rule::Report;
    return Rule::ReportOrWholeText;
}

struct ErrorNumber {
    const char* name;
    int number;
};

// The errors a write or a close reports on some file system or device.
const ErrorNumber kErrors[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
                               {"EFBIG", EFBIG},   {"EAGAIN", EAGAIN}, {"EINTR", EINTR},
                               {"EBADF", EBADF},   {"EPIPE", EPIPE},   {"EPERM", EPERM}};

// Calls that have no failure with an error number, left out of the errors
// injected: exit_group never returns, set_tid_address always succeeds, and
// the execve that starts the program is one whose entry strace does not
// see, so it cannot fail it. brk reports its failure by leaving the break
// where it was: RefusedBreak injects that. An error number from brk is
// taken for the break, and glibc's malloc then aborts with "corrupted top
// size", which no kernel makes happen.
bool has_error_numbers(const std::string& name)
{
    return name != "exit_group" && name != "set_tid_address" && name != "execve" && name != "brk";
}

// The injections need strace and the probe: a program linked as the program
// is, against its C library, which says what that C library's start-up
// does and what its messages are.
template <class Case>
class Injection : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (libc_probe.empty())
            GTEST_SKIP() << "this build does not inject failures (no --libc-probe)";
        ASSERT_FALSE(strace.empty()) << "strace was not found when this build was configured, and this test needs "
                                        "it: install strace (Debian: strace) and configure again";
        ASSERT_EQ(::access(strace.c_str(), X_OK), 0) << "cannot run strace at " << strace;
    }

    // The calls of a traced run, which writes the whole text.
    std::vector<Call> calls_of(const Invocation& call)
    {
        const Traced run = traced(call);
        EXPECT_EQ(run.outcome.status, exited(0)) << run.outcome.err;
        EXPECT_EQ(run.outcome.out, this->GetParam().output.text);
        return run.calls;
    }

    // For each call that the C library makes before main, how many times it
    // does: the calls of the probe's run without arguments, but for its
    // exit. The program's calls begin with them, or the probe is not linked
    // as the program is.
    std::map<std::string, int> start_up(const std::vector<Call>& program_calls)
    {
        Invocation call;
        call.command = {libc_probe};
        const Traced probe = traced(call);
        EXPECT_EQ(probe.outcome.status, exited(0)) << probe.outcome.err;
        std::vector<std::string> names = names_of(probe.calls);
        if (!names.empty() && names.back() == "exit_group")
            names.pop_back();
        const std::vector<std::string> program_names = names_of(program_calls);
        EXPECT_TRUE(program_names.size() > names.size() &&
                    std::equal(names.begin(), names.end(), program_names.begin()))
            << "the program's calls do not begin with its C library's start-up\n  start-up: "
            << testing::PrintToString(names) << "\n  program: " << testing::PrintToString(program_names);
        std::map<std::string, int> uses;
        for (const std::string& name : names)
            uses[name]++;
        return uses;
    }

    // The C library's message for an error number, as the probe gives it.
    std::string message_for(int error)
    {
        Invocation call;
        call.command = {libc_probe, std::to_string(error)};
        const Outcome outcome = run(call);
        EXPECT_EQ(outcome.status, exited(0)) << outcome.err;
        return outcome.out.substr(0, outcome.out.find('\n'));
    }

    // Runs the program with strace making one use of a call fail as FAILURE
    // says, and checks that the run ended honestly and the call did fail.
    // Returns the calls of that name that the run made.
    std::vector<Call> expect_honest(const Call& call, int use, const std::string& failure, const Invocation& invocation,
                       const Expectation& expected)
    {
        const Traced run = traced(invocation, {"-e", "trace=" + call.name, "-e",
                                             "inject=" + call.name + ":" + failure + ":when=" + std::to_string(use)});
        Outcome outcome = run.outcome;
        // strace warns, on the standard error it shares with the program,
        // that a 32-bit process would get only part of a large value.
        const size_t line_end = outcome.err.find('\n');
        if (outcome.err.substr(0, line_end).find("strace: Injected return value ") != std::string::npos)
            outcome.err.erase(0, line_end + 1);
        const std::string what = call.name + " use " + std::to_string(use) + " of " + call.name + call.rest +
                                 ", failing with " + failure;
        EXPECT_TRUE(ends_honestly(outcome, expected))
            << what << ": " << outcome.status << ", standard output " << testing::PrintToString(outcome.out)
            << ", standard error " << testing::PrintToString(outcome.err);
        EXPECT_TRUE(run.calls.size() >= static_cast<size_t>(use) &&
                    run.calls[static_cast<size_t>(use) - 1].rest.find("(INJECTED)") != std::string::npos)
            << what << ": strace did not make it fail";
        return run.calls;
    }
};

struct InjectedErrorCase {
    std::string name;
    SuccessCase output;
    ErrorNumber error;
};

void PrintTo(const InjectedErrorCase& injected, std::ostream* os)
{
    *os << injected.name;
}

std::vector<InjectedErrorCase> injected_error_cases()
{
    std::vector<InjectedErrorCase> cases;
    for (const SuccessCase& output : output_cases())
        for (const ErrorNumber& error : kErrors)
            cases.push_back({std::string(output.name) + "_" + error.name, output, error});
    return cases;
}

class FailingCall : public Injection<InjectedErrorCase> {};

// Each use of each call that a run makes, failed in turn with the error.
TEST_P(FailingCall, EndsHonestly)
{
    const Invocation& call = GetParam().output.call;
    const std::vector<Call> calls = calls_of(call);
    const std::map<std::string, int> before_main = start_up(calls);
    const std::string message = message_for(GetParam().error.number);
    std::map<std::string, int> uses;
    for (const Call& used : calls) {
        const int use = ++uses[used.name];
        if (!has_error_numbers(used.name))
            continue;
        const Expectation expected{rule_for(used, use, before_main, GetParam().error.number), GetParam().output.text,
                                   message};
        expect_honest(used, use, std::string("error=") + GetParam().error.name, call, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCall, FailingCall, testing::ValuesIn(injected_error_cases()), CaseName{});

struct RefusedBreakCase {
    std::string name;
    SuccessCase output;
};

void PrintTo(const RefusedBreakCase& refused, std::ostream* os)
{
    *os << refused.name;
}

std::vector<RefusedBreakCase> refused_break_cases()
{
    std::vector<RefusedBreakCase> cases;
    for (const SuccessCase& output : output_cases())
        cases.push_back({output.name, output});
    return cases;
}

class RefusedBreak : public Injection<RefusedBreakCase> {};

// Each brk that would move the break, refused as the kernel refuses it: the
// break stays where the call before left it. The addresses are the same in
// every run, so that the break of the traced run is that of the next.
TEST_P(RefusedBreak, EndsHonestly)
{
    Invocation call = GetParam().output.call;
    call.fixed_addresses = true;
    const std::vector<Call> calls = calls_of(call);
    const std::map<std::string, int> before_main = start_up(calls);
    const std::string message = message_for(ENOMEM);
    int use = 0;
    std::string old_break;  // unknown before the first brk
    for (const Call& used : calls) {
        if (used.name != "brk")
            continue;
        use++;
        const std::string asked = used.rest.substr(1, used.rest.find(')') - 1);
        if (!old_break.empty() && asked != "NULL" && asked != old_break) {
            const Expectation expected{rule_for(used, use, before_main, ENOMEM), GetParam().output.text, message};
            const std::vector<Call> breaks = expect_honest(used, use, "retval=" + old_break, call, expected);
            EXPECT_TRUE(breaks.size() >= static_cast<size_t>(use) &&
                        result_of(breaks[static_cast<size_t>(use) - 2]) == old_break)
                << "the break moved from " << old_break << " between runs";
        }
        old_break = result_of(used);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCall, RefusedBreak, testing::ValuesIn(refused_break_cases()), CaseName{});

// What it shares with its caller ------------------------------------------

// A new empty folder, removed again with all it holds when this goes out of scope.
class TempFolder {
public:
    TempFolder() : path_(temp_dir() + "/fixedtext-test-XXXXXX")
    {
        if (::mkdtemp(path_.data()) == nullptr)
            fail("mkdtemp");
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() { (void)::nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

    // A new empty folder inside this one.
    std::string make(const std::string& name) const
    {
        const std::string path = path_ + "/" + name;
        if (::mkdir(path.c_str(), 0700) != 0)
            fail("mkdir");
        return path;
    }

private:
    static int remove_entry(const char* path, const struct stat*, int, struct FTW*)
    {
        (void)::remove(path);
        return 0;
    }
    std::string path_;
};

// The names in a folder, in order.
std::string entries(const std::string& path)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir)
        fail("opendir");
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names)
        list += " " + name;
    return list;
}

void write_all(const Fd& fd, const std::string& data)
{
    if (::write(fd.get(), data.data(), data.size()) != static_cast<ssize_t>(data.size()))
        fail("write");
}

// What a pipe or terminal holds for its reader now, without waiting for more.
std::string waiting_input(const Fd& fd)
{
    std::string data;
    pollfd ready{fd.get(), POLLIN, 0};
    while (poll_again_on_signal(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
        char buffer[4096];
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

// Where a file's shared offset stands, and what a reader gets from there.
std::string offset_and_rest(const Fd& fd)
{
    const off_t offset = ::lseek(fd.get(), 0, SEEK_CUR);
    std::string rest;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) > 0;)
        rest.append(buffer, static_cast<size_t>(n));
    return "at " + std::to_string(offset) + ": " + rest;
}

// Where the shared offset of a file opened for writing stands, and all the
// file holds, as read through another open file of it.
std::function<std::string(const Fd&)> offset_and_contents(const Fd& reader)
{
    return [fd = reader.get()](const Fd& writer) {
        return "at " + std::to_string(::lseek(writer.get(), 0, SEEK_CUR)) + ": " + file_contents(fd);
    };
}

std::string flags_of(const Fd& fd)
{
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0)
        fail("fcntl(F_GETFL)");
    return std::string((flags & O_NONBLOCK) != 0 ? "O_NONBLOCK" : "blocking") +
           ((flags & O_APPEND) != 0 ? ", O_APPEND" : "");
}

std::string modes_of(const Fd& terminal)
{
    termios modes{};
    if (::tcgetattr(terminal.get(), &modes) != 0)
        fail("tcgetattr");
    std::ostringstream text;
    text << std::hex << "iflag " << modes.c_iflag << ", oflag " << modes.c_oflag << ", cflag " << modes.c_cflag
         << ", lflag " << modes.c_lflag << ", line " << +modes.c_line << ", cc";
    for (const cc_t c : modes.c_cc)
        text << ' ' << +c;
    text << std::dec << ", speeds " << ::cfgetispeed(&modes) << ' ' << ::cfgetospeed(&modes);
    return text.str();
}

// One run with something the caller shares with the program: the program's
// standard streams, the caller's own descriptor of the shared open file and
// anything else it holds meanwhile, and how the caller looks at what they
// share after the run, with what it must see then.
struct Scene {
    Fd streams[3];
    Invocation call;
    Fd caller;
    std::vector<Fd> held;
    std::unique_ptr<TempFolder> folder;
    std::function<std::string(const Fd& caller)> look;
    std::string expected;
};

// Standard input, output and error that the program shares with nobody.
Scene scene()
{
    Scene scene;
    scene.streams[0] = open_or_fail("/dev/null", O_RDONLY);
    scene.streams[1] = open_or_fail("/dev/null", O_WRONLY);
    scene.streams[2] = open_or_fail("/dev/null", O_WRONLY);
    return scene;
}

// The file, given data, then opened anew with these flags.
Fd file_holding(const TempFile& file, const std::string& data, int flags)
{
    write_all(open_or_fail(file.path().c_str(), O_WRONLY), data);
    return open_or_fail(file.path().c_str(), flags);
}

// printf 'second\nthird\n' | { fixedtext; cat; }
Scene input_waiting_in_pipe()
{
    Scene s = scene();
    Ends pipe = make_pipe();
    write_all(pipe.write, "second\nthird\n");
    s.caller = duplicate(pipe.read);
    s.streams[0] = std::move(pipe.read);
    s.look = waiting_input;
    s.expected = "second\nthird\n";
    return s;
}

// while read line; do fixedtext; done < list, with the first line read
Scene input_waiting_in_file()
{
    Scene s = scene();
    TempFile file;
    Fd in = file_holding(file, "first\nsecond\nthird\n", O_RDONLY);
    char first[6];
    if (::read(in.get(), first, sizeof first) != sizeof first)
        fail("read");
    s.caller = duplicate(in);
    s.streams[0] = std::move(in);
    s.look = offset_and_rest;
    s.expected = "at 6: second\nthird\n";
    return s;
}

// A line typed ahead on the terminal, before the program started.
Scene input_typed_ahead()
{
    Scene s = scene();
    Pty pty = make_pty();
    write_all(pty.master, "typed ahead\n");
    pollfd ready{pty.terminal.get(), POLLIN, 0};
    if (poll_again_on_signal(&ready, 1, static_cast<int>(std::chrono::milliseconds(time_limit).count())) != 1)
        fail("poll for the typed line");
    s.caller = duplicate(pty.terminal);
    s.streams[0] = std::move(pty.terminal);
    s.held.push_back(std::move(pty.master));
    s.look = waiting_input;
    s.expected = "typed ahead\n";
    return s;
}

// fixedtext on an interactive terminal: all three streams on it.
Scene terminal_modes()
{
    Scene s = scene();
    Pty pty = make_pty();
    for (Fd& stream : s.streams)
        stream = duplicate(pty.terminal);
    s.caller = std::move(pty.terminal);
    s.held.push_back(std::move(pty.master));
    s.look = modes_of;
    s.expected = modes_of(s.caller);
    return s;
}

// Standard output is OUT, open on FILE, which holds DATA: afterwards the
// file holds DATA and then the text, and the shared offset is at its end.
Scene text_after(const TempFile& file, Fd out, const std::string& data)
{
    Scene s = scene();
    s.caller = duplicate(out);
    s.streams[1] = std::move(out);
    s.held.push_back(open_or_fail(file.path().c_str(), O_RDONLY));
    s.look = offset_and_contents(s.held.back());
    s.expected = "at " + std::to_string(data.size() + kText.size()) + ": " + data + kText;
    return s;
}

// { echo header; fixedtext; } > report
Scene text_after_data()
{
    TempFile file;
    Fd out = open_or_fail(file.path().c_str(), O_WRONLY);
    write_all(out, "header\n");
    return text_after(file, std::move(out), "header\n");
}

// fixedtext >> report, where report already holds a line. The caller's
// offset is at the start: only O_APPEND puts the text after the line.
Scene text_appended()
{
    TempFile file;
    return text_after(file, file_holding(file, "earlier\n", O_WRONLY | O_APPEND), "earlier\n");
}

// Run in an empty working folder, with HOME and TMPDIR empty folders too.
Scene empty_folders()
{
    Scene s = scene();
    s.folder = std::make_unique<TempFolder>();
    const std::vector<std::string> folders{s.folder->make("work"), s.folder->make("home"), s.folder->make("tmp")};
    s.call.dir = folders[0];
    s.call.env = {"PATH=/usr/bin:/bin", "HOME=" + folders[1], "TMPDIR=" + folders[2]};
    s.look = [folders](const Fd&) {
        return "work:" + entries(folders[0]) + "; home:" + entries(folders[1]) + "; tmp:" + entries(folders[2]);
    };
    s.expected = "work:; home:; tmp:";
    return s;
}

enum class Kind { Pipe, File, Terminal };

// Standard stream `which` is a pipe, file or terminal whose open file the
// caller has given the flags `flags`, and the caller looks at them again
// through its own descriptor of the same open file.
Scene flags_kept(int which, Kind kind, int flags)
{
    Scene s = scene();
    const bool input = which == 0;
    Fd stream;
    switch (kind) {
    case Kind::Pipe: {
        Ends pipe = make_pipe();
        stream = std::move(input ? pipe.read : pipe.write);
        s.held.push_back(std::move(input ? pipe.write : pipe.read));
        break;
    }
    case Kind::File:
        stream = open_or_fail(TempFile().path().c_str(), input ? O_RDONLY : O_WRONLY);
        break;
    case Kind::Terminal: {
        Pty pty = make_pty();
        stream = std::move(pty.terminal);
        s.held.push_back(std::move(pty.master));
        break;
    }
    }
    if (::fcntl(stream.get(), F_SETFL, flags) != 0)
        fail("fcntl(F_SETFL)");
    s.caller = duplicate(stream);
    s.streams[which] = std::move(stream);
    s.look = flags_of;
    s.expected = flags_of(s.caller);
    return s;
}

struct SceneCase {
    std::string name;
    std::function<Scene()> set_up;
};

std::vector<SceneCase> scene_cases()
{
    std::vector<SceneCase> cases{
        {"WaitingPipeInputStaysUnread", input_waiting_in_pipe},
        {"WaitingFileInputStaysUnreadAndItsOffsetStays", input_waiting_in_file},
        {"TypedAheadInputStaysUnread", input_typed_ahead},
        {"TerminalModesStay", terminal_modes},
        {"TextFollowsTheDataAtTheOffset", text_after_data},
        {"TextIsAppendedToTheData", text_appended},
        {"NothingLeftInWorkingFolderHomeOrTmpdir", empty_folders},
    };
    const char* const streams[] = {"Stdin", "Stdout", "Stderr"};
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::Pipe, "Pipe"}, {Kind::File, "File"}, {Kind::Terminal, "Terminal"}};
    for (int which = 0; which < 3; which++) {
        for (const auto& [kind, kind_name] : kinds) {
            const std::string name = std::string(streams[which]) + kind_name;
            cases.push_back({name + "FlagsStayClear", [which, kind = kind] {
                                 return flags_kept(which, kind, 0);
                             }});
            cases.push_back({name + "FlagsStayNonblockingAppend",
                             [which, kind = kind] { return flags_kept(which, kind, O_NONBLOCK | O_APPEND); }});
        }
    }
    return cases;
}

void PrintTo(const SceneCase& scene_case, std::ostream* os)
{
    *os << scene_case.name;
}

class SharedWithCaller : public testing::TestWithParam<SceneCase> {};

// The program runs while the caller holds its side of what they share;
// afterwards the caller finds it as it left it, with at most the text added.
TEST_P(SharedWithCaller, IsAsTheCallerLeftIt)
{
    Scene s = GetParam().set_up();
    const auto deadline = Clock::now() + time_limit;
    const pid_t pid = spawn(s.call, {s.streams[0].get(), s.streams[1].get(), s.streams[2].get()});
    for (Fd& stream : s.streams)
        stream.reset();
    EXPECT_EQ(finish({pid}, {}, deadline).front(), exited(0));
    EXPECT_EQ(s.look(s.caller), s.expected);
}

INSTANTIATE_TEST_SUITE_P(Pipeline, SharedWithCaller, testing::ValuesIn(scene_cases()), CaseName{});

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    int first = 1;
    for (; first < argc; first++) {
        const std::string arg = argv[first];
        if (arg == "--") {
            first++;
            break;
        }
        const std::string value = arg.substr(arg.find('=') + 1);
        if (arg.rfind("--strace=", 0) == 0) {
            counts_writes = true;
            strace = value;
        } else if (arg.rfind("--libc-probe=", 0) == 0) {
            libc_probe = value;
        } else if (arg.rfind("--time-limit=", 0) == 0 && !value.empty() &&
                   value.find_first_not_of("0123456789") == std::string::npos) {
            time_limit = std::chrono::seconds(std::stol(value));
        } else {
            break;
        }
    }
    program_command.assign(argv + first, argv + argc);
    // Some runs start in a folder of their own.
    if (!program_command.empty()) {
        if (char* path = ::realpath(program_command.back().c_str(), nullptr)) {
            program_command.back() = path;
            ::free(path);
        }
    }
    // Listing the tests needs no program.
    if (program_command.empty() && !GTEST_FLAG_GET(list_tests)) {
        (void)std::fprintf(stderr,
                           "usage: %s [GTEST_OPTION...] [--strace=STRACE] [--libc-probe=PROBE] "
                           "[--time-limit=SECONDS] [--] [LAUNCHER...] PROGRAM\n",
                           argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
