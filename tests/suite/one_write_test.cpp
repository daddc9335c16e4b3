// One write: the program writes its text with one call, so that runs
// sharing a pipe never tear each other's text, as strace counts it.

#include "harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace suite {
namespace {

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
    call.tracer = {strace, "-qq",        "-e", "trace=write,writev,pwrite64,pwritev,pwritev2", "-e", "signal=none",
                   "-o",   trace.path(), "--"};
    call.env.emplace_back("ASAN_OPTIONS=detect_leaks=0");  // LeakSanitizer cannot run under a tracer
    const Outcome outcome = run(call);
    ASSERT_EQ(outcome.status, exited(0)) << outcome.err;
    EXPECT_EQ(outcome.out, GetParam().text);
    EXPECT_EQ(stdout_writes(file_contents(trace.release())), std::vector<long>{80});
}

INSTANTIATE_TEST_SUITE_P(Output, OneWrite, testing::ValuesIn(output_cases()), CaseName{});

}  // namespace
}  // namespace suite
