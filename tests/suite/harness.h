// The harness of the suite, in the tests' own terms: an invocation of the
// built fixedtext, with its arguments, environment and all three standard
// streams; its outcome, the bytes it wrote to standard output and standard
// error and how it ended; and a run traced by strace. Also what the
// platform can do, so that a case is registered only where it can run, and
// what main.cpp reads from the command line. Beneath it is process.h.

#ifndef FIXEDTEXT_SUITE_HARNESS_H
#define FIXEDTEXT_SUITE_HARNESS_H

#include "expected_output.h"
#include "process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace suite {

// From the command line: how to start the program, strace, and the probe
// of the program's C library if this build injects failures.
extern std::vector<std::string> program_command;
extern std::string strace;
extern std::string libc_probe;

// Far longer than the program needs even under a sanitizer or an emulator;
// a run that takes this long is waiting for something, such as input that
// never comes. Every wait and every read of a run ends at its deadline.
// A launcher that is a whole runtime, started 300 times at once on a small
// machine, needs longer: --time-limit sets it.
extern std::chrono::seconds time_limit;

// What a platform can do that some cases need. The build claims what its
// platform can in FIXEDTEXT_SUITE_CAN, such as "terminal,streams", both
// when the tests are listed and when they run; a case that needs what the
// platform does not claim is never registered there, and a case that needs
// what it claims fails if it cannot run.
enum class Capability {
    Terminal,        // terminal: a terminal as a standard stream is one to the program
    Streams,         // streams: the standard streams are the caller's own open files, not a runtime's copies
    ClosedStdout,    // closed-stdout: a standard output the caller closed is closed to the program
    Sigpipe,         // sigpipe: SIGPIPE at its default disposition ends the program
    Strace,          // strace: strace sees the program's own system calls
    FaultInjection,  // fault-injection: strace can fail each of them, as the probe's C library reports
};
using Needs = std::vector<Capability>;

// Whether the platform claims all of NEEDS. Exits with status 2 if
// FIXEDTEXT_SUITE_CAN names something else.
bool can(const Needs& needs);

// The cases of a table that the platform can run: those whose needs, and
// ALSO, it claims.
template <class Case>
std::vector<Case> possible(std::vector<Case> cases, const Needs& also = {})
{
    cases.erase(std::remove_if(cases.begin(), cases.end(), [&](const Case& c) { return !can(c.needs) || !can(also); }),
                cases.end());
    return cases;
}

// Registers a test of no table, SUITE.NAME, whose BODY needs NEEDS, where
// the platform can run it. The value is for a static initialiser.
bool test_where_possible(const char* suite, const char* name, const Needs& needs, void (*body)(), const char* file,
                         int line);

// The text that fixedtext writes, as tests/expected_output holds it.
inline const std::string kText = FIXEDTEXT_EXPECTED_OUTPUT;

// A terminal shows each line break as carriage return and line feed (ONLCR).
std::string on_terminal(const std::string& text);
inline const std::string kTextOnTerminal = on_terminal(kText);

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

// A run that writes the whole text, the text it writes and what it needs:
// the outputs of output_cases() are run by the tests of one write and of
// the injected failures too.
struct SuccessCase {
    const char* name;
    Invocation call;
    std::string text = kText;
    Needs needs = {};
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
