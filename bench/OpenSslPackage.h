#pragma once
// A package's start-up work as a program built on OpenSSL would do it, on one thread: the
// program file searched for an appended package, the package file read whole, its content
// hash checked with OpenSSL's SHA-256, its data region deciphered with OpenSSL's Blowfish
// in ECB mode, and the site's files written. The header's keyed digest (6 KB) is left out:
// a few microseconds beside milliseconds.
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchFixtures.h"
#include "package/PackageFormat.h"
#include "package/PackageSecrets.h"

namespace qen::bench {

// Why OpenSSL's Blowfish cannot be had, or the empty text. OpenSSL 3 keeps Blowfish in its
// legacy provider; once one provider is loaded by name the default one is no longer loaded
// on its own, and the runtime's digests need it, so both are loaded, for the whole process.
inline const std::string& OpenSslBlowfishMissing() {
    static const std::string missing = []() -> std::string {
        if (OSSL_PROVIDER_load(nullptr, "default") == nullptr) return "OpenSSL's default provider could not be loaded";
        if (OSSL_PROVIDER_load(nullptr, "legacy") == nullptr)
            return "OpenSSL's legacy provider could not be loaded, so there is no Blowfish to compare with";
        EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr);
        if (cipher == nullptr) return "OpenSSL's legacy provider has no BF-ECB";
        EVP_CIPHER_free(cipher);
        return {};
    }();
    return missing;
}

// Reverses the bytes of every 4-byte word.
inline void TurnWords(std::uint8_t* bytes, std::size_t count) {
    for (std::size_t at = 0; at + 4 <= count; at += 4) {
        std::uint32_t word;
        std::memcpy(&word, bytes + at, 4);
        word = __builtin_bswap32(word);
        std::memcpy(bytes + at, &word, 4);
    }
}

// OpenSSL's Blowfish ECB with the package cipher's key and word order.
class OpenSslBlowfish {
public:
    // The key as the package cipher takes it: up to its first zero byte, at most 99 bytes.
    explicit OpenSslBlowfish(std::string_view key) : key_(key.substr(0, std::min(key.find('\0'), kMaxKeyBytes))) {
        if (OpenSslBlowfishMissing().empty()) cipher_ = EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr);
    }
    ~OpenSslBlowfish() { EVP_CIPHER_free(cipher_); }
    OpenSslBlowfish(const OpenSslBlowfish&) = delete;
    OpenSslBlowfish& operator=(const OpenSslBlowfish&) = delete;

    bool Available() const { return cipher_ != nullptr; }

    // Deciphers every whole block in place, the key set up first, as each run does. OpenSSL
    // reads each half of a block as a big-endian word and the package cipher as a
    // little-endian one, so each word is turned before and after.
    bool DecryptInPlace(std::uint8_t* data, std::size_t count) const {
        if (!cipher_ || count % 8 != 0 || count > INT_MAX) return false;
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                 EVP_CIPHER_CTX_free);
        const auto* key = reinterpret_cast<const unsigned char*>(key_.data());
        int written = 0;
        // The key length is set between the two initialisations: Blowfish's default is 16 bytes.
        if (!context || EVP_DecryptInit_ex2(context.get(), cipher_, nullptr, nullptr, nullptr) != 1 ||
            EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key_.size())) != 1 ||
            EVP_DecryptInit_ex2(context.get(), nullptr, key, nullptr, nullptr) != 1 ||
            EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
            return false;
        TurnWords(data, count);
        const bool ok = EVP_DecryptUpdate(context.get(), data, &written, data, static_cast<int>(count)) == 1 &&
                        static_cast<std::size_t>(written) == count;
        TurnWords(data, count);
        return ok;
    }

private:
    static constexpr std::size_t kMaxKeyBytes = 99;
    std::string key_;
    EVP_CIPHER* cipher_ = nullptr;
};

// SHA-256 of the pieces one after another: 32 raw bytes, or empty on a failure.
inline std::string Sha256(std::initializer_list<std::string_view> pieces) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    for (std::string_view piece : pieces) ok = ok && EVP_DigestUpdate(context.get(), piece.data(), piece.size()) == 1;
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), hash, &length) != 1) return {};
    return std::string(reinterpret_cast<const char*>(hash), length);
}

// The package in `image` checked and deciphered where it lies: its block found, the
// content hash compared with the one its header records (`checkHash`), the data region
// deciphered. Gives the block's start, or npos on a failure.
inline std::size_t DecipherPackageImage(const OpenSslBlowfish& cipher, std::string& image, bool checkHash) {
    const std::size_t start = image.find(BlockMarker());
    if (start == std::string::npos || image.size() < start + block::kData) return std::string::npos;
    const std::string_view view = image;
    const std::size_t dataLength = ReadWord(view, start + block::kDataLength);
    if (dataLength > image.size() - start - block::kData) return std::string::npos;
    const std::string_view data = view.substr(start + block::kData, dataLength);
    if (checkHash) {
        const std::string_view table = view.substr(start + block::kMemberTable, block::kData - block::kMemberTable);
        if (Sha256({table, data}) != view.substr(start + block::kContentHash, block::kContentHashSize))
            return std::string::npos;
    }
    auto* bytes = reinterpret_cast<std::uint8_t*>(image.data() + start + block::kData);
    return cipher.DecryptInPlace(bytes, dataLength) ? start : std::string::npos;
}

// One run of the whole job. `programPath` empty: no program file is searched.
struct OpenSslPackageJob {
    std::string programPath;
    std::string packagePath;
    bool checkHash = true;
    const std::vector<NamedBytes>* siteFiles = nullptr;  // as the runtime writes them
    const TempFolder* folder = nullptr;                  // where they go

    bool Run(const OpenSslBlowfish& cipher) const {
        std::string image;
        if (!programPath.empty()) {
            // A program that carries no package: the marker is not in it.
            if (!ReadPlainFile(programPath, image) || image.find(BlockMarker()) != std::string::npos) return false;
        }
        if (!ReadPlainFile(packagePath, image) || DecipherPackageImage(cipher, image, checkHash) == std::string::npos)
            return false;
        for (const NamedBytes& file : *siteFiles)
            if (!WritePlainFile(folder->File(file.name), file.bytes)) return false;
        return true;
    }
};

}  // namespace qen::bench
