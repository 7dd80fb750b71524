/*
 * Runs HTTP and HTTPS transfers on one worker thread over a libcurl multi handle and reports them
 * to a delegate through the session's poster. Calls on tasks queue commands and wake the worker;
 * run() starts or cancels transfers from them, drives libcurl and hands ended ones to finish().
 * The response head settles status, lengths and range before body bytes are passed on or written
 * to a temporary file. A cancelled download can leave that file behind with a text blob from which
 * a later task continues. The worker must be joined before the multi handle is freed.
 */
#include "platform/URLSession.h"

#include <curl/curl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "platform/Bundle.h"
#include "platform/HttpHeadParser.h"

namespace cairn {
namespace os {
namespace url_session {

// First line of a resume blob; parse() refuses a blob that begins with anything else.
const char* const kResumeMagic = "cairn-resume-data 1";
const unsigned kDefaultTimeout = 60;
// Bytes of a data task handed to the engine thread and not yet delivered
// there, past which the transfer waits: a server sends far faster than a
// busy (or stalled) frame takes the chunks, and every one waiting in the
// queue is held in memory.
const int64_t kDataInFlightLimit = int64_t(4) << 20;

// The name is joined to the temporary directory before the file is opened, cut or deleted, so it
// must be a single path component: "../x" fails on its slash.
bool validTempName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

URLError errorFor(CURLcode code, const char* text) {
    URLError e;
    // The text libcurl wrote for this transfer says more than the general one for the code, which
    // serves when the buffer is empty.
    e.description = text && text[0] ? text : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            e.code = kURLErrorTimedOut;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            e.code = kURLErrorCannotFindHost;
            break;
        case CURLE_COULDNT_CONNECT:
            e.code = kURLErrorCannotConnectToHost;
            break;
        case CURLE_URL_MALFORMAT:
            e.code = kURLErrorBadURL;
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            e.code = kURLErrorUnsupportedURL;
            break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            e.code = kURLErrorSecureConnectionFailed;
            break;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            e.code = kURLErrorNetworkConnectionLost;
            break;
        default:
            e.code = kURLErrorUnknown;
            break;
    }
    return e;
}

URLError cancelledError() {
    URLError e;
    e.code = kURLErrorCancelled;
    e.description = "cancelled";
    return e;
}

// A message from a task to the worker. It keeps the task alive until the worker takes it; the
// handler and produceResumeData matter for Cancel alone.
struct Command {
    enum Kind { Start, Cancel } kind = Start;
    std::shared_ptr<URLSessionTask> task;
    bool produceResumeData = false;
    std::function<void(const std::string&)> handler;
};

}  // namespace url_session

using namespace url_session;

// ---- resume data ----

std::string URLResumeData::serialize() const {
    // The blob holds one field per line, so a line break inside a value would be read back as
    // another field. An empty result means there is no resume data.
    for (const std::string* s : {&url, &etag, &lastModified, &tempName})
        if (s->find_first_of("\r\n") != std::string::npos) return "";
    if (url.empty() || !validTempName(tempName) || offset < 0) return "";
    return std::string(kResumeMagic) + "\nurl=" + url + "\noffset=" + std::to_string(offset) + "\netag=" + etag +
           "\nlast-modified=" + lastModified + "\ntemp=" + tempName + "\n";
}

// Reads the lines serialize() writes. Unknown keys and lines without '=' are skipped, a repeated
// key takes its last value, and `out` is written only on success.
bool URLResumeData::parse(const std::string& blob, URLResumeData& out) {
    URLResumeData d;
    bool magic = false, haveOffset = false;
    size_t pos = 0;
    while (pos < blob.size()) {
        size_t end = blob.find('\n', pos);
        // A last line without its newline still counts.
        if (end == std::string::npos) end = blob.size();
        const std::string line = blob.substr(pos, end - pos);
        pos = end + 1;
        if (!magic) {
            if (line != kResumeMagic) return false;
            magic = true;
            continue;
        }
        // Split at the first '=', so a URL with '=' in its query stays whole.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "url")
            d.url = value;
        else if (key == "offset")
            haveOffset = parseHttpInt64(value, d.offset);
        else if (key == "etag")
            d.etag = value;
        else if (key == "last-modified")
            d.lastModified = value;
        else if (key == "temp")
            d.tempName = value;
    }
    if (!magic || !haveOffset || d.url.empty() || !validTempName(d.tempName)) return false;
    // Without a validator no If-Range could be sent, and the rest of a changed file might be
    // joined to the old bytes.
    if (d.etag.empty() && d.lastModified.empty()) return false;
    out = std::move(d);
    return true;
}

// ---- the shared state of a session ----

struct URLSessionCore;

// The worker's state for one running task. libcurl holds plain pointers to this object and to
// errorText, so it must stay at its address until release() has cleaned up the easy handle.
struct URLSessionTransfer {
    URLSessionCore* core = nullptr;
    std::shared_ptr<URLSessionTask> task;
    URLSessionTask::Kind kind = URLSessionTask::Kind::Data;
    std::string url;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {0};
    // The head being read.
    std::unique_ptr<HttpHeadParser> parser;
    long status = 0;
    std::string etag, lastModified;
    int64_t contentLength = -1;
    // -1 means not given. rangeLast is inclusive: "bytes 100-199/200" gives 100, 199 and 200, so
    // the end of the part is rangeLast + 1.
    int64_t rangeStart = -1, rangeLast = -1, rangeTotal = -1;
    // Downloads.
    std::string tempName;
    FILE* file = nullptr;
    int64_t resumeOffset = 0;
    // The request asked for the rest of a file with "Range".
    bool rangeAsked = false;
    // Counts the bytes of the whole file, those kept from an earlier download included.
    int64_t written = 0;
    int64_t expectedTotal = -1;
    // Set by this code's own checks. The callbacks then stop the transfer, and finish() reports
    // localError rather than libcurl's error.
    bool localFailure = false;
    URLError localError;
    // Data tasks: bytes posted and not yet delivered; the transfer is
    // paused while they pass the limit.
    std::shared_ptr<std::atomic<int64_t>> inFlight = std::make_shared<std::atomic<int64_t>>(0);
    bool paused = false;
};

// What the session, its tasks and the worker share. The session owns it and tasks hold it weakly;
// each group of fields below belongs to one thread or to the mutex.
struct URLSessionCore {
    std::shared_ptr<URLSessionDelegate> delegate;
    URLSession::Poster post;
    std::string tempDir;
    CURLM* multi = nullptr;
    std::thread worker;

