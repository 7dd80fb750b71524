// What a hostile server answers to the engine's own downloads: the
// downloader behind both update managers (the URL session's reading of the
// head, Content-Length, Content-Range and resume), the scripts' HTTP
// request, and the hot update as one sequence of answers. Every host name
// goes through a proxy that is the loopback peer, so the server steers no
// request, nor any redirect, off this machine.
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FuzzTarget.h"
#include "LoopbackPeer.h"
#include "core/Scheduler.h"
#include "director/Director.h"
#include "extension/assets-manager/AssetsManagerEx.h"
#include "extension/assets-manager/ZipUnpacker.h"
#include "network/Downloader.h"
#include "platform/URLSession.h"
#include "script_libs/extensions/HTTPRequest.h"

using namespace cairn;

namespace updatetargets {

fuzz::LoopbackPeer& routedPeer() {
    static fuzz::LoopbackPeer* p = [] {
        auto* peer = new fuzz::LoopbackPeer();
        const std::string proxy = "http://127.0.0.1:" + std::to_string(peer->port());
        setenv("http_proxy", proxy.c_str(), 1);
        setenv("https_proxy", proxy.c_str(), 1);
        setenv("ALL_PROXY", proxy.c_str(), 1);
        setenv("no_proxy", "", 1);
        return peer;
    }();
    return *p;
}

void frame() { Director::getInstance()->getScheduler()->update(1.0f / 60); }

// Frames until `done` or the time is up; false when it is up.
template <typename Done>
bool runFrames(Done done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

int64_t fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every path below the scratch folder that is not below `root`.
std::set<std::string> pathsOutside(const std::string& root) {
    namespace fs = std::filesystem;
    std::set<std::string> paths;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(fuzz::scratchDir(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string p = it->path().string();
        if ((p + "/").compare(0, root.size(), root) != 0) paths.insert(p);
    }
    return paths;
}

}  // namespace updatetargets

// One download. The first byte: bit 0 a file task (a data task otherwise),
// bit 1 a file task that continues a cancelled one; the second, how many
// bytes the cancelled one left. The rest is the server's whole answer.
CAIRN_FUZZ_TARGET(download_transfer) {
    using namespace updatetargets;
    fuzz::setUpEngine();
    if (size < 2) return;
    const bool fileTask = (data[0] & 1) != 0;
    const int64_t left = data[1];
    const bool resume = fileTask && (data[0] & 2) != 0 && left > 0;
    const std::string answer(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string url = "http://updates.test/package.zip";
    const std::string folder = fuzz::scratchDir() + "download/";
    const std::string destination = folder + "package.zip";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    if (resume) {
        // What a download cancelled with resume data leaves behind.
        os::URLResumeData saved;
        saved.url = url;
        saved.offset = left;
        saved.etag = "\"v1\"";
        saved.tempName = "fuzz-part.tmp";
        writeFile(os::URLSession::temporaryDirectory() + saved.tempName, std::string(static_cast<size_t>(left), 'p'));
        writeFile(destination + ".tmp", saved.serialize());
    }
    routedPeer().serve([&answer](const std::string&) { return answer; });
    int finals = 0;
    bool succeeded = false;
    size_t received = 0;
    {
        network::DownloaderHints hints;
        hints.timeoutInSeconds = 3;
        network::Downloader downloader(hints);
        downloader.onDataTaskSuccess = [&](const network::DownloadTask&, std::vector<unsigned char>& body) {
            ++finals;
            succeeded = true;
            received = body.size();
        };
        downloader.onFileTaskSuccess = [&](const network::DownloadTask&) {
            ++finals;
            succeeded = true;
        };
        downloader.onTaskError = [&](const network::DownloadTask&, int, int, const std::string&) { ++finals; };
        if (fileTask)
            downloader.createDownloadFileTask(url, destination);
        else
            downloader.createDownloadDataTask(url);
        runFrames([&] { return finals > 0; }, 10);
        routedPeer().join();
    }
    // Events posted before the downloader went reach nobody.
    frame();
    // Exactly one final report, and nothing received that was not sent.
    if (finals != 1) __builtin_trap();
    if (succeeded && !fileTask && received > answer.size()) __builtin_trap();
    if (succeeded && fileTask) {
        const int64_t length = fileSize(destination);
        if (length < 0 || length > (resume ? left : 0) + static_cast<int64_t>(answer.size())) __builtin_trap();
    }
    fuzz::measureDiskUse();
    std::filesystem::remove_all(folder, ec);
    std::filesystem::remove(os::URLSession::temporaryDirectory() + "fuzz-part.tmp", ec);
}

// The scripts' HTTPRequest. The first byte: the accepted encoding (its
// value modulo 3: identity, gzip, deflate) and, in bit 2, a POST. The rest
// is the server's whole answer.
CAIRN_FUZZ_TARGET(http_request_peer) {
    using namespace updatetargets;
    fuzz::setUpEngine();
    if (size < 1) return;
    const int encoding = data[0] % 3;
    const int method = (data[0] & 4) ? extra::HTTPRequest::kMethodPOST : extra::HTTPRequest::kMethodGET;
    const std::string answer(reinterpret_cast<const char*>(data) + 1, size - 1);
    routedPeer().serve([&answer](const std::string&) { return answer; });
    extra::HTTPRequest* request = extra::HTTPRequest::createWithUrlLua(0, "http://scripts.test/fuzz", method);
    if (!request) {
        routedPeer().join();
        return;
    }
    request->retain();
    request->setAcceptEncoding(encoding);
    request->setTimeout(5);
    if (method == extra::HTTPRequest::kMethodPOST) request->addPOSTValue("key", "value");
    if (!request->start()) __builtin_trap();
    // Ours and the pool's references remain once the request let go of its own.
    const bool ended = runFrames(
        [request] {
            return request->getState() != extra::HTTPRequest::kStateInProgress && request->getReferenceCount() <= 2;
        },
        12);
    routedPeer().join();
    if (!ended) __builtin_trap();
    const size_t length = request->getResponseDataLength();
    if (encoding == extra::HTTPRequest::kAcceptEncodingIdentity && length > answer.size()) __builtin_trap();
    if (request->getState() == extra::HTTPRequest::kStateCompleted && request->getErrorCode() != 0) __builtin_trap();
    (void)request->getResponseHeadersString();
    (void)request->getResponseString();
    (void)request->getCookieString();
    request->release();
}

// A body that inflates is held whole: deflate makes at most 1032 bytes of
// each one, and the buffer grows while the old one is still live.
CAIRN_FUZZ_MEMORY_BOUND(http_request_peer, 2200.0, int64_t(8) << 20);

// A hot update over the server's answers to it, one after another: the
// input is the answers, separated by a line "@@next@@"; each connection
// (version file, manifest, then each asset in turn) takes the next. An
// answer that starts with "HTTP/" is sent as it is, any other as the body
// of a 200. Answers past the last are 404s.
// The packages among the answers unpack within the unpacker's budget (100
// times a package's size plus 4 MiB, ZipUnpacker.h), beside the downloads.
CAIRN_FUZZ_DISK_BOUND(update_flow, double(cairn::extension::kMaxUnpackRatio) + 2.0,
                      int64_t(cairn::extension::kUnpackAllowance) + (int64_t(1) << 20));

CAIRN_FUZZ_TARGET(update_flow) {
    using namespace updatetargets;
    namespace fs = std::filesystem;
    fuzz::setUpEngine();
    static const std::string kSeparator = "\n@@next@@\n";
    std::vector<std::string> answers;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0;;) {
        const size_t cut = text.find(kSeparator, at);
        answers.push_back(text.substr(at, cut == std::string::npos ? std::string::npos : cut - at));
        if (cut == std::string::npos) break;
        at = cut + kSeparator.size();
    }
    const std::string root = fuzz::scratchDir() + "update/";
    const std::string storage = root + "storage/";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    const std::string local = root + "project.manifest";
    writeFile(local,
              "{\"packageUrl\":\"http://updates.test/assets/\","
              "\"remoteManifestUrl\":\"http://updates.test/project.manifest\","
              "\"remoteVersionUrl\":\"http://updates.test/version.manifest\","
              "\"version\":\"1.0.0\",\"engineVersion\":\"3.0\","
              "\"assets\":{\"kept.txt\":{\"md5\":\"d41d8cd98f00b204e9800998ecf8427e\"}},"
              "\"searchPaths\":[]}");
    const std::set<std::string> before = pathsOutside(root);
    size_t served = 0;
    routedPeer().serve([&answers, &served](const std::string&) {
        if (served >= answers.size()) return std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        const std::string& answer = answers[served++];
        if (answer.compare(0, 5, "HTTP/") == 0) return answer;
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.size()) + "\r\n\r\n" + answer;
    });
    {
        auto* manager = extension::AssetsManagerEx::create(local, storage);
        if (manager) {
            manager->retain();
            // Everything, version file, manifest and assets, is fetched from here.
            manager->setVersionPath("http://updates.test/v2");
            manager->setMaxConcurrentTask(1);
            manager->update();
            // The flow ends up to date, failed, or back at the start after a
            // manifest it could not read; a flow that does none of these
            // with the connection closed under it is stuck.
            using State = extension::AssetsManagerEx::State;
            const bool ended = runFrames(
                [manager] {
                    const auto state = static_cast<State>(manager->getState());
                    return state == State::CURRENT || state == State::FAILED || state == State::INITIAL;
                },
                20);
            if (!ended) __builtin_trap();
            manager->release();
        }
    }
    routedPeer().join();
    frame();
    // Whatever the server sent, nothing lands outside the update's folder
    // but in the app's own (the session's temporary files, the defaults).
    const std::string appData = fuzz::scratchDir() + "data";
    for (const std::string& p : pathsOutside(root)) {
        if (p.compare(0, appData.size(), appData) == 0 || before.count(p)) continue;
        __builtin_trap();
    }
    fuzz::measureDiskUse();
    fs::remove_all(root, ec);
}
