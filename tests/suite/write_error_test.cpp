// Write errors: a run whose text is lost reports it and exits 1, or dies of
// SIGPIPE as a caller that left SIGPIPE at its default asks.

#include "harness.h"

#include <signal.h>

#include <string>
#include <vector>

namespace suite {
namespace {

struct WriteErrorCase {
    const char* name;
    Output output;
    bool ignore_sigpipe;
    std::string status;
    std::string err;
    Needs needs = {};
};

class WriteError : public testing::TestWithParam<WriteErrorCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WriteError);  // where the streams are a runtime's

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
    testing::ValuesIn(possible(
        std::vector<WriteErrorCase>{
            {"FullDevice", Output::FullDevice, false, exited(1), "fixedtext: write error: No space left on device\n"},
            {"StdoutClosed",
             Output::Closed,
             false,
             exited(1),
             "fixedtext: write error: Bad file descriptor\n",
             {Capability::ClosedStdout}},
            {"ReaderGoneSigpipeIgnored", Output::GonePipe, true, exited(1), "fixedtext: write error: Broken pipe\n"},
            {"ReaderGoneSigpipeDefault", Output::GonePipe, false, killed_by(SIGPIPE), "", {Capability::Sigpipe}},
            {"FullNonblockingPipe", Output::FullNonblockingPipe, false, exited(1),
             "fixedtext: write error: Resource temporarily unavailable\n"}},
        {Capability::Streams})),
    CaseName{});

// With standard error unusable too, the message is lost, but the status
// still tells the caller; the program neither hangs nor crashes.
struct LostReportCase {
    const char* name;
    Output output;
    Output error;
    Needs needs = {};
};

class LostReport : public testing::TestWithParam<LostReportCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LostReport);

TEST_P(LostReport, StillExitsOne)
{
    Invocation call = with_output(GetParam().output);
    call.error = GetParam().error;
    EXPECT_EQ(run(call).status, exited(1));
}

INSTANTIATE_TEST_SUITE_P(Output, LostReport,
                         testing::ValuesIn(possible(
                             std::vector<LostReportCase>{
                                 {"FullDeviceStderrClosed", Output::FullDevice, Output::Closed},
                                 {"FullDeviceStderrFull", Output::FullDevice, Output::FullDevice},
                                 {"ClosedStderrClosed", Output::Closed, Output::Closed, {Capability::ClosedStdout}},
                                 {"ClosedStderrFull", Output::Closed, Output::FullDevice, {Capability::ClosedStdout}}},
                             {Capability::Streams})),
                         CaseName{});

}  // namespace
}  // namespace suite
