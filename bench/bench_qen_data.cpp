// qen-data's peak memory on the shapes of input that once cost it many times their size, as
// a share of the input: the built program runs as a child process on each generated input,
// and its peak resident size is set beside the input's. Goal: at most 3 for each shape whose
// output is no larger than its input; the note outside cp1252 is shown for comparison, its
// .lum alone being 3.5 times its JSON (each character becomes a seven-byte reference).
//   peak_ratio  the child's peak resident bytes / the input's bytes
//   peak_mb, input_mb
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchFixtures.h"
#include "HostileInputs.h"

extern char** environ;

namespace {

using qen::bench::TempFolder;

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// The inputs, made once for the whole run by a process of their own: a child's peak size
// starts from that of the process it was started from, which must stay small.
const TempFolder& Inputs() {
    static const TempFolder folder("qen_data");
    static const bool made = [] {
        const pid_t maker = fork();
        if (maker == 0) {
            auto write = [](const std::string& name, const std::string& bytes) {
                std::ofstream(folder.File(name), std::ios::binary)
                    .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            };
            write("wide.lum", qen::test::ImageWithLoneSurrogates(100'000'000));  // 200 MB
            write("brackets.json", qen::test::NestedBrackets(50 * kMegabyte));
            write("date.json", qen::test::BracketsInADate(50 * kMegabyte));
            write("ascii.json", qen::test::StoreWithLongNote(50 * kMegabyte, "a"));
            write("cyrillic.json", qen::test::StoreWithLongNote(50 * kMegabyte, "\xD0\x80"));
            _exit(0);
        }
        int status = 0;
        return maker > 0 && waitpid(maker, &status, 0) == maker && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    if (!made) std::abort();
    return folder;
}

struct Run {
    bool ran = false;
    long peakKilobytes = 0;
    double seconds = 0;
};

// qen-data with `args`, its output thrown away; its peak size as the system kept it.
Run RunQenData(const std::vector<std::string>& args) {
    std::vector<std::string> all{QEN_DATA_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        run.ran = wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
        run.peakKilobytes = usage.ru_maxrss;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

void BM_QenDataPeakMemory(benchmark::State& state, std::vector<std::string> args, std::string input) {
    const TempFolder& inputs = Inputs();
    for (std::size_t i = 1; i < args.size(); ++i) args[i] = inputs.File(args[i]);  // after the command, files
    const double inputBytes = static_cast<double>(std::filesystem::file_size(inputs.File(input)));
    Run run;
    for (auto _ : state) {
        run = RunQenData(args);
        if (!run.ran) return state.SkipWithError("qen-data failed");
        state.SetIterationTime(run.seconds);
    }
    const double peak = static_cast<double>(run.peakKilobytes) * 1024;
    state.counters["peak_ratio"] = peak / inputBytes;
    state.counters["peak_mb"] = peak / kMegabyte;
    state.counters["input_mb"] = inputBytes / kMegabyte;
}

#define QEN_DATA_SHAPE(name, input, ...)                                                                      \
    BENCHMARK_CAPTURE(BM_QenDataPeakMemory, name, std::vector<std::string>{__VA_ARGS__}, std::string(input)) \
        ->Iterations(1)                                                                                         \
        ->UseManualTime()                                                                                       \
        ->Unit(benchmark::kMillisecond)

QEN_DATA_SHAPE(export_lone_surrogates, "wide.lum", "export", "wide.lum");
QEN_DATA_SHAPE(check_lone_surrogates, "wide.lum", "check", "wide.lum");
QEN_DATA_SHAPE(salvage_lone_surrogates, "wide.lum", "salvage", "wide.lum", "salvaged.lum");
QEN_DATA_SHAPE(import_nested_brackets, "brackets.json", "import", "brackets.json", "out.lum");
QEN_DATA_SHAPE(import_brackets_in_a_date, "date.json", "import", "date.json", "out.lum");
QEN_DATA_SHAPE(import_long_ascii_note, "ascii.json", "import", "ascii.json", "out.lum");
QEN_DATA_SHAPE(import_long_note_outside_cp1252, "cyrillic.json", "import", "cyrillic.json", "out.lum");

}  // namespace
