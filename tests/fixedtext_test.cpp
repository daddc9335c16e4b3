// Runs the built fixedtext as a caller would, in control of its arguments,
// environment and all three standard streams, and checks the bytes it
// writes to standard output and standard error and how it ends. A cross
// build starts the program through the emulator that runs this suite.

#include "program_under_test.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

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

// Far longer than the program needs even under a sanitizer; a run that takes
// this long is waiting for something, such as input that never comes.
constexpr std::chrono::seconds kTimeLimit{10};

enum class Input { Closed, Empty, Terminal, SilentPipe };
enum class Output { File, Pipe, Terminal, Closed, FullDevice, GonePipe };

struct Invocation {
    std::vector<std::string> args;
    std::vector<std::string> env{"PATH=/usr/bin:/bin"};
    Input input = Input::Empty;
    Output output = Output::File;
    Output error = Output::File;
    bool ignore_sigpipe = false;
    std::vector<std::string> tracer;  // a command that runs the program, such as strace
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

// A new empty file, removed again when this goes out of scope.
class TempFile {
public:
    TempFile()
    {
        const char* dir = ::getenv("TMPDIR");
        path_ = std::string(dir != nullptr && *dir != '\0' ? dir : P_tmpdir) + "/fixedtext-test-XXXXXX";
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

// Reads from the start of a file, or all a pipe or terminal still holds.
// A terminal's master end reports EIO once the program's end is closed.
std::string read_all(const Fd& fd)
{
    (void)::lseek(fd.get(), 0, SEEK_SET);  // fails harmlessly on a pipe or terminal
    std::string data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0)
            data.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno == EIO)
            return data;
        else if (errno != EINTR)
            fail("read");
    }
}

// In the child: puts the three streams in place and runs the command.
// Only async-signal-safe calls from here on.
[[noreturn]] void exec_child(const int (&streams)[3], const char* path, char* const argv[],
                             char* const envp[], bool ignore_sigpipe)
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

    struct sigaction action {};
    action.sa_handler = ignore_sigpipe ? SIG_IGN : SIG_DFL;
    sigset_t none;
    sigemptyset(&none);
    if (::sigaction(SIGPIPE, &action, nullptr) != 0 || ::sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
        ::_exit(126);

    ::execve(path, argv, envp);
    ::_exit(127);
}

std::string wait_bounded(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done < 0 && errno != EINTR)
            fail("waitpid");
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            (void)::kill(pid, SIGKILL);
            (void)::waitpid(pid, &status, 0);
            return "timed out";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (WIFEXITED(status))
        return exited(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return killed_by(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// The ends of an output stream: the program's, and ours to read it back.
// An empty program end leaves the stream closed; an empty back end, unread.
struct Sink {
    Fd program_end;
    Fd back;
};

Sink make_sink(Output output)
{
    Sink sink;
    switch (output) {
    case Output::File:
        sink.program_end = temp_file();
        sink.back = duplicate(sink.program_end);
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
    }
    return sink;
}

// Starts the invocation's command with the given standard streams: the
// program, run by the emulator if there is one, run by the tracer if asked.
pid_t spawn(const Invocation& call, const int (&streams)[3])
{
    const std::vector<std::string> launcher = FIXEDTEXT_LAUNCHER;
    std::vector<std::string> arg_strings = call.tracer;
    arg_strings.insert(arg_strings.end(), launcher.begin(), launcher.end());
    const bool direct = arg_strings.empty();
    const std::string path = direct ? FIXEDTEXT_PROGRAM : arg_strings.front();
    arg_strings.emplace_back(direct ? "fixedtext" : FIXEDTEXT_PROGRAM);
    arg_strings.insert(arg_strings.end(), call.args.begin(), call.args.end());
    std::vector<std::string> env_strings = call.env;
    const std::vector<char*> argv = pointers(arg_strings);
    const std::vector<char*> envp = pointers(env_strings);

    const pid_t pid = ::fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0)
        exec_child(streams, path.c_str(), argv.data(), envp.data(), call.ignore_sigpipe);
    return pid;
}

Outcome run(const Invocation& call)
{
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
    outcome.status = wait_bounded(pid);
    held_open.reset();
    if (out.back.get() >= 0)
        outcome.out = read_all(out.back);
    if (err.back.get() >= 0)
        outcome.err = read_all(err.back);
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
        WriteErrorCase{"ReaderGoneSigpipeDefault", Output::GonePipe, false, killed_by(SIGPIPE), ""}),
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

    const std::string out = read_all(pipe.read);
    int succeeded = 0;
    for (const pid_t pid : pids)
        succeeded += wait_bounded(pid) == exited(0);
    EXPECT_EQ(succeeded, kRuns);
    EXPECT_EQ(read_all(err.back), "");
    ASSERT_EQ(out.size(), kRuns * kText.size());
    for (size_t at = 0; at < out.size(); at += kText.size())
        ASSERT_EQ(out.substr(at, kText.size()), kText) << "torn text at byte " << at;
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
        const bool writes = name == "write" || name == "writev" || name == "pwrite64" || name == "pwritev" ||
                            name == "pwritev2";
        const size_t result = line.rfind(" = ");
        if (writes && line.compare(paren, 4, "(1, ") == 0 && result != std::string::npos)
            results.push_back(std::stol(line.substr(result + 3)));
    }
    return results;
}

class OneWrite : public testing::TestWithParam<SuccessCase> {};

TEST_P(OneWrite, CarriesTheWholeText)
{
    const std::string strace = FIXEDTEXT_STRACE;
    if (strace.empty())
        GTEST_SKIP() << "strace was not found when this test was built";
    TempFile trace;
    Invocation call = GetParam().call;
    call.tracer = {strace, "-qq", "-e", "trace=write,writev,pwrite64,pwritev,pwritev2", "-e", "signal=none",
                   "-o", trace.path(), "--"};
    call.env.emplace_back("ASAN_OPTIONS=detect_leaks=0");  // LeakSanitizer cannot run under a tracer
    const Outcome outcome = run(call);
    ASSERT_EQ(outcome.status, exited(0)) << outcome.err;
    EXPECT_EQ(outcome.out, GetParam().text);
    EXPECT_EQ(stdout_writes(read_all(trace.release())), std::vector<long>{80});
}

INSTANTIATE_TEST_SUITE_P(Output, OneWrite, testing::ValuesIn(output_cases()), CaseName{});

}  // namespace