    std::mutex mutex;  // guards the two below
    std::vector<Command> commands;
    bool stopping = false;

    // Engine thread only.
    bool invalidated = false;
    uint64_t nextId = 1;
    // Weak, so the list keeps no task alive; invalidateAndCancel() uses it to find tasks that were
    // never started.
    std::vector<std::weak_ptr<URLSessionTask>> tasks;

    // Worker only.
    std::map<uint64_t, std::unique_ptr<URLSessionTransfer>> transfers;

    void enqueue(Command c) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            commands.push_back(std::move(c));
        }
        // Woken after the command is in the queue, so the worker finds it on its next turn instead
        // of sitting out the poll's wait.
        curl_multi_wakeup(multi);
    }

    // Any thread: an event for the delegate on the engine thread.
    void postEvent(const std::shared_ptr<URLSessionTask>& task,
                   std::function<void(URLSessionDelegate&, URLSessionTask&)> event) {
        // The event holds the delegate and the task, so both live until it has run.
        auto d = delegate;
        post([d, task, event] { event(*d, *task); });
    }
    void postCompletion(const std::shared_ptr<URLSessionTask>& task, const URLError* error) {
        const bool failed = error != nullptr;
        // Copied, because the caller's error is usually a local that is gone when the event runs.
        URLError e = failed ? *error : URLError();
        postEvent(task, [failed, e](URLSessionDelegate& d, URLSessionTask& t) {
            // Set just before the delegate is told, so a cancel() from inside didComplete finds
            // the task ended and causes no second completion.
            t._ended = true;
            d.didComplete(t, failed ? &e : nullptr);
        });
    }

    void run();
    void start(Command& c);
    void cancel(Command& c);
    void finish(URLSessionTransfer* t, CURLcode result);
    void release(URLSessionTransfer* t);
    bool onHeadLine(URLSessionTransfer* t, const char* data, size_t size);
    bool onHeadComplete(URLSessionTransfer* t);
    bool onBody(URLSessionTransfer* t, const char* data, size_t size);

    static size_t headerCallback(char* data, size_t size, size_t count, void* user);
    static size_t writeCallback(char* data, size_t size, size_t count, void* user);
};

