// interleave: time commands side by side, in rounds.
//
// Each round starts every command once, in an order shuffled afresh, and
// times it from spawn to reap on the monotonic clock. In a fixed or rotating
// order a command would always follow the same other one and find what that
// one left in the caches; the shuffle's seed is fixed, so every run, on every
// platform, goes through the same orders. Within a round each command's time
// is divided by each baseline's, so a change in the machine's load that lasts
// longer than a round falls on all of them alike.
// Every command gets this program's environment, standard input from
// /dev/null and standard output to FILE, emptied before each start.
//
// On a busy machine a run can wait for a processor for longer than it runs.
// A round in which any command took more than twice its own tenth-percentile
// time is left out, so that such waits do not move the ratios.
//
// Prints a line "# ROUNDS rounds, KEPT kept", a line naming the columns, then
// one tab-separated line per command: its name, its median time in
// nanoseconds, then for each baseline the median of the per-round ratios and
// their first and third quartiles, all over the rounds kept.
//
// Usage: interleave [-r ROUNDS] [-w WARMUP] [-o FILE] [-b NAME]...
//                   -- NAME PROGRAM [ARG]... [-- NAME PROGRAM [ARG]...]...

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::string name;
    std::vector<char*> argv;
};

[[noreturn]] void fail(const std::string& what, int error = 0)
{
    if (error != 0)
        (void)std::fprintf(stderr, "interleave: %s: %s\n", what.c_str(), std::strerror(error));
    else
        (void)std::fprintf(stderr, "interleave: %s\n", what.c_str());
    std::exit(2);
}

[[noreturn]] void usage()
{
    fail(
        "usage: interleave [-r ROUNDS] [-w WARMUP] [-o FILE] [-b NAME]... "
        "-- NAME PROGRAM [ARG]... [-- NAME PROGRAM [ARG]...]...");
}

long count(const char* text)
{
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || n < 0)
        usage();
    return n;
}

long long now()
{
    timespec t{};
    (void)clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Runs the command once and returns its time from spawn to reap. A regular
// output file is emptied first; out is -1 for any other kind.
long long run(const Command& command, const posix_spawn_file_actions_t& actions, int out)
{
    if (out >= 0 && (ftruncate(out, 0) != 0 || lseek(out, 0, SEEK_SET) != 0))
        fail("cannot empty the output file", errno);
    pid_t pid = 0;
    long long start = now();
    int error = posix_spawnp(&pid, command.argv[0], &actions, nullptr, command.argv.data(), environ);
    if (error != 0)
        fail(command.argv[0], error);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid", errno);
    long long end = now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(command.name + " failed");
    return end - start;
}

// A number below n, each as likely. Drawn here from the generator's raw
// output, which the standard fixes, and not by uniform_int_distribution or
// std::shuffle, whose results differ between standard libraries.
std::size_t below(std::mt19937& random, std::size_t n)
{
    const std::uint64_t span = std::uint64_t{1} << 32;
    const std::uint64_t top = span - span % n;  // above it, x % n would favour small numbers
    std::uint64_t x = random();
    while (x >= top)
        x = random();
    return static_cast<std::size_t>(x % n);
}

// The value at fraction p of the sorted values, between neighbours.
double quantile(const std::vector<double>& sorted, double p)
{
    double at = p * static_cast<double>(sorted.size() - 1);
    auto below = static_cast<std::size_t>(at);
    if (below + 1 >= sorted.size())
        return sorted.back();
    double part = at - static_cast<double>(below);
    return sorted[below] + part * (sorted[below + 1] - sorted[below]);
}

struct Options {
    long rounds = 3000;
    long warmup = 200;
    const char* output = "/dev/null";
    std::vector<std::string> baselines;
    int end = 1;  // where the options stop: the first "--", or argc
};

// times[c][r] is command c's time in round r, not counting the warm-up.
using Times = std::vector<std::vector<long long>>;

Options read_options(int argc, char** argv)
{
    Options options;
    int& i = options.end;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (i + 1 >= argc)
            usage();
        if (std::strcmp(argv[i], "-r") == 0)
            options.rounds = count(argv[++i]);
        else if (std::strcmp(argv[i], "-w") == 0)
            options.warmup = count(argv[++i]);
        else if (std::strcmp(argv[i], "-o") == 0)
            options.output = argv[++i];
        else if (std::strcmp(argv[i], "-b") == 0)
            options.baselines.emplace_back(argv[++i]);
        else
            usage();
    }
    if (options.rounds == 0)
        usage();
    return options;
}

