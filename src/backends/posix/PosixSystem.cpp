/*
 * Gives the program its POSIX view of the operating system: starting, waiting for and replacing
 * processes, checking whether a process exists, reading the clock, finding the temporary folder
 * and the executable, and formatting local time. Every way of starting a program goes through
 * Spawn, which builds a null-terminated argument vector and uses posix_spawnp for a bare name and
 * posix_spawn for a path. Children that are not waited for are reaped by a detached thread. Text
 * the C library produces in the locale's encoding passes through LocaleTextToSystemText before it
 * is returned.
 */
#include "backends/posix/PosixSystem.h"

#include <iconv.h>
#include <signal.h>
#include <langinfo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <thread>

#include "text/TextEncoding.h"

extern char** environ;

namespace qen {

namespace {

// The pointers point into `args`, which must outlive the returned vector.
std::vector<char*> ArgvOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

bool IsSearchedOnPath(const std::string& program) { return program.find('/') == std::string::npos; }

std::optional<pid_t> Spawn(const std::string& program, const std::vector<std::string>& args) {
    // With no arguments the child gets only the program's own name as argv[0], so `argv` is never
    // just the null terminator.
    const std::vector<std::string> fullArgs = args.empty() ? std::vector<std::string>{program} : args;
    std::vector<char*> argv = ArgvOf(fullArgs);
    pid_t pid = 0;
    const int result = IsSearchedOnPath(program)
                           ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                           : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0) return std::nullopt;
    return pid;
}

// Waits for the child in the background so it never lingers as a zombie.
void ReapLater(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        // Retries only when interrupted by a signal; any other error, or the child's end, lets the
        // thread finish.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool ExitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string ConvertToUtf8(const std::string& text, const std::string& codeset) {
    iconv_t converter = iconv_open("UTF-8", codeset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return text;
    // Room for four output bytes per input byte plus a margin; for example, 10 input bytes get a
    // 48-byte buffer, which is trimmed to the bytes actually written.
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    // An unknown codeset or any conversion error returns the input unchanged rather than a partial
    // result.
    if (result == static_cast<std::size_t>(-1)) return text;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::string LocaleTextToSystemText(const std::string& text, const std::string& codeset) {
    if (codeset == "UTF-8" || codeset == "utf8") return Utf8ToAnsiWithReferences(text);
    bool ascii = true;
    // Pure ASCII needs no conversion; it reads the same in the locale's encoding and in UTF-8.
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return text;
    return Utf8ToAnsiWithReferences(ConvertToUtf8(text, codeset));
}

Path PosixSystem::ExecutablePath() {
    std::error_code error;
    // Resolved through /proc, so a system without it gives an empty Path.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? Path() : Path(self.string());
}

std::optional<Path> PosixSystem::TempFolder() {
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error || temp.empty()) return std::nullopt;
    std::string folder = temp.string();
    // The result always ends with '/', so a file name appended to it forms a path in the folder.
    if (folder.back() != '/') folder += '/';
    return Path(folder);
}

std::int64_t PosixSystem::Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t PosixSystem::ProcessId() { return static_cast<std::int64_t>(::getpid()); }

bool PosixSystem::ProcessIsAlive(std::int64_t processId) {
    // Zero and negative values would make kill address a process group or every process, and
    // larger ones do not fit pid_t.
    if (processId <= 0 || processId > INT_MAX) return false;
    // Signal 0 only checks for existence; EPERM means the process exists but belongs to another
    // user, so it still counts as alive.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

bool PosixSystem::CanWriteIn(const Path& folder) {
    // Creating and renaming entries needs both write and search permission on the folder.
    const std::string name = folder.Empty() ? std::string(".") : folder.Bytes();
    return ::access(name.c_str(), W_OK | X_OK) == 0;
}

std::string PosixSystem::FormatLocalTime(std::int64_t secondsSince1970, const std::string& format) {
    std::time_t time = static_cast<std::time_t>(secondsSince1970);
    std::tm parts{};
    if (!localtime_r(&time, &parts)) return std::string();
    char text[256];
    // strftime returns 0 when the result does not fit in 256 bytes, which gives an empty string.
    std::size_t length = std::strftime(text, sizeof text, format.c_str(), &parts);
    return LocaleTextToSystemText(std::string(text, length), nl_langinfo(CODESET));
}

std::optional<ProcessHandle> PosixSystem::StartProgram(const std::string& program,
                                                       const std::vector<std::string>& args) {
    std::optional<pid_t> pid = Spawn(program, args);
    if (!pid) return std::nullopt;
    return static_cast<ProcessHandle>(*pid);
}

bool PosixSystem::RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::optional<pid_t> pid = Spawn(program, args);
    if (!pid) return false;
    int status = 0;
    // Blocks until the child ends; a child killed by a signal or exiting non-zero makes the result
    // false.
    while (waitpid(*pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return ExitedCleanly(status);
}

System::LaunchOutcome PosixSystem::Launch(const std::string& program, const std::vector<std::string>& args,
                                          int waitMilliseconds) {
    std::optional<pid_t> pid = Spawn(program, args);
    if (!pid) return LaunchOutcome::NotStarted;
    // Polls every 5 ms until the deadline; with 200 ms that is about 40 checks, and with 0 only
    // one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        int status = 0;
        // With WNOHANG, 0 means the child is still running.
        const pid_t done = waitpid(*pid, &status, WNOHANG);
        if (done == *pid) return ExitedCleanly(status) ? LaunchOutcome::Succeeded : LaunchOutcome::Failed;
        if (done < 0 && errno != EINTR) return LaunchOutcome::Failed;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child outlives the wait, so a background thread collects it when it ends.
    ReapLater(*pid);
    return LaunchOutcome::StillRunning;
}

bool PosixSystem::StartDetached(const std::string& program, const std::vector<std::string>& args) {
    std::optional<pid_t> pid = Spawn(program, args);
    if (!pid) return false;
    ReapLater(*pid);
    return true;
}

void PosixSystem::WaitForProgram(ProcessHandle handle) {
    int status = 0;
    while (waitpid(static_cast<pid_t>(handle), &status, 0) < 0) {
        // Any error other than an interruption, such as a handle that is not a child, ends the
        // wait.
        if (errno != EINTR) return;
    }
}

void PosixSystem::ReplaceProcess(const std::string& program, const std::vector<std::string>& args) {
    const std::vector<std::string> fullArgs = args.empty() ? std::vector<std::string>{program} : args;
    std::vector<char*> argv = ArgvOf(fullArgs);
    // execv does not search PATH; it returns only if it fails, and then this function returns
    // normally.
    execv(program.c_str(), argv.data());
}

// _exit skips atexit handlers and the flushing of stdio buffers.
void PosixSystem::EndProcess(int code) { _exit(code); }

}  // namespace qen