size_t URLSessionCore::headerCallback(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<URLSessionTransfer*>(user);
    // libcurl aborts the transfer when a callback takes fewer bytes than it was given, so 0 stops
    // it.
    return t->core->onHeadLine(t, data, size * count) ? size * count : 0;
}

size_t URLSessionCore::writeCallback(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<URLSessionTransfer*>(user);
    if (t->core->onBody(t, data, size * count)) return size * count;
    // libcurl keeps the bytes of a paused transfer and hands them over again.
    return t->paused ? CURL_WRITEFUNC_PAUSE : 0;
}

bool URLSessionCore::onHeadLine(URLSessionTransfer* t, const char* data, size_t size) {
    if (!t->parser) {
        t->parser = std::make_unique<HttpHeadParser>([this, t](long code, HttpFields& fields) {
            // An interim answer, or a redirect libcurl follows: the next head counts.
            const std::string* location = httpField(fields, "Location");
            const bool interim = code >= 100 && code < 200;
            // Without a Location there is nothing to follow, so such a redirect is taken as the
            // final answer.
            const bool followed = (code == 301 || code == 302 || code == 303 || code == 307 || code == 308) &&
                                  location && !location->empty();
            if (interim || followed || t->localFailure) return;
            t->status = code;
            if (code == 206 && !t->rangeAsked) {
                // Part of a body taken for the whole would be a corrupt file
                // or answer reported as a success.
                t->localFailure = true;
                t->localError.code = kURLErrorBadServerResponse;
                t->localError.description = "the server answered with a part it was not asked for";
                return;
            }
            const std::string* etag = httpField(fields, "ETag");
            const std::string* modified = httpField(fields, "Last-Modified");
            const std::string* length = httpField(fields, "Content-Length");
            const std::string* range = httpField(fields, "Content-Range");
            t->etag = etag ? *etag : "";
            t->lastModified = modified ? *modified : "";
            int64_t n = 0;
            // A missing or unreadable length becomes -1, unknown.
            t->contentLength = length && parseHttpInt64(*length, n) ? n : -1;
            t->rangeStart = t->rangeLast = t->rangeTotal = -1;
            int64_t first = 0, total = 0, last = 0;
            if (range && parseContentRange(*range, first, total, &last)) {
                t->rangeStart = first;
                t->rangeLast = last;
                t->rangeTotal = total;
            }
            // The result can be dropped: a failure also sets localFailure, which decides what
            // onHeadLine returns.
            onHeadComplete(t);
        });
    }
    if (!t->parser->feedLine(data, size)) {
        t->localFailure = true;
        t->localError.code = kURLErrorBadServerResponse;
        t->localError.description = "the server's response head is malformed";
    }
    return !t->localFailure;
}

