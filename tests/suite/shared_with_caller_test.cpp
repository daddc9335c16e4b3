// What the program shares with its caller: its standard streams' open
// files, their offsets, flags and terminal modes, input it must leave
// unread, and the folders it runs in, all as the caller left them.
//   Pipeline/SharedWithCaller.*  input waiting in a pipe, a file or on a
//     terminal stays unread; the file's offset and the terminal's modes
//     stay; the flags of each standard stream's open file, a pipe, a file
//     or a terminal, stay; the text lands after the data already in a
//     file, at the caller's offset, or by O_APPEND with the offset at the
//     start; and no file is left in the working folder, HOME or TMPDIR.

#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace suite {
namespace {

// A new empty folder, removed again with all it holds when this goes out of scope.
class TempFolder {
public:
    TempFolder() : path_(temp_dir() + "/fixedtext-test-XXXXXX")
    {
        if (::mkdtemp(path_.data()) == nullptr)
            fail("mkdtemp");
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() { (void)::nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

    // A new empty folder inside this one.
    std::string make(const std::string& name) const
    {
        const std::string path = path_ + "/" + name;
        if (::mkdir(path.c_str(), 0700) != 0)
            fail("mkdir");
        return path;
    }

private:
    static int remove_entry(const char* path, const struct stat*, int, struct FTW*)
    {
        (void)::remove(path);
        return 0;
    }
    std::string path_;
};

// The names in a folder, in order.
std::string entries(const std::string& path)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir)
        fail("opendir");
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names)
        list += " " + name;
    return list;
}

void write_all(const Fd& fd, const std::string& data)
{
    if (::write(fd.get(), data.data(), data.size()) != static_cast<ssize_t>(data.size()))
        fail("write");
}

// What a pipe or terminal holds for its reader now, without waiting for more.
std::string waiting_input(const Fd& fd)
{
    std::string data;
    pollfd ready{fd.get(), POLLIN, 0};
    while (poll_again_on_signal(&ready, 1, Clock::now()) > 0 && (ready.revents & POLLIN) != 0) {
        char buffer[4096];
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

// Where a file's shared offset stands, and what a reader gets from there.
std::string offset_and_rest(const Fd& fd)
{
    const off_t offset = ::lseek(fd.get(), 0, SEEK_CUR);
    std::string rest;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) > 0;)
        rest.append(buffer, static_cast<size_t>(n));
    return "at " + std::to_string(offset) + ": " + rest;
}

// Where the shared offset of a file opened for writing stands, and all the
// file holds, as read through another open file of it.
std::function<std::string(const Fd&)> offset_and_contents(const Fd& reader)
{
    return [fd = reader.get()](const Fd& writer) {
        return "at " + std::to_string(::lseek(writer.get(), 0, SEEK_CUR)) + ": " + file_contents(fd);
    };
}

std::string flags_of(const Fd& fd)
{
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0)
        fail("fcntl(F_GETFL)");
    return std::string((flags & O_NONBLOCK) != 0 ? "O_NONBLOCK" : "blocking") +
           ((flags & O_APPEND) != 0 ? ", O_APPEND" : "");
}

std::string modes_of(const Fd& terminal)
{
    termios modes{};
    if (::tcgetattr(terminal.get(), &modes) != 0)
        fail("tcgetattr");
    std::ostringstream text;
    text << std::hex << "iflag " << modes.c_iflag << ", oflag " << modes.c_oflag << ", cflag " << modes.c_cflag
         << ", lflag " << modes.c_lflag << ", line " << +modes.c_line << ", cc";
    for (const cc_t c : modes.c_cc)
        text << ' ' << +c;
    text << std::dec << ", speeds " << ::cfgetispeed(&modes) << ' ' << ::cfgetospeed(&modes);
    return text.str();
}

// One run with something the caller shares with the program: the program's
// standard streams, the caller's own descriptor of the shared open file and
// anything else it holds meanwhile, and how the caller looks at what they
// share after the run, with what it must see then.
struct Scene {
    Fd streams[3];
    Invocation call;
    Fd caller;
    std::vector<Fd> held;
    std::unique_ptr<TempFolder> folder;
    std::function<std::string(const Fd& caller)> look;
    std::string expected;
};

