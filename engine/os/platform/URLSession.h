#pragma once
// Our stand-in for the platform's URL sessions, on libcurl: one worker
// thread per session drives a curl multi handle. Data tasks hand their body
// over in chunks, at most about 4 MiB of them waiting for the engine thread
// at a time (past that the transfer waits for the frames to take them);
// download tasks write a temporary file below
// `temporaryDirectory()` and hand its path over at the end, after which the
// session removes it. A download cancelled with resume data keeps its file
// and continues later from where it stopped: the next request asks for the
// rest with "Range" and "If-Range"; a server that answers 200 instead sends
// the whole body again and the file restarts at 0. A 206 to a request that
// asked for no range, or for another one (another start, short of the
// file's end), or whose body is longer or shorter than its range, fails
// the task (kURLErrorBadServerResponse).
//
// Threads: create the session, its tasks and call their operations on the
// engine thread. Every event reaches the delegate on the engine thread,
// through the poster given at creation, in the order it happened: for one
// task, data or progress first, then (downloads) the finished file, then
// exactly one completion. The session keeps its delegate until the last
// event after invalidation has run.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cairn {
namespace os {

struct URLRequest {
    std::string url;
    // Idle limit in seconds: connecting, or under one byte a second, that
    // long. 0 takes the default of 60.
    unsigned timeoutInterval = 0;
};

// Codes in the platform's values.
enum URLErrorCode {
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorBadServerResponse = -1011,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorCannotCreateFile = -3000,
};

struct URLError {
    int code = kURLErrorUnknown;
    std::string description;
};

// What a cancelled download needs to continue. The blob is a small text of
// our own; `tempName` names a file of `URLSession::temporaryDirectory()`
// and nothing outside it.
struct URLResumeData {
    std::string url;
    int64_t offset = 0;
    std::string etag;
    std::string lastModified;
    std::string tempName;

    // Empty when a field cannot be written (a line break in it).
    std::string serialize() const;
    // False for anything that is not a blob of ours.
    static bool parse(const std::string& blob, URLResumeData& out);
};

class URLSession;
struct URLSessionCore;

class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
public:
    enum class Kind { Data, Download };

    Kind kind() const { return _kind; }
    uint64_t taskIdentifier() const { return _id; }
    // The request the task was made with (a resumed task's is made from the
    // resume data).
    const URLRequest& originalRequest() const { return _request; }

    // Starts the transfer; a second call does nothing.
    void resume();
    void cancel();
    // The handler gets the resume data, or an empty text when the download
    // cannot continue later (no validator from the server, not started, not
    // a download); it runs on the engine thread before the completion.
    void cancelByProducingResumeData(std::function<void(const std::string&)> handler);

    // From the last response: -1 while unknown.
    int64_t countOfBytesExpectedToReceive() const { return _expected; }
    // 0 until a response arrived.
    long statusCode() const { return _statusCode; }

    URLSessionTask(Kind kind, uint64_t id, URLRequest request, std::weak_ptr<URLSessionCore> core);

private:
    friend struct URLSessionCore;
    friend class URLSession;
    Kind _kind;
    uint64_t _id;
    URLRequest _request;
    std::weak_ptr<URLSessionCore> _core;
    std::shared_ptr<URLResumeData> _resumeFrom;
    bool _started = false;
    bool _ended = false;  // cancelled before it started, or completed
    int64_t _expected = -1;
    long _statusCode = 0;
};

class URLSessionDelegate {
public:
    virtual ~URLSessionDelegate() = default;
    virtual void didReceiveData(URLSessionTask& task, const std::vector<char>& chunk) = 0;
    virtual void didWriteData(URLSessionTask& task, int64_t bytesWritten, int64_t totalBytesWritten,
                              int64_t totalBytesExpectedToWrite) = 0;
    // `location` is removed once this returns.
    virtual void didFinishDownloadingTo(URLSessionTask& task, const std::string& location) = 0;
    virtual void didResumeAtOffset(URLSessionTask& task, int64_t fileOffset, int64_t expectedTotalBytes) = 0;
    // `error` is null on success (whatever the HTTP status).
    virtual void didComplete(URLSessionTask& task, const URLError* error) = 0;
};

class URLSession {
public:
    // `post` runs a function on the engine thread later; it is called from
    // the session's thread.
    using Poster = std::function<void(std::function<void()>)>;
    static std::shared_ptr<URLSession> create(std::shared_ptr<URLSessionDelegate> delegate, Poster post);
    // Invalidates and cancels, and waits for the worker to end.
    ~URLSession();

    std::shared_ptr<URLSessionTask> dataTask(const URLRequest& request);
    std::shared_ptr<URLSessionTask> downloadTask(const URLRequest& request);
    // Null when the blob is not resume data of ours. The request is made
    // from the blob, with the given idle limit.
    std::shared_ptr<URLSessionTask> downloadTaskWithResumeData(const std::string& blob, unsigned timeoutInterval = 0);

    // Cancels every task; no task starts after it.
    void invalidateAndCancel();

    // Where download tasks keep their files (created on demand).
    static std::string temporaryDirectory();
    // Removes the file a blob of resume data keeps.
    static void discardResumeData(const std::string& blob);

    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

private:
    URLSession() = default;
    std::shared_ptr<URLSessionTask> makeTask(URLSessionTask::Kind kind, const URLRequest& request);
    std::shared_ptr<URLSessionCore> _core;
};

}  // namespace os
}  // namespace cairn