// Decides where the body goes once the final head is known: on from the kept bytes for a matching
// 206, else from the start of an emptied file. For a resume at 100, "bytes 100-199/200" sets
// written to 100 and expectedTotal to 200.
bool URLSessionCore::onHeadComplete(URLSessionTransfer* t) {
    if (t->kind == URLSessionTask::Kind::Download) {
        if (t->resumeOffset > 0 && t->status == 206) {
            // Appending a part that begins elsewhere would leave a gap or repeated bytes in the
            // file. A 206 without a readable range fails here too, as rangeStart is then -1.
            if (t->rangeStart != t->resumeOffset) {
                t->localFailure = true;
                t->localError.code = kURLErrorBadServerResponse;
                t->localError.description = "the server resumed the download at another offset";
                return false;
            }
            if (t->rangeTotal >= 0 && t->rangeLast + 1 != t->rangeTotal) {
                // The rest asked for runs to the end of the file.
                t->localFailure = true;
                t->localError.code = kURLErrorBadServerResponse;
                t->localError.description = "the server resumed the download with a range short of the end";
                return false;
            }
            // With the total unknown it is worked out from the part: 100 bytes kept and a length
            // of 100 make 200.
            t->expectedTotal =
                t->rangeTotal >= 0 ? t->rangeTotal : (t->contentLength >= 0 ? t->resumeOffset + t->contentLength : -1);
            t->written = t->resumeOffset;
        } else {
            // Anything but a partial answer is the whole body again.
            if (t->file) {
                std::fflush(t->file);
                // Cutting the file does not move the stream, so without the seek a download that
                // had stood at 100 would begin with 100 zero bytes.
                if (ftruncate(fileno(t->file), 0) != 0 || std::fseek(t->file, 0, SEEK_SET) != 0) {
                    t->localFailure = true;
                    t->localError.code = kURLErrorCannotCreateFile;
                    t->localError.description = "the download file could not be reset";
                    return false;
                }
            }
            // Worked out before resumeOffset is cleared. The server chose to send the whole file,
            // so the delegate is told that progress begins again at 0.
            const bool restarted = t->resumeOffset > 0 && t->status == 200;
            t->resumeOffset = 0;
            t->written = 0;
            t->expectedTotal = t->contentLength;
            if (restarted) {
                const int64_t expected = t->expectedTotal;
                postEvent(t->task, [expected](URLSessionDelegate& d, URLSessionTask& task) {
                    d.didResumeAtOffset(task, 0, expected);
                });
            }
        }
        if (t->status == 206) {
            const int64_t offset = t->resumeOffset, expected = t->expectedTotal;
            postEvent(t->task, [offset, expected](URLSessionDelegate& d, URLSessionTask& task) {
                d.didResumeAtOffset(task, offset, expected);
            });
        }
    }
    const long status = t->status;
    const int64_t expected = t->contentLength;
    // The task's fields are set through the poster, not from the worker. The length is that of
    // this answer: for a resumed download it counts the rest, not the whole file.
    post([task = t->task, status, expected] {
        task->_statusCode = status;
        task->_expected = expected;
    });
    return true;
}

bool URLSessionCore::onBody(URLSessionTransfer* t, const char* data, size_t size) {
    if (size == 0) return true;
    if (t->kind == URLSessionTask::Kind::Data) {
        // Checked before the chunk is added, so the count may pass the limit by one chunk.
        // Returning false with `paused` set makes writeCallback pause the transfer instead of
        // failing it.
        if (t->inFlight->load() > kDataInFlightLimit) {
            t->paused = true;
            return false;
        }
        // libcurl's buffer is valid only during the callback, while the event runs later.
        std::vector<char> chunk(data, data + size);
        // The count goes up before the event is posted; otherwise a quick delivery could subtract
        // the bytes before they were added.
        const auto inFlight = t->inFlight;
        *inFlight += static_cast<int64_t>(size);
        postEvent(t->task, [chunk, inFlight](URLSessionDelegate& d, URLSessionTask& task) {
            // fetch_sub gives the value before the subtraction, so the worker is woken only by
            // deliveries that found the count over the limit, not by each chunk. An event that
            // outlives the session finds no core, or a null handle, and wakes nothing.
            d.didReceiveData(task, chunk);
            // The worker resumes a paused transfer once this falls.
            if (inFlight->fetch_sub(static_cast<int64_t>(chunk.size())) > kDataInFlightLimit)
                if (std::shared_ptr<URLSessionCore> core = task._core.lock())
                    if (core->multi) curl_multi_wakeup(core->multi);
        });
        return true;
    }
    // For the range 100-199 the file may reach 200 bytes: with 150 written, 50 more pass and 60
    // are refused before they touch the file.
    if (t->status == 206 && t->written + static_cast<int64_t>(size) > t->rangeLast + 1) {
        t->localFailure = true;
        t->localError.code = kURLErrorBadServerResponse;
        t->localError.description = "the server sent more than the range it announced";
        return false;
    }
    if (!t->file || std::fwrite(data, 1, size, t->file) != size) {
        t->localFailure = true;
        t->localError.code = kURLErrorCannotCreateFile;
        t->localError.description = "the download file could not be written";
        return false;
    }
    t->written += static_cast<int64_t>(size);
    // Taken as values, since the worker goes on changing the transfer while the event waits.
    const int64_t step = static_cast<int64_t>(size), total = t->written, expected = t->expectedTotal;
    postEvent(t->task, [step, total, expected](URLSessionDelegate& d, URLSessionTask& task) {
        d.didWriteData(task, step, total, expected);
    });
    return true;
}