// Standard input, output and error that the program shares with nobody.
Scene scene()
{
    Scene scene;
    scene.streams[0] = open_or_fail("/dev/null", O_RDONLY);
    scene.streams[1] = open_or_fail("/dev/null", O_WRONLY);
    scene.streams[2] = open_or_fail("/dev/null", O_WRONLY);
    return scene;
}

// The file, given data, then opened anew with these flags.
Fd file_holding(const TempFile& file, const std::string& data, int flags)
{
    write_all(open_or_fail(file.path().c_str(), O_WRONLY), data);
    return open_or_fail(file.path().c_str(), flags);
}

// printf 'second\nthird\n' | { fixedtext; cat; }
Scene input_waiting_in_pipe()
{
    Scene s = scene();
    Ends pipe = make_pipe();
    write_all(pipe.write, "second\nthird\n");
    s.caller = duplicate(pipe.read);
    s.streams[0] = std::move(pipe.read);
    s.look = waiting_input;
    s.expected = "second\nthird\n";
    return s;
}

// while read line; do fixedtext; done < list, with the first line read
Scene input_waiting_in_file()
{
    Scene s = scene();
    TempFile file;
    Fd in = file_holding(file, "first\nsecond\nthird\n", O_RDONLY);
    char first[6];
    if (::read(in.get(), first, sizeof first) != sizeof first)
        fail("read");
    s.caller = duplicate(in);
    s.streams[0] = std::move(in);
    s.look = offset_and_rest;
    s.expected = "at 6: second\nthird\n";
    return s;
}

// A line typed ahead on the terminal, before the program started.
Scene input_typed_ahead()
{
    Scene s = scene();
    Pty pty = make_pty();
    write_all(pty.master, "typed ahead\n");
    pollfd ready{pty.terminal.get(), POLLIN, 0};
    if (poll_again_on_signal(&ready, 1, Clock::now() + time_limit) != 1)
        fail("poll for the typed line");
    s.caller = duplicate(pty.terminal);
    s.streams[0] = std::move(pty.terminal);
    s.held.push_back(std::move(pty.master));
    s.look = waiting_input;
    s.expected = "typed ahead\n";
    return s;
}

// fixedtext on an interactive terminal: all three streams on it.
Scene terminal_modes()
{
    Scene s = scene();
    Pty pty = make_pty();
    for (Fd& stream : s.streams)
        stream = duplicate(pty.terminal);
    s.caller = std::move(pty.terminal);
    s.held.push_back(std::move(pty.master));
    s.look = modes_of;
    s.expected = modes_of(s.caller);
    return s;
}

// Standard output is OUT, open on FILE, which holds DATA: afterwards the
// file holds DATA and then the text, and the shared offset is at its end.
Scene text_after(const TempFile& file, Fd out, const std::string& data)
{
    Scene s = scene();
    s.caller = duplicate(out);
    s.streams[1] = std::move(out);
    s.held.push_back(open_or_fail(file.path().c_str(), O_RDONLY));
    s.look = offset_and_contents(s.held.back());
    s.expected = "at " + std::to_string(data.size() + kText.size()) + ": " + data + kText;
    return s;
}

// { echo header; fixedtext; } > report
Scene text_after_data()
{
    TempFile file;
    Fd out = open_or_fail(file.path().c_str(), O_WRONLY);
    write_all(out, "header\n");
    return text_after(file, std::move(out), "header\n");
}

// fixedtext >> report, where report already holds a line. The caller's
// offset is at the start: only O_APPEND puts the text after the line.
Scene text_appended()
{
    TempFile file;
    return text_after(file, file_holding(file, "earlier\n", O_WRONLY | O_APPEND), "earlier\n");
}

// Run in an empty working folder, with HOME and TMPDIR empty folders too.
Scene empty_folders()
{
    Scene s = scene();
    s.folder = std::make_unique<TempFolder>();
    const std::vector<std::string> folders{s.folder->make("work"), s.folder->make("home"), s.folder->make("tmp")};
    s.call.dir = folders[0];
    s.call.env = {"PATH=/usr/bin:/bin", "HOME=" + folders[1], "TMPDIR=" + folders[2]};
    s.look = [folders](const Fd&) {
        return "work:" + entries(folders[0]) + "; home:" + entries(folders[1]) + "; tmp:" + entries(folders[2]);
    };
    s.expected = "work:; home:; tmp:";
    return s;
}

