/*
 * Runs a command with chosen standard streams and gives back the bytes it wrote and how it ended.
 * run builds the input and two sinks, has spawn start the command, closes its own copies of the
 * command's ends, then collects pipes and terminals while the command runs and files after it has
 * ended. traced takes the same path with strace in front and parses the log into calls. The
 * program's command, the paths and the time limit are globals that main sets before the tests run,
 * while the platform's capabilities come from the environment, as they are needed earlier, when
 * tests are registered.
 */
#include "harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace suite {

std::vector<std::string> program_command;
std::string strace;
std::string libc_probe;

std::chrono::seconds time_limit{10};

namespace {

// The capabilities that FIXEDTEXT_SUITE_CAN claims, read once.
const std::vector<Capability>& claimed()
{
    // Filled on the first call, so that a static initialiser in another file can ask before main
    // starts.
    static const std::vector<Capability> capabilities = [] {
        const std::pair<const char*, Capability> names[] = {{"terminal", Capability::Terminal},
                                                            {"streams", Capability::Streams},
                                                            {"closed-stdout", Capability::ClosedStdout},
                                                            {"sigpipe", Capability::Sigpipe},
                                                            {"strace", Capability::Strace},
                                                            {"fault-injection", Capability::FaultInjection}};
        std::vector<Capability> found;
        const char* list = std::getenv("FIXEDTEXT_SUITE_CAN");
        std::istringstream items(list == nullptr ? "" : list);
        // An unset or empty variable gives no items and so claims nothing. Names must match
        // exactly: "strace, streams" is refused for its space, and "strace,,streams" for the empty
        // item between the commas.
        for (std::string item; std::getline(items, item, ',');) {
            const auto* name = std::find_if(std::begin(names), std::end(names),
                                            [&](const auto& known) { return item == known.first; });
            if (name == std::end(names)) {
                (void)std::fprintf(stderr, "fixedtext_test: FIXEDTEXT_SUITE_CAN: no capability is called \"%s\"\n",
                                   item.c_str());
                std::exit(2);
            }
            found.push_back(name->second);
        }
        return found;
    }();
    return capabilities;
}

class FunctionTest : public testing::Test {
public:
    explicit FunctionTest(void (*body)()) : body_(body) {}
    void TestBody() override { body_(); }

private:
    void (*body_)();
};

}  // namespace

bool can(const Needs& needs)
{
    // Read even when needs is empty, so can({}) is true but still checks the names in the
    // variable, which main relies on.
    const std::vector<Capability>& capabilities = claimed();
    return std::all_of(needs.begin(), needs.end(), [&](Capability need) {
        return std::find(capabilities.begin(), capabilities.end(), need) != capabilities.end();
    });
}

bool test_where_possible(const char* suite, const char* name, const Needs& needs, void (*body)(), const char* file,
                         int line)
{
    if (!can(needs))
        return false;
    // The factory runs long after this function has returned, so it captures the body by value.
    // Its declared return type makes testing::Test the fixture class of the suite.
    testing::RegisterTest(suite, name, nullptr, nullptr, file, line,
                          [body]() -> testing::Test* { return new FunctionTest(body); });
    return true;
}

std::string on_terminal(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        if (c == '\n')
            shown += '\r';
        shown += c;
    }
    return shown;
}

Sink make_sink(Output output)
{
    Sink sink;
    switch (output) {
    case Output::File:
        sink.program_end = temp_file();
        // A second descriptor for the file, because run resets program_end before it reads the
        // contents back.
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
        // Each write to /dev/full fails with ENOSPC. There is nothing to read back, so back stays
        // empty.
        sink.program_end = open_or_fail("/dev/full", O_WRONLY);
        break;
    case Output::GonePipe:
        sink.program_end = make_pipe().write;  // the read end is closed here: nobody will read
        break;
    case Output::FullNonblockingPipe: {
        // A reader that is there but reads nothing, and a caller that has
        // made the pipe's open file non-blocking and filled the pipe.
        Ends pipe = make_pipe();
        // The flag belongs to the open file, so the program inherits it with the descriptor.
        // Without it the loop below would block once the pipe is full.
        if (::fcntl(pipe.write.get(), F_SETFL, O_NONBLOCK) != 0)
            fail("fcntl(F_SETFL)");
        const std::string block(4096, 'x');
        // A pipe of 65536 bytes takes sixteen of these blocks, and the seventeenth write returns
        // -1. Only EAGAIN then means that the pipe is full.
        while (::write(pipe.write.get(), block.data(), block.size()) > 0) {
        }
        if (errno != EAGAIN)
            fail("write to fill the pipe");
        // With no read end open, the program's write would meet a broken pipe instead of a full
        // one.
        sink.held = std::move(pipe.read);
        sink.program_end = std::move(pipe.write);
        break;
    }
    }
    return sink;
}