// Turns a Start command into an entry in `transfers`. Each way out before that posts a completion
// with an error, so a task that fails to start still ends for its delegate.
void URLSessionCore::start(Command& c) {
    auto t = std::make_unique<URLSessionTransfer>();
    t->core = this;
    t->task = c.task;
    t->kind = c.task->_kind;
    t->url = c.task->_request.url;

    if (t->kind == URLSessionTask::Kind::Download) {
        const std::shared_ptr<URLResumeData> from = c.task->_resumeFrom;
        if (from) {
            // A file that lost bytes since is no base to continue from.
            t->tempName = from->tempName;
            t->file = fopenForWriting(tempDir + t->tempName, "URLSession", WriteMode::Update);
            struct stat st {};
            // Bytes past the offset are cut, so the file ends exactly where the range begins. With
            // an offset of 100, a file of 120 bytes is cut to 100 and continued, while one of 80
            // is given up.
            if (t->file && fstat(fileno(t->file), &st) == 0 && st.st_size >= from->offset &&
                ftruncate(fileno(t->file), from->offset) == 0 && std::fseek(t->file, 0, SEEK_END) == 0) {
                t->resumeOffset = from->offset;
            } else if (t->file) {
                std::fclose(t->file);
                t->file = nullptr;
            }
        }
        // Reached by a new download and by a resume whose file was no use; the latter then asks
        // for the whole file, without a range.
        if (!t->file) {
            std::string path = tempDir + "download-XXXXXX.tmp";
            // mkstemps fills in the six X's in place, hence the writable pointer; 4 is the length
            // of the ".tmp" it must leave alone.
            const int fd = mkstemps(&path[0], 4);
            if (fd >= 0) {
                t->file = fdopen(fd, "w+b");
                // When fdopen fails the descriptor still belongs to this code.
                if (!t->file) ::close(fd);
                // Only the bare name is kept; the directory is put in front again at each use, and
                // resume data carries the name alone.
                t->tempName = path.substr(tempDir.size());
            }
            t->resumeOffset = 0;
        }
        if (!t->file) {
            log("URLSession: no temporary file for %s (%s)", t->url.c_str(), std::strerror(errno));
            URLError e;
            e.code = kURLErrorCannotCreateFile;
            e.description = "the temporary file could not be created";
            postCompletion(t->task, &e);
            return;
        }
        if (t->resumeOffset > 0) {
            t->rangeAsked = true;
            // Open-ended: an offset of 100 asks for "bytes=100-".
            t->headers =
                curl_slist_append(t->headers, ("Range: bytes=" + std::to_string(t->resumeOffset) + "-").c_str());
            // parse() made sure that one of the two is there. If the file has changed, If-Range
            // makes the server send all of it with a 200, which onHeadComplete() takes as a
            // restart.
            const std::string& validator = from->etag.empty() ? from->lastModified : from->etag;
            t->headers = curl_slist_append(t->headers, ("If-Range: " + validator).c_str());
        }
    }

    CURL* easy = curl_easy_init();
    if (!easy) {
        URLError e;
        e.description = "the transfer could not be set up";
        release(t.get());
        postCompletion(c.task, &e);
        return;
    }
    t->easy = easy;
    // A timeout of 0 in the request means the default.
    const long timeout = c.task->_request.timeoutInterval ? c.task->_request.timeoutInterval : kDefaultTimeout;
    curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
    // Lets run() get from a finished easy handle back to its transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    // Keeps libcurl from using signals for timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same protocols, so an answer cannot lead the transfer to a local
    // file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout);
    // With the next option this is a stall limit: less than 1 byte a second for `timeout` seconds
    // ends the transfer. The total time has no limit, so a long download may go on while data
    // flows.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    // libcurl does not copy the list; it must live as long as the handle uses it, and release()
    // frees it.
    if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        URLError e;
        e.description = "the transfer could not be started";
        if (t->file) {
            std::fclose(t->file);
            // Nulled so that release() does not close the file a second time.
            t->file = nullptr;
            ::unlink((tempDir + t->tempName).c_str());
        }
        release(t.get());
        postCompletion(c.task, &e);
        return;
    }
    const uint64_t id = c.task->_id;
    // Only the owning pointer moves; the transfer stays at its address, so the pointers given to
    // libcurl hold.
    transfers[id] = std::move(t);
}