enum class Kind { Pipe, File, Terminal };

// Standard stream `which` is a pipe, file or terminal whose open file the
// caller has given the flags `flags`, and the caller looks at them again
// through its own descriptor of the same open file.
Scene flags_kept(int which, Kind kind, int flags)
{
    Scene s = scene();
    const bool input = which == 0;
    Fd stream;
    switch (kind) {
    case Kind::Pipe: {
        Ends pipe = make_pipe();
        stream = std::move(input ? pipe.read : pipe.write);
        s.held.push_back(std::move(input ? pipe.write : pipe.read));
        break;
    }
    case Kind::File:
        stream = open_or_fail(TempFile().path().c_str(), input ? O_RDONLY : O_WRONLY);
        break;
    case Kind::Terminal: {
        Pty pty = make_pty();
        stream = std::move(pty.terminal);
        s.held.push_back(std::move(pty.master));
        break;
    }
    }
    if (::fcntl(stream.get(), F_SETFL, flags) != 0)
        fail("fcntl(F_SETFL)");
    s.caller = duplicate(stream);
    s.streams[which] = std::move(stream);
    s.look = flags_of;
    s.expected = flags_of(s.caller);
    return s;
}

struct SceneCase {
    std::string name;
    std::function<Scene()> set_up;
    Needs needs = {};
};

// Each case of the loop is given needs of its own, not a copy of one vector:
// g++ 14 at -O2 warns (-Warray-bounds) of copying a vector of one element
// there as if it were longer.
std::vector<SceneCase> scene_cases()
{
    std::vector<SceneCase> cases{
        {"WaitingPipeInputStaysUnread", input_waiting_in_pipe},
        {"WaitingFileInputStaysUnreadAndItsOffsetStays", input_waiting_in_file},
        {"TypedAheadInputStaysUnread", input_typed_ahead, {Capability::Terminal}},
        {"TerminalModesStay", terminal_modes, {Capability::Terminal}},
        {"TextFollowsTheDataAtTheOffset", text_after_data},
        {"TextIsAppendedToTheData", text_appended},
        {"NothingLeftInWorkingFolderHomeOrTmpdir", empty_folders},
    };
    const char* const streams[] = {"Stdin", "Stdout", "Stderr"};
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::Pipe, "Pipe"}, {Kind::File, "File"}, {Kind::Terminal, "Terminal"}};
    const std::pair<int, const char*> flag_sets[] = {{0, "Clear"}, {O_NONBLOCK | O_APPEND, "NonblockingAppend"}};
    for (int which = 0; which < 3; which++) {
        for (const auto& kind : kinds) {
            for (const auto& flags : flag_sets) {
                cases.push_back({std::string(streams[which]) + kind.second + "FlagsStay" + flags.second,
                                 [which, kind, flags] { return flags_kept(which, kind.first, flags.first); },
                                 kind.first == Kind::Terminal ? Needs{Capability::Terminal} : Needs{}});
            }
        }
    }
    return cases;
}

void PrintTo(const SceneCase& scene_case, std::ostream* os)
{
    *os << scene_case.name;
}

class SharedWithCaller : public testing::TestWithParam<SceneCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SharedWithCaller);

// The program runs while the caller holds its side of what they share;
// afterwards the caller finds it as it left it, with at most the text added.
TEST_P(SharedWithCaller, IsAsTheCallerLeftIt)
{
    Scene s = GetParam().set_up();
    const auto deadline = Clock::now() + time_limit;
    const pid_t pid = spawn(s.call, {s.streams[0].get(), s.streams[1].get(), s.streams[2].get()});
    for (Fd& stream : s.streams)
        stream.reset();
    EXPECT_EQ(finish({pid}, {}, deadline).front(), exited(0));
    EXPECT_EQ(s.look(s.caller), s.expected);
}

// What they share is the caller's only where the streams and folders are.
INSTANTIATE_TEST_SUITE_P(Pipeline, SharedWithCaller, testing::ValuesIn(possible(scene_cases(), {Capability::Streams})),
                         CaseName{});

}  // namespace
}  // namespace suite
