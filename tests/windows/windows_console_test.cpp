// Starts fixedtext.exe as a Windows caller would, with its standard output a
// file, a pipe, a pipe whose reader has gone or a full device, and checks
// what it writes there and to standard error and how it exits, and that it
// leaves what it shares with its caller as it was. Windows writes each line
// break as CR LF.
//
// Usage: fixedtext_windows_test [GTEST_OPTION...] PROGRAM FULL_DEVICE

#include "expected_output.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

std::string program;      // as CreateProcess finds it
std::string full_device;  // a path whose writes fail for want of space

// The text of tests/expected_output, each line break written as CR LF.
const std::string kText = [] {
    std::string text;
    for (const char c : std::string(FIXEDTEXT_EXPECTED_OUTPUT)) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}();

// Far longer than a run takes under Wine; a run that takes this long hangs.
// The wait for the program and the reading of its pipe end at one deadline.
constexpr ULONGLONG kTimeLimitMs = 20000;

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + " failed: error " + std::to_string(GetLastError()));
}

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        reset(std::exchange(other.handle_, INVALID_HANDLE_VALUE));
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return handle_; }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr)
            (void)CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

Handle open_inheritable(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0)
{
    Handle handle(CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              &inheritable, disposition, flags, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE)
        fail(("CreateFile " + path).c_str());
    return handle;
}

// A copy of a handle for this process alone, sharing the open file and its
// file pointer.
Handle duplicate(const Handle& handle)
{
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle.get(), GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        fail("DuplicateHandle");
    return Handle(copy);
}

struct Pipe {
    Handle read;
    Handle write;
};

// A pipe whose ends the program can inherit.
Pipe make_pipe()
{
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0))
        fail("CreatePipe");
    return {Handle(read_end), Handle(write_end)};
}

void write_all(const Handle& handle, const std::string& data)
{
    DWORD n = 0;
    if (!WriteFile(handle.get(), data.data(), static_cast<DWORD>(data.size()), &n, nullptr) || n != data.size())
        fail("WriteFile");
}