// Gives up the handle, the headers and the open file, but neither deletes the file on disk nor
// erases the map entry. The handle leaves the multi handle before its cleanup, and the headers go
// last because it refers to them. Pointers are nulled, so a second call does nothing.
void URLSessionCore::release(URLSessionTransfer* t) {
    if (t->easy) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
    }
    curl_slist_free_all(t->headers);
    t->headers = nullptr;
    if (t->file) {
        std::fclose(t->file);
        t->file = nullptr;
    }
}

// Settles how a transfer ended, closes it, and posts the result. A good download posts
// didFinishDownloadingTo and then the completion; a failed one loses its file.
void URLSessionCore::finish(URLSessionTransfer* t, CURLcode result) {
    const uint64_t id = t->task->_id;
    URLError error;
    bool failed = false;
    // Comes first because a callback that stops the transfer makes libcurl report a plain write
    // error, which would hide the real reason.
    if (t->localFailure) {
        error = t->localError;
        failed = true;
    } else if (result != CURLE_OK) {
        error = errorFor(result, t->errorText);
        failed = true;
    } else if (!t->parser || !t->parser->complete()) {
        // libcurl takes a status line alone, the rest of the head lost with
        // the connection, as a whole answer.
        error.code = kURLErrorBadServerResponse;
        error.description = "the connection closed inside the response head";
        failed = true;
    }
    std::shared_ptr<URLSessionTask> task = t->task;
    const bool download = t->kind == URLSessionTask::Kind::Download;
    // The counterpart of the check in onBody: for the range 100-199, `written` must be exactly 200
    // at the end.
    if (download && !failed && t->status == 206 && t->written != t->rangeLast + 1) {
        error.code = kURLErrorBadServerResponse;
        error.description = "the server sent less than the range it announced";
        failed = true;
    }
    bool flushed = true;
    // Flushed here because release() does not look at what fclose returns; a full disk may show
    // only when the last buffered bytes go out.
    if (t->file) flushed = std::fflush(t->file) == 0;
    release(t);
    if (download && !failed && !flushed) {
        failed = true;
        error.code = kURLErrorCannotCreateFile;
        error.description = "the download file could not be written";
    }
    const std::string path = tempDir + t->tempName;
    if (download && !failed) {
        // The file exists only until the delegate's call returns, so the delegate must move or
        // read it there.
        postEvent(task, [path](URLSessionDelegate& d, URLSessionTask& tk) {
            d.didFinishDownloadingTo(tk, path);
            ::unlink(path.c_str());
        });
    } else if (download) {
        ::unlink(path.c_str());
    }
    postCompletion(task, failed ? &error : nullptr);
    // Destroys the transfer, so `t` must not be used after this; the task and the path were copied
    // for that reason.
    transfers.erase(id);
}

void URLSessionCore::cancel(Command& c) {
    auto it = transfers.find(c.task->_id);
    // The transfer has already ended or never got going, and its completion is posted elsewhere,
    // so only the handler is still owed an answer.
    if (it == transfers.end()) {
        if (c.handler) post([h = c.handler] { h(""); });
        return;
    }
    URLSessionTransfer* t = it->second.get();
    std::string blob;
    const bool download = t->kind == URLSessionTask::Kind::Download;
    bool keep = false;
    // Flushed so that the file on disk holds all the bytes the blob is about to claim.
    if (download && c.produceResumeData && t->file && std::fflush(t->file) == 0) {
        // If-Range takes a strong validator only.
        URLResumeData d;
        d.url = t->url;
        d.offset = t->written;
        // A weak tag such as W/"x" is dropped; Last-Modified then serves if the server sent one,
        // else the blob stays empty and the file is deleted.
        d.etag = t->etag.compare(0, 2, "W/") == 0 ? "" : t->etag;
        d.lastModified = t->lastModified;
        d.tempName = t->tempName;
        if (!d.etag.empty() || !d.lastModified.empty()) blob = d.serialize();
        keep = !blob.empty();
    }
    std::shared_ptr<URLSessionTask> task = t->task;
    // Closes the file before the handler can get the blob and start another task on it.
    release(t);
    if (download && !keep) ::unlink((tempDir + t->tempName).c_str());
    if (c.handler) post([h = c.handler, blob] { h(blob); });
    const URLError e = cancelledError();
    postCompletion(task, &e);
    transfers.erase(it);
}

