// Runs the built fixedtext as a caller would, in control of its arguments,
// environment and all three standard streams, and checks the bytes it
// writes to standard output and standard error and how it ends. A cross
// build starts the program through the emulator that runs this suite.
//
// Usage: FIXEDTEXT_SUITE_CAN=CAPABILITY,... fixedtext_test [GTEST_OPTION...] [--strace=STRACE]
//                       [--libc-probe=PROBE] [--time-limit=SECONDS] [--] [LAUNCHER...] PROGRAM
// The program is started as LAUNCHER... PROGRAM ARGUMENT..., or PROGRAM alone.
// FIXEDTEXT_SUITE_CAN names what the platform can do (harness.h): the
// cases that need anything else are not there, neither listed nor run.
// --strace is the strace that counts the program's writes and fails its
// calls; given empty, strace was not found and the tests that need it fail.
// --libc-probe is tests/linux/libc_probe.cpp linked as the program is, for
// the injected failures.
//
// The harness that runs the program is harness.cpp, on process.cpp; the
// tests are in a file for each behaviour.

#include "harness.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace suite;

    (void)can({});  // exits if FIXEDTEXT_SUITE_CAN names what is none
    testing::InitGoogleTest(&argc, argv);
    int first = 1;
    for (; first < argc; first++) {
        const std::string arg = argv[first];
        if (arg == "--") {
            first++;
            break;
        }
        const std::string value = arg.substr(arg.find('=') + 1);
        if (arg.rfind("--strace=", 0) == 0) {
            strace = value;
        } else if (arg.rfind("--libc-probe=", 0) == 0) {
            libc_probe = value;
        } else if (arg.rfind("--time-limit=", 0) == 0 && !value.empty() &&
                   value.find_first_not_of("0123456789") == std::string::npos) {
            time_limit = std::chrono::seconds(std::stol(value));
        } else {
            break;
        }
    }
    program_command.assign(argv + first, argv + argc);
    // Some runs start in a folder of their own.
    if (!program_command.empty()) {
        if (char* path = ::realpath(program_command.back().c_str(), nullptr)) {
            program_command.back() = path;
            ::free(path);
        }
    }
    // Listing the tests needs no program.
    if (program_command.empty() && !GTEST_FLAG_GET(list_tests)) {
        (void)std::fprintf(
            stderr,
            "usage: FIXEDTEXT_SUITE_CAN=CAPABILITY,... %s [GTEST_OPTION...] [--strace=STRACE] [--libc-probe=PROBE] "
            "[--time-limit=SECONDS] [--] [LAUNCHER...] PROGRAM\n",
            argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
