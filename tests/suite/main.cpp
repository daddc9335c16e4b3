// Runs the built fixedtext as a caller would, in control of its arguments,
// environment and all three standard streams, and checks the bytes it
// writes to standard output and standard error and how it ends. A cross
// build starts the program through the emulator that runs this suite.
//
// Usage: fixedtext_test [GTEST_OPTION...] [--strace=STRACE] [--libc-probe=PROBE] [--time-limit=SECONDS]
//                       [--] [LAUNCHER...] PROGRAM
// The program is started as LAUNCHER... PROGRAM ARGUMENT..., or PROGRAM alone.
// --strace says that this build counts the program's writes with STRACE;
// given empty, strace was not found and the tests that need it fail.
// --libc-probe says that this build injects the failure of every system
// call the program makes, and PROBE is tests/linux/libc_probe.cpp linked as the
// program is.
//
// The harness that runs the program is harness.cpp; the tests are in a file
// for each behaviour.

#include "harness.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace suite;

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
            counts_writes = true;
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
        (void)std::fprintf(stderr,
                           "usage: %s [GTEST_OPTION...] [--strace=STRACE] [--libc-probe=PROBE] "
                           "[--time-limit=SECONDS] [--] [LAUNCHER...] PROGRAM\n",
                           argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
