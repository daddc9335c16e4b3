// Every call's failure: strace fails each use of each system call that a
// run makes, in turn, and the run must still end honestly.

#include "harness.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace suite {
namespace {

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
    if (writes_to_stdout(call))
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
const ErrorNumber kErrors[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
                               {"EFBIG", EFBIG}, {"EAGAIN", EAGAIN}, {"EINTR", EINTR},
                               {"EBADF", EBADF}, {"EPIPE", EPIPE},   {"EPERM", EPERM}};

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
const Needs kInjection{Capability::Strace, Capability::FaultInjection};

template <class Case>
class Injection : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(libc_probe.empty()) << "this build injects failures, but was given no --libc-probe";
        ASSERT_TRUE(strace_runs());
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
        const std::string what =
            call.name + " use " + std::to_string(use) + " of " + call.name + call.rest + ", failing with " + failure;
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
    Needs needs = {};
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
            cases.push_back({std::string(output.name) + "_" + error.name, output, error, output.needs});
    return cases;
}

class FailingCall : public Injection<InjectedErrorCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FailingCall);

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

INSTANTIATE_TEST_SUITE_P(EveryCall, FailingCall, testing::ValuesIn(possible(injected_error_cases(), kInjection)),
                         CaseName{});

struct RefusedBreakCase {
    std::string name;
    SuccessCase output;
    Needs needs = {};
};

void PrintTo(const RefusedBreakCase& refused, std::ostream* os)
{
    *os << refused.name;
}

std::vector<RefusedBreakCase> refused_break_cases()
{
    std::vector<RefusedBreakCase> cases;
    for (const SuccessCase& output : output_cases())
        cases.push_back({output.name, output, output.needs});
    return cases;
}

class RefusedBreak : public Injection<RefusedBreakCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RefusedBreak);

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

INSTANTIATE_TEST_SUITE_P(EveryCall, RefusedBreak, testing::ValuesIn(possible(refused_break_cases(), kInjection)),
                         CaseName{});

}  // namespace
}  // namespace suite
