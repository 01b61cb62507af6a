// The package's share of start-up beside what a program could do instead with the same
// package, in the same kind of output folder, measured round by round in turns:
//   openssl   the same job done with OpenSSL on one thread: SHA-256 for the content hash,
//             Blowfish ECB to decipher, then the same files written (OpenSslPackage.h)
//   decipher  the runtime's own cipher deciphering the same data region on one thread: a
//             step that passes over every byte once cannot go below it on one core
//   writes    the site's files written plainly, nothing deciphered (for comparison only)
// Goals for the 100-member, 10 MB package, with both cores at work: the site build and the
// whole package step each at most 0.35 x the OpenSSL job and at most 0.8 x the lone
// decipher; the cipher on its own at least as fast as OpenSSL's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BenchFixtures.h"
#include "OpenSslPackage.h"
#include "PackageFixtures.h"
#include "SideBySide.h"
#include "app/OpenPackage.h"
#include "app/PackageWork.h"
#include "files/FileIO.h"
#include "package/BlockCipher.h"
#include "package/ContentSite.h"
#include "package/PackageSecrets.h"
#include "backends/headless/Headless.h"

namespace {

using qen::bench::Clock;
using qen::bench::NamedBytes;
using qen::bench::OpenSslBlowfish;
using qen::bench::OpenSslPackageJob;
using qen::bench::PackageFiles;
using qen::bench::Side;
using qen::bench::SideBySide;
using qen::bench::TempFolder;
using qen::bench::WritePlainFile;

// A package opened and checked, as start-up has it before the branding is read.
bool OpenSite(const PackageFiles& files, qen::ContentPackage& package) {
    qen::HeadlessUi ui;
    qen::DefaultSettings settings;
    qen::Path userDataPath;
    return qen::OpenPackage(ui, settings, qen::Path(files.programPath), qen::Path(files.packagePath), package,
                            userDataPath);
}

// Start-up's own path: the program file searched, then on the worker the package's header
// read and checked, the branding read, the content hash compared and the site built, its
// members read from the file and deciphered.
bool PackageToSite(const PackageFiles& files, const TempFolder& work) {
    qen::HeadlessUi ui;
    qen::DefaultSettings settings;
    qen::ContentPackage package;
    qen::ContentSite site;
    const std::optional<qen::PackageSource> source =
        qen::LocatePackage(ui, settings, qen::Path(files.programPath), qen::Path(files.packagePath), package);
    if (!source) return false;
    qen::PackageWork steps;
    steps.Start(*source, package, site);
    steps.BuildSite(qen::Path(work.Path()));
    return steps.Wait(qen::PackageWork::Step::Built).Ok();
}

// Every file in `folder`, as the baselines write them again.
std::vector<NamedBytes> FilesIn(const TempFolder& folder) {
    std::vector<NamedBytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        std::optional<std::string> bytes = qen::ReadFileBytes(qen::Path(entry.path().string()));
        files.push_back({entry.path().filename().string(), bytes.value_or("")});
    }
    return files;
}

bool WriteAll(const std::vector<NamedBytes>& files, const TempFolder& folder) {
    for (const NamedBytes& file : files)
        if (!WritePlainFile(folder.File(file.name), file.bytes)) return false;
    return true;
}

// A package opened and built once, with what every side needs: the files the site build
// writes, the members' plain bytes and the data region as stored. The OpenSSL job is
// checked to give the very bytes the runtime reads, so both sides do the same work.
struct PackageBench {
    explicit PackageBench(bool large) : files(qen::bench::Files(large)), openssl(qen::PackageCipherKey()) {
        if (!files.fault.empty()) {
            fault = files.fault;
            return;
        }
        if (!OpenSite(files, package) || !package.ReadBranding()) {
            fault = "the package did not open";
            return;
        }
        qen::ContentSite site;
        const TempFolder built("built", TempFolder::kInMemory);
        if (const qen::Outcome outcome = site.BuildSite(package, qen::Path(built.Path())); !outcome) {
            fault = outcome.Message();
            return;
        }
        siteFiles = FilesIn(built);
        for (const qen::PackageMember& member : package.Members()) {
            std::string bytes;
            if (!package.ReadMember(member, bytes)) {
                fault = "a member could not be read";
                return;
            }
            members.push_back({member.name, std::move(bytes)});
        }
        enciphered = files.block.substr(qen::block::kData, qen::ReadWord(files.block, qen::block::kDataLength));
        if (openssl.Available()) fault = OpenSslMismatch();
    }

    std::string OpenSslMismatch() const {
        std::string image = files.block;
        const std::size_t start = qen::bench::DecipherPackageImage(openssl, image, /*checkHash=*/true);
        if (start == std::string::npos) return "OpenSSL could not check or decipher the package";
        const std::vector<qen::PackageMember> table = package.Members();
        for (std::size_t n = 0; n < table.size(); ++n)
            if (image.compare(start + table[n].offset, table[n].size, members[n].bytes) != 0)
                return "OpenSSL's Blowfish does not give " + table[n].name + " as the runtime reads it";
        return {};
    }

    // The runtime's cipher on one thread over a fresh copy of the stored data region, its key
    // set up first.
    Side LoneDecipher(std::string& buffer) const {
        return {[this, &buffer] {
                    qen::BlowfishCipher cipher(qen::PackageCipherKey());
                    cipher.DecryptInPlace(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size());
                    benchmark::ClobberMemory();
                    return true;
                },
                [this, &buffer] { buffer.assign(enciphered); }};
    }
    // The same with OpenSSL's Blowfish.
    Side OpenSslDecipher(std::string& buffer) const {
        return {[this, &buffer] {
                    const bool done =
                        openssl.DecryptInPlace(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size());
                    benchmark::ClobberMemory();
                    return done;
                },
                [this, &buffer] { buffer.assign(enciphered); }};
    }