// The worker's loop. Each turn takes the queued commands, resumes paused transfers, lets libcurl
// move data, collects finished transfers and then waits.
void URLSessionCore::run() {
    for (;;) {
        std::vector<Command> batch;
        bool stop = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Swapped out so the lock is not held while commands run; one queued meanwhile waits
            // for the next turn.
            batch.swap(commands);
            stop = stopping;
        }
        for (Command& c : batch) {
            if (c.kind == Command::Cancel) {
                cancel(c);
            } else if (!stop) {
                start(c);
            } else {
                // Tasks queued but not begun when the session stops still get their completion.
                const URLError e = cancelledError();
                postCompletion(c.task, &e);
            }
        }
        if (stop) {
            // cancel() erases the entry it is given, so the loop ends. These commands ask for no
            // resume data, so unfinished download files are deleted.
            while (!transfers.empty()) {
                Command c;
                c.kind = Command::Cancel;
                c.task = transfers.begin()->second->task;
                cancel(c);
            }
            return;
        }
        for (auto& entry : transfers) {
            URLSessionTransfer* t = entry.second.get();
            if (t->paused && t->inFlight->load() <= kDataInFlightLimit) {
                // Cleared before the call, because curl_easy_pause may hand the kept bytes to
                // writeCallback at once, and that may pause the transfer again.
                t->paused = false;
                curl_easy_pause(t->easy, CURLPAUSE_CONT);
            }
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            char* priv = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
            // Read out before finish(), which removes the easy handle; the message does not
            // outlive that.
            const CURLcode result = m->data.result;
            if (priv) finish(reinterpret_cast<URLSessionTransfer*>(priv), result);
        }
        // Sleeps until a socket is ready, a wakeup comes or 500 ms pass, so a queued command need
        // not wait for network traffic.
        curl_multi_poll(multi, nullptr, 0, 500, nullptr);
    }
}

// ---- tasks ----

URLSessionTask::URLSessionTask(Kind kind, uint64_t id, URLRequest request, std::weak_ptr<URLSessionCore> core)
    : _kind(kind), _id(id), _request(std::move(request)), _core(std::move(core)) {}

void URLSessionTask::resume() {
    // A task runs once: a second resume(), or one after a cancel, does nothing.
    if (_started || _ended) return;
    std::shared_ptr<URLSessionCore> core = _core.lock();
    if (!core || core->invalidated) return;
    _started = true;
    Command c;
    c.kind = Command::Start;
    c.task = shared_from_this();
    core->enqueue(std::move(c));
}

void URLSessionTask::cancel() { cancelByProducingResumeData(nullptr); }

// What happens depends on how far the task got: an ended one just answers the handler with an
// empty string, an unstarted one ends here, and a started one is left to the worker. Without the
// session's core nothing happens, and the handler is not called.
void URLSessionTask::cancelByProducingResumeData(std::function<void(const std::string&)> handler) {
    std::shared_ptr<URLSessionCore> core = _core.lock();
    if (!core) return;
    std::shared_ptr<URLSessionTask> self = shared_from_this();
    if (_ended) {
        if (handler) core->post([handler] { handler(""); });
        return;
    }
    if (!_started) {
        // Set at once rather than by the posted completion, so a resume() or second cancel before
        // that event runs cannot start the task or complete it twice.
        _ended = true;
        if (handler) core->post([handler] { handler(""); });
        const URLError e = cancelledError();
        core->postCompletion(self, &e);
        return;
    }
    Command c;
    c.kind = Command::Cancel;
    c.task = self;
    // cancel() passes no handler, so a plain cancel makes no blob and the partial file is deleted.
    // Read before the handler is moved away on the next line.
    c.produceResumeData = static_cast<bool>(handler);
    c.handler = std::move(handler);
    core->enqueue(std::move(c));
}

// ---- the session ----