// A new file that is gone once its last handle is closed. The program
// inherits this handle, so after it ends the file is read from the start.
Handle temp_file()
{
    char dir[MAX_PATH];
    char path[MAX_PATH];
    if (GetTempPathA(MAX_PATH, dir) == 0 || GetTempFileNameA(dir, "ftx", 0, path) == 0)
        fail("GetTempFileName");
    return open_inheritable(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
}

std::string read_file(const Handle& handle)
{
    if (SetFilePointer(handle.get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        fail("SetFilePointer");
    std::string data;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(handle.get(), buffer, sizeof buffer, &n, nullptr) && n > 0)
        data.append(buffer, n);
    return data;
}

// Reads what a pipe holds now, without waiting for more. False once the
// pipe has ended: every handle to its other end is closed and it is empty.
bool read_available(const Handle& pipe, std::string& data)
{
    DWORD available = 0;
    if (!PeekNamedPipe(pipe.get(), nullptr, 0, nullptr, &available, nullptr)) {
        if (GetLastError() == ERROR_BROKEN_PIPE)
            return false;
        fail("PeekNamedPipe");
    }
    if (available > 0) {
        std::string buffer(available, '\0');
        DWORD n = 0;
        if (!ReadFile(pipe.get(), buffer.data(), available, &n, nullptr))
            fail("ReadFile");
        data.append(buffer, 0, n);
    }
    return true;
}

enum class Output { File, Pipe, ReaderGone, FullDevice };

struct Outcome {
    std::string out;
    std::string err;
    DWORD exit_code = 0;
};

// The program's standard handles, which it alone keeps once it has started.
struct Streams {
    Handle in;
    Handle out;
    Handle err;
};

Streams streams()
{
    return {open_inheritable("NUL", GENERIC_READ, OPEN_EXISTING), temp_file(), temp_file()};
}

// Starts the program and waits for it, reading the pipe `back`, if given,
// meanwhile, looking at both every millisecond until both have ended or
// the deadline has passed. Returns its exit code.
DWORD run_with(Streams streams, const std::string& args, const Handle* back = nullptr, std::string* into = nullptr)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = streams.in.get();
    startup.hStdOutput = streams.out.get();
    startup.hStdError = streams.err.get();
    std::string command_line = "\"" + program + "\"" + args;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        fail("CreateProcess");
    Handle process_handle(process.hProcess);
    Handle thread_handle(process.hThread);
    // Closed here, so that a pipe ends when the program's end closes.
    streams.in.reset();
    streams.out.reset();
    streams.err.reset();

    bool pipe_open = back != nullptr;
    const ULONGLONG deadline = GetTickCount64() + kTimeLimitMs;
    for (;;) {
        if (pipe_open)
            pipe_open = read_available(*back, *into);
        const bool ended = WaitForSingleObject(process_handle.get(), 1) == WAIT_OBJECT_0;
        if (ended && !pipe_open)
            break;
        if (GetTickCount64() >= deadline) {
            (void)TerminateProcess(process_handle.get(), 255);
            (void)WaitForSingleObject(process_handle.get(), 5000);
            ADD_FAILURE() << "the program " << (ended ? "left its pipe open" : "did not end") << " within "
                          << kTimeLimitMs << " ms";
            break;
        }
        if (ended)
            Sleep(1);
    }
    DWORD exit_code = 0;
    if (!GetExitCodeProcess(process_handle.get(), &exit_code))
        fail("GetExitCodeProcess");
    return exit_code;
}

Outcome run(Output output, const std::string& args)
{
    Streams program_streams = streams();
    Handle back;
    switch (output) {
    case Output::File:
        back = duplicate(program_streams.out);
        break;
    case Output::Pipe: {
        Pipe pipe = make_pipe();
        back = std::move(pipe.read);
        program_streams.out = std::move(pipe.write);
        if (!SetHandleInformation(back.get(), HANDLE_FLAG_INHERIT, 0))
            fail("SetHandleInformation");
        break;
    }
    case Output::ReaderGone: {
        Pipe pipe = make_pipe();  // whose read end is closed at the brace
        program_streams.out = std::move(pipe.write);
        break;
    }
    case Output::FullDevice:
        program_streams.out = open_inheritable(full_device, GENERIC_WRITE, OPEN_EXISTING);
        break;
    }
    const Handle err = duplicate(program_streams.err);

    Outcome outcome;
    const bool pipe = output == Output::Pipe;
    outcome.exit_code = run_with(std::move(program_streams), args, pipe ? &back : nullptr, &outcome.out);
    if (output == Output::File)
        outcome.out = read_file(back);
    outcome.err = read_file(err);
    return outcome;
}

struct SuccessCase {
    const char* name;
    Output output;
    std::string args;
};

class Succeeds : public testing::TestWithParam<SuccessCase> {};

TEST_P(Succeeds, WritesTheTextWithWindowsLineBreaks)
{
    const Outcome outcome = run(GetParam().output, GetParam().args);
    EXPECT_EQ(outcome.exit_code, 0u);
    EXPECT_EQ(outcome.out, kText);
    EXPECT_EQ(outcome.out.size(), 83u);
    EXPECT_EQ(outcome.err, "");
}

std::string case_name(const testing::TestParamInfo<SuccessCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Output, Succeeds,
                         testing::Values(SuccessCase{"File", Output::File, ""}, SuccessCase{"Pipe", Output::Pipe, ""}),
                         case_name);

INSTANTIATE_TEST_SUITE_P(Arguments, Succeeds,
                         testing::Values(SuccessCase{"Help", Output::Pipe, " /? --help -h"},
                                         SuccessCase{"Quoted", Output::Pipe, " \"\" \"two words\" \\\\server\\share"},
                                         SuccessCase{"FormatDirectives", Output::File, " %s%n%d %PATH%"},
                                         SuccessCase{"Long", Output::File, " " + std::string(20000, 'x')}),
                         case_name);

struct ErrorCase {
    const char* name;
    Output output;
    const char* message;
};

class WriteError : public testing::TestWithParam<ErrorCase> {};

TEST_P(WriteError, ExitsOneWithTheSystemsMessage)
{
    const Outcome outcome = run(GetParam().output, "");
    EXPECT_EQ(outcome.exit_code, 1u);
    EXPECT_EQ(outcome.err, std::string("fixedtext: write error: ") + GetParam().message + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Output, WriteError,
                         testing::Values(ErrorCase{"FullDevice", Output::FullDevice, "No space left on device"},
                                         ErrorCase{"ReaderGone", Output::ReaderGone, "Broken pipe"}),
                         [](const testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

// printf 'second\r\nthird\r\n' | { fixedtext; more; }
TEST(SharedWithCaller, WaitingPipeInputStaysUnread)
{
    Pipe pipe = make_pipe();
    write_all(pipe.write, "second\r\nthird\r\n");
    pipe.write.reset();
    const Handle caller = duplicate(pipe.read);
    Streams program_streams = streams();
    program_streams.in = std::move(pipe.read);
    EXPECT_EQ(run_with(std::move(program_streams), ""), 0u);
    std::string left;
    const ULONGLONG deadline = GetTickCount64() + kTimeLimitMs;
    while (read_available(caller, left) && GetTickCount64() < deadline)
        Sleep(1);
    EXPECT_EQ(left, "second\r\nthird\r\n");
}

// (echo header & fixedtext) > report
TEST(SharedWithCaller, TextFollowsTheDataAtTheOffset)
{
    Streams program_streams = streams();
    write_all(program_streams.out, "header\r\n");
    const Handle caller = duplicate(program_streams.out);
    EXPECT_EQ(run_with(std::move(program_streams), ""), 0u);
    EXPECT_EQ(read_file(caller), "header\r\n" + kText);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        (void)std::fprintf(stderr, "usage: %s [GTEST_OPTION...] PROGRAM FULL_DEVICE\n", argv[0]);
        return 2;
    }
    program = argv[1];
    full_device = argv[2];
    return RUN_ALL_TESTS();
}