// Reads the commands from the "--" at argv[i] on.
std::vector<Command> read_commands(int argc, char** argv, int i)
{
    std::vector<Command> commands;
    while (i < argc) {
        // At a "--": a name and a program must follow.
        if (i + 2 >= argc || std::strcmp(argv[i + 1], "--") == 0 || std::strcmp(argv[i + 2], "--") == 0)
            usage();
        Command command{argv[i + 1], {}};
        for (i += 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
            command.argv.push_back(argv[i]);
        command.argv.push_back(nullptr);
        commands.push_back(command);
    }
    if (commands.empty())
        usage();
    return commands;
}

// The place in commands of each baseline named.
std::vector<std::size_t> find_baselines(const std::vector<Command>& commands, const std::vector<std::string>& names)
{
    std::vector<std::size_t> baselines;
    for (const auto& name : names) {
        auto found = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == name; });
        if (found == commands.end())
            fail("no command named " + name);
        baselines.push_back(static_cast<std::size_t>(found - commands.begin()));
    }
    return baselines;
}

// Sets actions to give every command /dev/null as standard input and output
// as standard output. Returns output's descriptor if it is a regular file, to
// be emptied before each run, or else -1.
int open_streams(const char* output, posix_spawn_file_actions_t& actions)
{
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0)
        fail("/dev/null", errno);
    int out = open(output, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (out < 0)
        fail(output, errno);
    if (posix_spawn_file_actions_init(&actions) != 0 || posix_spawn_file_actions_adddup2(&actions, in, 0) != 0 ||
        posix_spawn_file_actions_adddup2(&actions, out, 1) != 0)
        fail("posix_spawn_file_actions");
    struct stat file {};
    if (fstat(out, &file) != 0)
        fail(output, errno);
    return S_ISREG(file.st_mode) ? out : -1;
}

Times run_rounds(const std::vector<Command>& commands, const posix_spawn_file_actions_t& actions, int regular,
                 long warmup, long rounds)
{
    std::size_t n = commands.size();
    Times times(n);
    std::vector<long long> round(n);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::mt19937 random(1);
    for (long r = 0; r < warmup + rounds; ++r) {
        for (std::size_t k = n; k > 1; --k)
            std::swap(order[k - 1], order[below(random, k)]);
        for (std::size_t c : order)
            round[c] = run(commands[c], actions, regular);
        if (r >= warmup)
            for (std::size_t c = 0; c < n; ++c)
                times[c].push_back(round[c]);
    }
    return times;
}

// The rounds in which no command took more than twice its own
// tenth-percentile time.
std::vector<std::size_t> calm_rounds(const Times& times)
{
    std::vector<double> limit;
    for (const auto& t : times) {
        std::vector<double> sorted(t.begin(), t.end());
        std::sort(sorted.begin(), sorted.end());
        limit.push_back(2 * quantile(sorted, 0.1));
    }
    std::vector<std::size_t> kept;
    for (std::size_t r = 0; r < times.front().size(); ++r) {
        bool calm = true;
        for (std::size_t c = 0; c < times.size(); ++c)
            calm = calm && static_cast<double>(times[c][r]) <= limit[c];
        if (calm)
            kept.push_back(r);
    }
    if (kept.empty())
        fail("every round had a command held up; the machine is too busy");
    return kept;
}

void report(const std::vector<Command>& commands, const std::vector<std::size_t>& baselines, const Times& times,
            const std::vector<std::size_t>& kept)
{
    (void)std::printf("# %zu rounds, %zu kept\ncommand\tmedian ns", times.front().size(), kept.size());
    for (std::size_t b : baselines)
        (void)std::printf("\t× %s\tfirst quartile\tthird quartile", commands[b].name.c_str());
    (void)std::printf("\n");
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::vector<double> sorted;
        for (std::size_t r : kept)
            sorted.push_back(static_cast<double>(times[c][r]));
        std::sort(sorted.begin(), sorted.end());
        (void)std::printf("%s\t%.0f", commands[c].name.c_str(), quantile(sorted, 0.5));
        for (std::size_t b : baselines) {
            std::vector<double> ratios;
            for (std::size_t r : kept)
                ratios.push_back(static_cast<double>(times[c][r]) / static_cast<double>(times[b][r]));
            std::sort(ratios.begin(), ratios.end());
            (void)std::printf("\t%.4f\t%.4f\t%.4f", quantile(ratios, 0.5), quantile(ratios, 0.25),
                              quantile(ratios, 0.75));
        }
        (void)std::printf("\n");
    }
    // A failed printf leaves its error on the stream, for this one check.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        fail("standard output", errno);
}

}  // namespace

int main(int argc, char* argv[])
{
    Options options = read_options(argc, argv);
    std::vector<Command> commands = read_commands(argc, argv, options.end);
    std::vector<std::size_t> baselines = find_baselines(commands, options.baselines);
    posix_spawn_file_actions_t actions;
    int regular = open_streams(options.output, actions);
    Times times = run_rounds(commands, actions, regular, options.warmup, options.rounds);
    std::vector<std::size_t> kept = calm_rounds(times);
    report(commands, baselines, times, kept);
}
