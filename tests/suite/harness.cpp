#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/personality.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace suite {

std::vector<std::string> program_command;
bool counts_writes = false;
std::string strace;
std::string libc_probe;

std::chrono::seconds time_limit{10};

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

Fd temp_file()
{
    return TempFile().release();
}

Ends make_pipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe2");
    return {Fd(fds[0]), Fd(fds[1])};
}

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

namespace {

// In the child: puts the three streams in place and runs the command.
// Only async-signal-safe calls from here on.
[[noreturn]] void exec_child(const int (&streams)[3], const char* path, char* const argv[], char* const envp[],
                             bool ignore_sigpipe, const char* dir, bool fixed_addresses)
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

}  // namespace

int poll_again_on_signal(pollfd* fds, size_t count, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
        const int ready = ::poll(fds, count, timeout);
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}

namespace {

std::string describe(int status)
{
    if (WIFEXITED(status))
        return exited(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return killed_by(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

}  // namespace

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
        const auto look = running > 0 ? std::chrono::milliseconds(1) : std::chrono::milliseconds(100);
        if (poll_again_on_signal(open.data(), open.size(), std::min(deadline, Clock::now() + look)) < 0)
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

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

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
    Fd in;         // the program's end; an empty Fd leaves that stream closed
    Fd held_open;  // our end of its input: never written, closed only after it ends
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

bool writes_to_stdout(const Call& call)
{
    const std::string& name = call.name;
    return (name == "write" || name == "writev" || name == "pwrite64" || name == "pwritev" || name == "pwritev2") &&
           call.rest.rfind("(1, ", 0) == 0;
}

testing::AssertionResult strace_runs()
{
    if (strace.empty())
        return testing::AssertionFailure() << "strace was not found when this build was configured, and this test "
                                              "needs it: install strace (Debian: strace) and configure again";
    if (::access(strace.c_str(), X_OK) != 0)
        return testing::AssertionFailure() << "cannot run strace at " << strace << ", which this test needs";
    return testing::AssertionSuccess();
}

namespace {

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

}  // namespace

std::string result_of(const Call& call)
{
    const size_t at = call.rest.rfind(" = ");
    return at == std::string::npos ? "" : call.rest.substr(at + 3, call.rest.find(' ', at + 3) - at - 3);
}

Traced traced(Invocation call, const std::vector<std::string>& options)
{
    TempFile log;
    call.tracer = {strace, "-f", "-qq", "-e", "signal=none", "-o", log.path()};
    call.tracer.insert(call.tracer.end(), options.begin(), options.end());
    call.tracer.emplace_back("--");
    Traced result;
    result.outcome = run(call);
    result.calls = calls_in(file_contents(log.release()));
    return result;
}

}  // namespace suite
