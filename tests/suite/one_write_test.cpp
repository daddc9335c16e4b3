// One write: the program writes its text with one call, so that runs
// sharing a pipe never tear each other's text, as strace counts it.

#include "harness.h"

#include <fcntl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace suite {
namespace {

// Many runs at once, all writing into one pipe: each run's text arrives
// whole, because it is one write of fewer than PIPE_BUF bytes.
void many_runs_at_once_never_tear_each_others_text()
{
    constexpr int kRuns = 300;
    ASSERT_LE(kRuns * kText.size(), size_t{65536}) << "all runs fit in a pipe's buffer, so none waits for the reader";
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

[[maybe_unused]] const bool shared_pipe =
    test_where_possible("SharedPipe", "ManyRunsAtOnceNeverTearEachOthersText", {Capability::Streams},
                        many_runs_at_once_never_tear_each_others_text, __FILE__, __LINE__);

// The results of the calls that wrote to standard output, as strace logged
// them, such as "writev(1, [...], 2) = 80".
std::vector<long> stdout_writes(const std::vector<Call>& calls)
{
    std::vector<long> results;
    for (const Call& call : calls)
        if (writes_to_stdout(call) && !result_of(call).empty())
            results.push_back(std::stol(result_of(call)));
    return results;
}

class OneWrite : public testing::TestWithParam<SuccessCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OneWrite);

TEST_P(OneWrite, CarriesTheWholeText)
{
    ASSERT_TRUE(strace_runs());
    Invocation call = GetParam().call;
    call.env.emplace_back("ASAN_OPTIONS=detect_leaks=0");  // LeakSanitizer cannot run under a tracer
    const Traced run = traced(call, {"-e", "trace=write,writev,pwrite64,pwritev,pwritev2"});
    ASSERT_EQ(run.outcome.status, exited(0)) << run.outcome.err;
    EXPECT_EQ(run.outcome.out, GetParam().text);
    EXPECT_EQ(stdout_writes(run.calls), std::vector<long>{static_cast<long>(kText.size())});
}

INSTANTIATE_TEST_SUITE_P(Output, OneWrite, testing::ValuesIn(possible(output_cases(), {Capability::Strace})),
                         CaseName{});

}  // namespace
}  // namespace suite