std::shared_ptr<URLSession> URLSession::create(std::shared_ptr<URLSessionDelegate> delegate, Poster post) {
    static std::once_flag curlInit;
    // libcurl's global set-up has to come before its other calls and is done once for the process,
    // however many sessions are made.
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (!delegate || !post) return nullptr;
    auto core = std::make_shared<URLSessionCore>();
    core->delegate = std::move(delegate);
    core->post = std::move(post);
    core->tempDir = temporaryDirectory();
    core->multi = curl_multi_init();
    if (!core->multi) {
        log("URLSession: libcurl could not make a multi handle");
        return nullptr;
    }
    try {
        // The thread gets a plain pointer, which holds because the session's destructor joins it
        // before letting the core go.
        core->worker = std::thread([c = core.get()] { c->run(); });
    } catch (const std::system_error& e) {
        log("URLSession: no worker thread (%s)", e.what());
        // No session exists yet whose destructor would free the handle.
        curl_multi_cleanup(core->multi);
        return nullptr;
    }
    std::shared_ptr<URLSession> session(new URLSession());
    session->_core = std::move(core);
    return session;
}

URLSession::~URLSession() {
    invalidateAndCancel();
    // The worker uses the multi handle until its loop returns, so it is joined before the cleanup.
    if (_core->worker.joinable()) _core->worker.join();
    curl_multi_cleanup(_core->multi);
    // A posted event may still hold the core; the null tells it not to wake a freed handle.
    _core->multi = nullptr;
}

std::shared_ptr<URLSessionTask> URLSession::makeTask(URLSessionTask::Kind kind, const URLRequest& request) {
    auto& tasks = _core->tasks;
    // Entries of tasks that are gone are dropped whenever a new one is made, so the list does not
    // grow with every request.
    tasks.erase(
        std::remove_if(tasks.begin(), tasks.end(), [](const std::weak_ptr<URLSessionTask>& w) { return w.expired(); }),
        tasks.end());
    auto task = std::make_shared<URLSessionTask>(kind, _core->nextId++, request, _core);
    tasks.push_back(task);
    return task;
}

std::shared_ptr<URLSessionTask> URLSession::dataTask(const URLRequest& request) {
    return makeTask(URLSessionTask::Kind::Data, request);
}

std::shared_ptr<URLSessionTask> URLSession::downloadTask(const URLRequest& request) {
    return makeTask(URLSessionTask::Kind::Download, request);
}

std::shared_ptr<URLSessionTask> URLSession::downloadTaskWithResumeData(const std::string& blob,
                                                                       unsigned timeoutInterval) {
    auto data = std::make_shared<URLResumeData>();
    // A malformed blob gives no task. A sound one whose file is missing or too short does, and
    // start() then downloads from the beginning.
    if (!URLResumeData::parse(blob, *data)) return nullptr;
    URLRequest request;
    request.url = data->url;
    request.timeoutInterval = timeoutInterval;
    auto task = makeTask(URLSessionTask::Kind::Download, request);
    // Set before the caller has the task, so start() on the worker finds it in place.
    task->_resumeFrom = std::move(data);
    return task;
}

void URLSession::invalidateAndCancel() {
    // May be called more than once; the destructor calls it again after an explicit call.
    if (_core->invalidated) return;
    _core->invalidated = true;
    // Tasks the worker never saw end here.
    const URLError e = cancelledError();
    for (auto& w : _core->tasks) {
        auto t = w.lock();
        // Started tasks are left out because the worker ends them, from its queue or from its
        // running transfers; completing them here as well would tell the delegate twice.
        if (t && !t->_started && !t->_ended) {
            t->_ended = true;
            _core->postCompletion(t, &e);
        }
    }
    {
        std::lock_guard<std::mutex> lock(_core->mutex);
        // Set under the mutex that run() holds when it takes its batch, so the flag and the queue
        // are seen together. The wakeup then ends the worker's wait.
        _core->stopping = true;
    }
    curl_multi_wakeup(_core->multi);
}

std::string URLSession::temporaryDirectory() {
    // Created on demand at each call, open to its owner only; when the directory exists mkdir just
    // fails and nothing changes.
    const std::string dir = cachesDirectory() + "URLSession/";
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

// Deletes the partial file a blob stands for, when the download will not be continued. A malformed
// blob does nothing.
void URLSession::discardResumeData(const std::string& blob) {
    URLResumeData d;
    if (URLResumeData::parse(blob, d)) ::unlink((temporaryDirectory() + d.tempName).c_str());
}

}  // namespace os
}  // namespace cairn
