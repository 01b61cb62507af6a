// The qen-data command line: export, import, check, salvage and where.
#include <filesystem>
#include <iterator>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>
#include <vector>

#include "common/CommandLineTool.h"
#include "files/FileIO.h"
#include "backends/posix/PosixSystem.h"
#include "qen-data/JsonExport.h"
#include "qen-data/JsonImport.h"
#include "qen-data/QenData.h"
#include "qen-data/QenDataWhere.h"
#include "store/UserDataFile.h"

namespace qen::qendata {

const char* const kQenDataUsage =
    "usage: qen-data export FILE.lum             write the user data as JSON to standard output\n"
    "       qen-data import FILE.json FILE.lum   write a user data file from JSON (FILE.json \"-\":\n"
    "                                            read it from standard input)\n"
    "       qen-data check FILE.lum              say whether the file is sound or where it breaks\n"
    "       qen-data salvage FILE.lum OUT.lum    write what still reads of a damaged file to a new one\n"
    "       qen-data where PACKAGE|PROGRAM       print the .lum file the program uses for this user\n"
    "       qen-data --help | --version\n"
    "FILE.lum is replaced whole or not at all; salvage never writes over the damaged file\n"
    "check finds a file cut short, a count out of range, a text running past the end and a\n"
    "wrong trailer; the format carries no checksum, so a changed letter inside a text reads as sound\n"
    "exit codes: 0 done, 1 damaged or rejected input, 2 usage or file errors\n";


namespace {

using tool::CommandLineTool;

// Given as FILE.json, this name makes import parse the stream Run was handed instead of opening a
// file named "-".
constexpr const char* kStandardInput = "-";

// The file's bytes; nullopt once the reason they cannot be read has been told.
std::optional<std::string> ReadInput(const CommandLineTool& tool, const std::string& from) {
    // ReadInput prints the read error itself with kUsageOrFile, so a caller that gets nullopt only
    // returns that code and never prints a second message.
    FileError readError;
    std::optional<std::string> input = ReadFileBytes(Path(from), &readError);
    if (!input) tool.Error(tool::kUsageOrFile, "cannot read " + from + ": " + readError.Reason());
    return input;
}

// Saves the image safely, written a piece at a time rather than held whole.
bool WriteImage(const StoredUserData& data, const std::string& to, FileError& error) {
    // If Begin fails, save is null and the && chain stops before any piece is written; the first
    // Append or Commit that fails leaves its reason in error and skips what follows.
    std::unique_ptr<FileSave> save = FileSave::Begin(Path(to), &error);
    // WriteUserDataImage hands each piece of the image to the lambda, which appends it to the
    // pending save; Commit runs only after every piece went through.
    return save && WriteUserDataImage(data, [&](std::string_view piece) { return save->Append(piece, &error); }) &&
           save->Commit(&error);
}

int Export(const CommandLineTool& tool, const std::vector<std::string>& files, std::istream&) {
    const std::string& from = files[0];
    const std::optional<std::string> image = ReadInput(tool, from);
    if (!image) return tool::kUsageOrFile;
    StoredUserData stored;
    UserDataDamage damage;
    // A file that reads but does not parse is rejected with the damage description on the error
    // stream, and nothing is written to standard output.
    if (!ReadStoredUserData(*image, stored, &damage)) return tool.Error(tool::kRejected, from + ": " + damage.Describe());
    WriteStoreJson(stored, tool.Out());
    return tool::kDone;
}

int ImportFrom(const CommandLineTool& tool, const std::string& from, JsonSource& source, const std::string& to) {
    UserData data;
    std::string error;
    const bool read = ReadStoreJson(source, data, error);
    // The source's own failure is checked before the parse result, since a parse that stopped
    // because reading stopped is reported as the file error with kUsageOrFile, not as rejected
    // JSON.
    if (!source.Failure().empty()) return tool.Error(tool::kUsageOrFile, "cannot read " + from + ": " + source.Failure());
    if (!read) return tool.Error(tool::kRejected, from + ": " + error);
    FileError writeError;
    // The target is touched only after the whole JSON parsed; StoredViewOf gives the parsed data
    // in the form WriteImage writes.
    if (!WriteImage(StoredViewOf(data), to, writeError))
        return tool.Error(tool::kUsageOrFile, "cannot write " + to + ": " + writeError.Reason());
    return tool::kDone;
}

int Import(const CommandLineTool& tool, const std::vector<std::string>& files, std::istream& in) {
    const std::string& from = files[0];
    if (from == kStandardInput) {
        // Standard input has no size to check up front, so the stream is given
        // kMaxReadableFileSize as its limit instead.
        JsonStream stream(in, kMaxReadableFileSize);
        return ImportFrom(tool, "standard input", stream, files[1]);
    }
    // Read as it is parsed, never held whole.
    FileError readError;
    std::shared_ptr<const ReadableFile> file = ReadableFile::Open(Path(from), &readError);
    // Marking an oversized file as TooLarge lets the single message below cover both a failed open
    // and a file too big to import.
    if (file && file->Size() > kMaxReadableFileSize) readError.kind = FileError::Kind::TooLarge;
    if (!file || readError.kind == FileError::Kind::TooLarge)
        return tool.Error(tool::kUsageOrFile, "cannot read " + from + ": " + readError.Reason());
    // JsonFile takes over the shared file and reads from it as the parse goes.
    JsonFile source(std::move(file));
    return ImportFrom(tool, from, source, files[1]);
}

int Check(const CommandLineTool& tool, const std::vector<std::string>& files, std::istream&) {
    const std::string& from = files[0];
    const std::optional<std::string> image = ReadInput(tool, from);
    if (!image) return tool::kUsageOrFile;
    bool sound = false;
    // CheckImage sets sound and returns a report either way: where the file breaks when damaged,
    // otherwise the line printed on standard output.
    const std::string report = CheckImage(*image, sound);
    if (!sound) return tool.Error(tool::kRejected, from + ": " + report);
    tool.Out() << from << ": " << report << "\n";
    return tool::kDone;
}

int Salvage(const CommandLineTool& tool, const std::vector<std::string>& files, std::istream&) {
    const std::string& from = files[0];
    const std::string& to = files[1];
    // The damaged file is the only copy of what could not be read; it is never replaced.
    std::error_code error;
    // equivalent compares the two as file system objects, so another path to the same file is
    // caught too; when OUT.lum does not exist yet it returns false and error is not looked at, so
    // the command goes on.
    if (std::filesystem::equivalent(from, to, error))
        return tool.Error(tool::kUsageOrFile, to + " is " + from + " itself; salvage writes to a new file");
    const std::optional<std::string> image = ReadInput(tool, from);
    if (!image) return tool::kUsageOrFile;
    const UserDataSalvage salvage = SalvageUserData(*image);
    // When the header itself is lost the file is rejected and no output is begun; damage then
    // carries the reason.
    if (!salvage.headerKept)
        return tool.Error(tool::kRejected, from + ": nothing can be salvaged: " + salvage.damage->Describe());
    // Each text is written as the file holds it, a piece at a time.
    FileError writeError;
    if (!WriteImage(salvage.kept, to, writeError))
        return tool.Error(tool::kUsageOrFile, "cannot write " + to + ": " + writeError.Reason());
    // A sound file is still copied to OUT.lum, and the first line then reads "sound".
    tool.Out() << from << ": " << (salvage.damage ? salvage.damage->Describe() : "sound") << "\n"
               << DescribeSalvage(salvage) << "wrote " << to << "\n";
    return tool::kDone;
}

int WhereIs(const CommandLineTool& tool, const std::vector<std::string>& files, std::istream&) {
    // This POSIX system is what Where asks which folders the user may write.
    PosixSystem system;
    return Where(tool, files[0], system);
}

// A new command is one row here, one function above and its line in the usage.
struct Command {
    const char* name;
    std::size_t files;  // the file arguments it takes
    int (*run)(const CommandLineTool& tool, const std::vector<std::string>& files, std::istream& in);
};
// RunCommand checks the argument count against files before calling run, so each run may index
// files[0] and, for two-file commands, files[1] without checking.
constexpr Command kCommands[] = {
    {"export", 1, Export},
    {"import", 2, Import},
    {"check", 1, Check},
    {"salvage", 2, Salvage},
    {"where", 1, WhereIs},
};

std::string FilesTaken(std::size_t files) {
    static constexpr const char* kWords[] = {"no file", "one file", "two files"};
    // For example FilesTaken(2) gives "two files", so the message reads "import takes two files";
    // counts from 3 up fall back to digits, as "3 files".
    return files < std::size(kWords) ? kWords[files] : std::to_string(files) + " files";
}

int RunCommand(const CommandLineTool& tool, const std::vector<std::string>& args, std::istream& in) {
    if (args.empty()) return tool.UsageError("no command given");
    const std::string& name = args[0];
    const Command* command = nullptr;
    // The loop does not stop at a match; the names in kCommands are distinct, so at most one
    // matches.
    for (const Command& known : kCommands)
        if (name == known.name) command = &known;
    if (!command) return tool.UsageError("unknown command " + name);
    // args holds the command name first, so "import a.json b.lum" has size 3, which is files 2
    // plus 1.
    if (args.size() != command->files + 1) return tool.UsageError(name + " takes " + FilesTaken(command->files));
    // The command name is dropped here, so files[0] is the first file argument.
    return command->run(tool, std::vector<std::string>(args.begin() + 1, args.end()), in);
}

}  // namespace

// Reads standard input; the overload below lets a caller supply another input stream.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return Run(args, std::cin, out, err);
}

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    const CommandLineTool tool("qen-data", kQenDataUsage, out, err);
    // --help and --version are answered before any command is looked up.
    if (auto answered = tool.AnswerHelpOrVersion(args)) return *answered;
    // Commands report their own failures by returning an exit code; the try only turns a stray
    // std::exception into a kUsageOrFile error.
    try {
        return RunCommand(tool, args, in);
    } catch (const std::exception& exception) {
        // Memory or the file system gave out underneath.
        return tool.Error(tool::kUsageOrFile, exception.what());
    }
}

}  // namespace qen::qendata