    // The baselines' names, in the order their sides are given to each round; OpenSSL's only
    // when its Blowfish could be had, and the benchmark's label says why not.
    std::vector<std::string> Names(benchmark::State& state) const {
        if (openssl.Available()) return {"openssl", "decipher", "writes"};
        state.SetLabel(qen::bench::OpenSslBlowfishMissing());
        return {"decipher", "writes"};
    }
    std::vector<Side> Baselines(const OpenSslPackageJob& job, const TempFolder& plain, Side decipher,
                                Side writes) const {
        std::vector<Side> sides;
        if (openssl.Available())
            sides.push_back({[this, job] { return job.Run(openssl); }, [&plain] { plain.Clear(); }});
        sides.push_back(std::move(decipher));
        sides.push_back(std::move(writes));
        return sides;
    }

    const PackageFiles& files;
    const OpenSslBlowfish openssl;
    std::string fault;
    qen::ContentPackage package;  // opened, checked, branding read
    std::vector<NamedBytes> siteFiles;
    std::vector<NamedBytes> members;  // in table order
    std::string enciphered;
};

// Deciphering the 10 MB data region in place, key set-up included, against OpenSSL's
// Blowfish ECB over the same bytes with the words turned to the package's order, on this
// thread's processor clock. Goal: speedup at least 1.
void BM_DecipherDataRegion(benchmark::State& state) {
    const PackageBench bench(true);
    if (!bench.openssl.Available()) return state.SkipWithError(qen::bench::OpenSslBlowfishMissing().c_str());
    if (!bench.fault.empty()) return state.SkipWithError(bench.fault.c_str());
    std::string ours, theirs;
    const Side runtime = bench.LoneDecipher(ours), openssl = bench.OpenSslDecipher(theirs);
    SideBySide sides(state, Clock::ThreadCpu);
    for (auto _ : state)
        if (!sides.Round(runtime, openssl)) return state.SkipWithError("OpenSSL could not decipher");
    if (ours != theirs) return state.SkipWithError("OpenSSL's Blowfish gave other plain text");
    sides.Report();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench.enciphered.size()));
}
BENCHMARK(BM_DecipherDataRegion)->UseManualTime()->Unit(benchmark::kMillisecond);

// Building the site into an empty work folder from the opened package (each member read
// from the package file and deciphered, the substitutions, the articles waiting page and
// the help page) against the OpenSSL job without the program file and the hash, the lone
// decipher, and writing the very files it writes.
void BM_BuildSite(benchmark::State& state, bool large) {
    const PackageBench bench(large);
    if (!bench.fault.empty()) return state.SkipWithError(bench.fault.c_str());
    TempFolder work("work", TempFolder::kInMemory), plain("plain", TempFolder::kInMemory);
    const OpenSslPackageJob job{"", bench.files.packagePath, /*checkHash=*/false, &bench.siteFiles, &plain};
    std::optional<qen::ContentSite> site;
    std::string buffer;
    const std::vector<Side> baselines =
        bench.Baselines(job, plain, bench.LoneDecipher(buffer),
                        {[&] { return WriteAll(bench.siteFiles, plain); }, [&] { plain.Clear(); }});

    SideBySide sides(state, Clock::Wall, bench.Names(state));
    for (auto _ : state) {
        const bool ok = sides.Round({[&] { return site->BuildSite(bench.package, qen::Path(work.Path())).Ok(); },
                                     [&] {
                                         work.Clear();
                                         site.emplace();  // the niche's exclusion words add up on a reused site
                                     }},
                                    baselines);
        if (!ok) return state.SkipWithError(("a side failed: " + sides.Failed()).c_str());
    }
    sides.Report();
    state.counters["files"] = static_cast<double>(bench.siteFiles.size());
}
BENCHMARK_CAPTURE(BM_BuildSite, demo, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildSite, large, true)->UseManualTime()->Unit(benchmark::kMillisecond);

// The package's whole share of start-up for the 10 MB package, as start-up does it,
// against the whole OpenSSL job, the lone decipher, and reading the package file and
// writing its members' bytes as files.
void BM_PackageToSite(benchmark::State& state) {
    const PackageBench bench(true);
    if (!bench.fault.empty()) return state.SkipWithError(bench.fault.c_str());
    TempFolder work("work", TempFolder::kInMemory), plain("plain", TempFolder::kInMemory);
    const OpenSslPackageJob job{bench.files.programPath, bench.files.packagePath, /*checkHash=*/true,
                                &bench.siteFiles, &plain};
    std::string buffer, image;
    const std::vector<Side> baselines = bench.Baselines(
        job, plain, bench.LoneDecipher(buffer),
        {[&] { return qen::bench::ReadPlainFile(bench.files.packagePath, image) && WriteAll(bench.members, plain); },
         [&] { plain.Clear(); }});

    SideBySide sides(state, Clock::Wall, bench.Names(state));
    for (auto _ : state) {
        const bool ok =
            sides.Round({[&] { return PackageToSite(bench.files, work); }, [&] { work.Clear(); }}, baselines);
        if (!ok) return state.SkipWithError(("a side failed: " + sides.Failed()).c_str());
    }
    sides.Report();
}
BENCHMARK(BM_PackageToSite)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
