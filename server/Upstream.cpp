/*
 * Performs one libcurl easy transfer per Get, on a fresh handle that HandleDeleter frees,
 * collecting the body through OnBody into a Transfer that enforces the size cap. Every failure
 * returns early with received left false and a reason; only a completed transfer fills in status
 * and body.
 */
#include "server/Upstream.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace qen::gateway {

namespace {

struct Transfer {
    std::string body;
    std::size_t largest;
    bool tooLarge = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // Returning fewer bytes than were given makes libcurl abort the transfer with a write error,
    // which Get then reports as the size failure.
    if (transfer.body.size() + length > transfer.largest) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.body.append(data, length);
    return length;
}

struct HandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

CurlUpstream::CurlUpstream(std::chrono::milliseconds timeout, std::size_t largestBody)
    : timeout_(timeout), largestBody_(largestBody) {
    static std::once_flag once;
    // Global initialization runs once for the process, however many CurlUpstream objects are
    // constructed.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

UpstreamAnswer CurlUpstream::Get(const std::string& url) {
    UpstreamAnswer answer;
    std::unique_ptr<CURL, HandleDeleter> handle(curl_easy_init());
    if (!handle) {
        answer.failure = "libcurl could not create a transfer";
        return answer;
    }
    Transfer transfer{{}, largestBody_};
    char errorText[CURL_ERROR_SIZE] = "";
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "qen-gateway");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed; a redirect comes back as an answer carrying its 3xx status.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    // An empty string asks for every encoding libcurl supports and has it decode the body, so the
    // cap counts decoded bytes.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl_easy_perform(h);
    // Checked before the error code, because the cap's abort also makes curl_easy_perform fail.
    if (transfer.tooLarge) {
        answer.failure = "the answer is larger than " + std::to_string(largestBody_) + " bytes";
        return answer;
    }
    if (code != CURLE_OK) {
        // The client's words name the failure, never the address (which holds the key).
        answer.failure = errorText[0] ? errorText : curl_easy_strerror(code);
        return answer;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    answer.received = true;
    answer.status = static_cast<int>(status);
    answer.body = std::move(transfer.body);
    return answer;
}

}  // namespace qen::gateway
