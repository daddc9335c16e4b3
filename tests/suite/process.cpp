/*
 * Opens files, pipes and terminals, starts commands on them and collects how they end. Descriptors
 * are opened close-on-exec, so of these a started command keeps just the standard streams put in
 * place for it. start() forks and returns a pid; finish() then takes the pids with the streams to
 * read, and reaps each process, by force once the deadline has passed. In the parent a failed call
 * throws through fail(), while the child can only report by exit code: 126 if its setup fails, 127
 * if execve does.
 */
#include "process.h"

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
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace suite {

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
    // errno is read here, so callers must come straight from the failed call, with nothing between
    // that could change it.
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
    // The copy shares the open file, so its offset and status flags are seen through both
    // descriptors; only close-on-exec belongs to each.
    Fd copy(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (copy.get() < 0)
        fail("fcntl(F_DUPFD_CLOEXEC)");
    return copy;
}

std::string temp_dir()
{
    const char* dir = ::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, since it would otherwise put the files in the root folder.
    return dir != nullptr && *dir != '\0' ? dir : P_tmpdir;
}

Fd temp_file()
{
    // The descriptor is moved out before the temporary's destructor unlinks the name, so the file
    // lives on until that descriptor is closed.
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
    // O_NOCTTY, here and on the other end, keeps the terminal from becoming this process's
    // controlling terminal.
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
        // The bytes gathered so far are the next offset: a file of 5000 bytes gives 4096 at 0, 904
        // at 4096, then 0 at 5000, which ends the loop.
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
[[noreturn]] void exec_child(const int (&streams)[3], const Command& command, char* const argv[], char* const envp[])
{
    // Lift every end above 2 first, so that no dup2 overwrites one still needed.
    int lifted[3];
    for (int i = 0; i < 3; i++) {
        // With streams {1, 0, 2}, a direct dup2(1, 0) would destroy the 0 meant for standard
        // output. The lifted copies close at execve, but dup2 clears that flag on 0 to 2.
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

    // An ignored signal and the signal mask both survive execve, so they are set outright rather
    // than inherited from the caller.
    struct sigaction action {};
    action.sa_handler = command.ignore_sigpipe ? SIG_IGN : SIG_DFL;
    sigset_t none;
    sigemptyset(&none);
    if (::sigaction(SIGPIPE, &action, nullptr) != 0 || ::sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
        ::_exit(126);

    // This comes before execve, so a relative command path is looked up from the new folder.
    if (!command.dir.empty() && ::chdir(command.dir.c_str()) != 0)
        ::_exit(126);
    if (command.fixed_addresses) {
        // This argument only asks for the current persona; the added flag takes effect at the
        // execve below.
        const int persona = ::personality(0xffffffff);
        if (persona < 0 || ::personality(static_cast<unsigned int>(persona) | ADDR_NO_RANDOMIZE) < 0)
            ::_exit(126);
    }
    ::execve(command.path.c_str(), argv, envp);
    ::_exit(127);
}

}  // namespace

int poll_again_on_signal(pollfd* fds, size_t count, Clock::time_point deadline)
{
    for (;;) {
        // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on 0. A deadline already
        // past is clamped to 0, which still polls once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
        const int ready = ::poll(fds, count, timeout);
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}

namespace {

// The result is never empty, which lets finish() take an empty status to mean a process not yet
// reaped.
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
        // Output wakes poll early, but a process's end does not, hence the short look while one
        // runs.
        if (poll_again_on_signal(open.data(), open.size(), std::min(deadline, Clock::now() + look)) < 0)
            fail("poll");
        for (size_t i = 0; i < open.size(); i++) {
            // Any event leads to a read, a hang-up included, as that is how the end of a stream is
            // found.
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
            // Gives 0 while the process runs. A pid already reaped must not be asked for again,
            // hence the check above.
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

// The pointers lead into the strings, which must outlive them unchanged; the null ends the list as
// execve requires.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

pid_t start(const Command& command, const int (&streams)[3])
{
    // Copied because execve takes non-const pointers, and before fork because allocating memory in
    // the child is not async-signal-safe.
    std::vector<std::string> arg_strings = command.argv;
    std::vector<std::string> env_strings = command.env;
    const std::vector<char*> argv = pointers(arg_strings);
    const std::vector<char*> envp = pointers(env_strings);

    const pid_t pid = ::fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0)
        exec_child(streams, command, argv.data(), envp.data());
    (void)::setpgid(pid, pid);  // as the child does, whichever comes first
    return pid;
}

}  // namespace suite