pid_t spawn(const Invocation& call, const int (&streams)[3])
{
    Command command;
    command.argv = call.tracer;
    const std::vector<std::string>& launcher = call.command.empty() ? program_command : call.command;
    command.argv.insert(command.argv.end(), launcher.begin(), launcher.end());
    // Taken before the next step may replace the first argument, which is only the name that the
    // command sees.
    command.path = command.argv.front();
    // One element means no tracer and no launcher, as the invocation's own arguments are not added
    // yet. {"/b/fixedtext"} is shown as "fixedtext", but in {"emulator", "/b/fixedtext"} the first
    // name is the emulator's and stays.
    if (command.argv.size() == 1)
        command.argv.front() = "fixedtext";
    command.argv.insert(command.argv.end(), call.args.begin(), call.args.end());
    command.env = call.env;
    command.dir = call.dir;
    command.ignore_sigpipe = call.ignore_sigpipe;
    command.fixed_addresses = call.fixed_addresses;
    return start(command, streams);
}

Outcome run(const Invocation& call)
{
    // Set before the streams are made and the command is started, so that time counts towards the
    // limit too.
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
    // While our write end is open, a read of the input waits instead of seeing end of file.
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
    // The child has its own copies by now. A pipe gives end of file only when all its write ends
    // are closed, so ours must go before the reading starts.
    in.reset();
    out.program_end.reset();
    err.program_end.reset();
    Outcome outcome;
    std::vector<Reading> readings;
    // Pipes and terminals must be drained while the program runs, or it could block on a full
    // buffer. Files need no reader and are read below, after the end; a stream without a back end
    // leaves its text empty.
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

// Replaces the default environment, PATH included, rather than adding to it.
Invocation with_env(std::vector<std::string> env)
{
    Invocation call;
    call.env = std::move(env);
    return call;
}

bool writes_to_stdout(const Call& call)
{
    const std::string& name = call.name;
    // The comma and space keep other descriptors out: "(1, " matches descriptor 1 but not "(12, ".
    // The result is not looked at, so a failed write counts as well.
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
        // Skips the process id: "1234 close(1) = 0" gives the name "close" and the rest "(1) = 0".
        // A line with no parenthesis after the id is no call and is dropped.
        const size_t start = line.find_first_not_of("0123456789 ");
        const size_t paren = line.find('(');
        if (start == std::string::npos || paren == std::string::npos || paren <= start)
            continue;
        std::string name = line.substr(start, paren - start);
        // Drops lines whose text before the parenthesis is not a plain call name, such as strace's
        // own notes with spaces or angle brackets.
        if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos)
            calls.push_back({std::move(name), line.substr(paren)});
    }
    return calls;
}

}  // namespace

std::string result_of(const Call& call)
{
    // The last " = " is the one before the result, as the arguments may contain others. "(1) = -1
    // EIO (Input/output error)" gives "-1"; in "(1) = 0" no space follows, and substr stops at the
    // end of the string.
    const size_t at = call.rest.rfind(" = ");
    return at == std::string::npos ? "" : call.rest.substr(at + 3, call.rest.find(' ', at + 3) - at - 3);
}

Traced traced(Invocation call, const std::vector<std::string>& options)
{
    TempFile log;
    // The log goes to a file of its own, so that the calls do not mix with the program's standard
    // error. Signals and strace's notices are left out of it. The caller's options must come
    // before "--", which ends strace's options and starts the command.
    call.tracer = {strace, "-f", "-qq", "-e", "signal=none", "-o", log.path()};
    call.tracer.insert(call.tracer.end(), options.begin(), options.end());
    call.tracer.emplace_back("--");
    Traced result;
    result.outcome = run(call);
    result.calls = calls_in(file_contents(log.release()));
    return result;
}

}  // namespace suite
