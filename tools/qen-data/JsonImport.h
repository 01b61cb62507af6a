#pragma once
// JSON to user data, parsed as it is read (nlohmann's SAX interface): each value is checked
// against the store's shape as it arrives and only what the store keeps is built, so the
// input is never held whole and no document is made of it. Nesting and the size of the file
// that would be written are limited, and passing a limit names the byte where it happened.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "files/FileIO.h"
#include "store/VideoStore.h"

namespace qen::qendata {

// Containers may nest this deep; the store itself needs three.
inline constexpr std::size_t kMaxJsonDepth = 16;

// Where the JSON comes from, a piece at a time.
class JsonSource {
public:
    virtual ~JsonSource() = default;
    // Up to `count` bytes into `into`; 0 at the end, or once reading failed (Failure says why).
    virtual std::size_t Read(char* into, std::size_t count) = 0;
    // Why the input could not be read to its end; empty when it could.
    virtual std::string Failure() const { return {}; }
};

// JSON held in memory.
class JsonText : public JsonSource {
public:
    explicit JsonText(std::string_view text) : rest_(text) {}
    std::size_t Read(char* into, std::size_t count) override;

private:
    std::string_view rest_;
};

// A file held open; read from its start.
class JsonFile : public JsonSource {
public:
    explicit JsonFile(std::shared_ptr<const ReadableFile> file) : file_(std::move(file)) {}
    std::size_t Read(char* into, std::size_t count) override;
    std::string Failure() const override { return failure_; }

private:
    std::shared_ptr<const ReadableFile> file_;
    std::uint64_t offset_ = 0;
    std::string failure_;
};

// A stream (standard input), refused once it passes `limit` bytes.
class JsonStream : public JsonSource {
public:
    JsonStream(std::istream& in, std::uint64_t limit) : in_(in), limit_(limit) {}
    std::size_t Read(char* into, std::size_t count) override;
    std::string Failure() const override { return failure_; }

private:
    std::istream& in_;
    std::uint64_t limit_;
    std::uint64_t read_ = 0;
    std::string failure_;
};

// False with `error` set when the JSON is not a store this tool wrote or could have
// written (not JSON, wrong types, unknown or missing fields, lists above capacity,
// timestamps out of range, nested too deep, or a file larger than the runtime reads).
// `out` is replaced only on success. A source that failed is the caller's to report.
bool ReadStoreJson(JsonSource& source, UserData& out, std::string& error,
                   std::uint64_t maxFileBytes = kMaxReadableFileSize);

}  // namespace qen::qendata
