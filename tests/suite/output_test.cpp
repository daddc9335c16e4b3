// Runs that write the whole text: to each kind of output, and with any
// arguments, standard input or environment.

#include "harness.h"

#include <string>
#include <vector>

namespace suite {

// Each kind of output that a run writes the whole text to.
std::vector<SuccessCase> output_cases()
{
    return {SuccessCase{"File", with_output(Output::File)}, SuccessCase{"Pipe", with_output(Output::Pipe)},
            SuccessCase{"Terminal", with_output(Output::Terminal), kTextOnTerminal, {Capability::Terminal}}};
}

namespace {

class Succeeds : public testing::TestWithParam<SuccessCase> {};

// With standard input a terminal or a pipe held open, any read would block,
// so a program that reads runs into the time limit instead of ending.
TEST_P(Succeeds, WritesExactlyTheText)
{
    const Outcome outcome = run(GetParam().call);
    EXPECT_EQ(outcome.status, exited(0));
    EXPECT_EQ(outcome.out, GetParam().text);
    EXPECT_EQ(outcome.err, "");
}

INSTANTIATE_TEST_SUITE_P(Output, Succeeds, testing::ValuesIn(possible(output_cases())), CaseName{});

INSTANTIATE_TEST_SUITE_P(Arguments, Succeeds,
                         testing::Values(SuccessCase{"None", with_args({})}, SuccessCase{"Help", with_args({"--help"})},
                                         SuccessCase{"Version", with_args({"--version"})},
                                         SuccessCase{"ShortOptions", with_args({"-h", "-n", "-e", "-v"})},
                                         SuccessCase{"DashAndDoubleDash", with_args({"-", "--"})},
                                         SuccessCase{"EmptyStrings", with_args({"", ""})},
                                         SuccessCase{"FormatDirectives", with_args({"%s%n%d", "\\n"})},
                                         SuccessCase{"InvalidUtf8", with_args({"\xff\xfe", "\xc3\x28", "\x80"})},
                                         SuccessCase{"Long", with_args({std::string(100000, 'x')})},
                                         SuccessCase{"Many", with_args(std::vector<std::string>(5000, "aaaaaaaaa"))}),
                         CaseName{});

INSTANTIATE_TEST_SUITE_P(
    Input, Succeeds,
    testing::ValuesIn(possible(std::vector<SuccessCase>{
        SuccessCase{"Closed", with_input(Input::Closed), kText, {Capability::Streams}},
        SuccessCase{"Empty", with_input(Input::Empty), kText, {Capability::Streams}},
        SuccessCase{"Terminal", with_input(Input::Terminal), kText, {Capability::Streams, Capability::Terminal}},
        SuccessCase{"SilentPipe", with_input(Input::SilentPipe), kText, {Capability::Streams}}})),
    CaseName{});

INSTANTIATE_TEST_SUITE_P(Environment, Succeeds,
                         testing::Values(SuccessCase{"Empty", with_env({})},
                                         SuccessCase{"LocaleAndTerminal",
                                                     with_env({"LANG=tr_TR.UTF-8", "LC_ALL=de_DE.UTF-8", "TERM=dumb",
                                                               "COLUMNS=5", "POSIXLY_CORRECT=1"})}),
                         CaseName{});

}  // namespace
}  // namespace suite
